#pragma once
// What a phone player reads on every screen: each text at least 14 design units tall and
// standing out from what lies behind it by a contrast of at least 4.5 : 1. The screen is painted
// twice, with and without its texts; each patch of glyph pixels is measured against the very
// pixels it covers, so a word over a picture or a gradient is judged where it stands.
//
// Faults are collected, one per text, rather than ending the game: a run lists them all.

#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "platform/render/renderer.h"
#include "runtime/stage.h"

namespace mg::playthrough {

struct LooksRules {
  double minTextUnits = 14;
  double minContrast = 4.5;
};

class LooksCheck {
 public:
  explicit LooksCheck(LooksRules rules = {});
  // Looks at the screen as it stands now; `where` names it in a fault. A screen already looked
  // at (the same elements in the same states, places and texts) is not painted again.
  void screen(const Stage& stage, const std::string& where);

  // One line per text at fault, naming it, what is wrong and the first screen it was seen on.
  std::set<std::string> faults() const;
  int screensPainted() const { return painted_; }

 private:
  void note(const std::string& key, const std::string& fault);
  LooksRules rules_;
  render::Renderer withTexts_, withoutTexts_;
  std::set<std::size_t> seen_;
  std::map<std::string, std::string> faults_;  // which text of which class -> its first fault
  int painted_ = 0;
};

// WCAG's contrast ratio of two colours, (lighter + 0.05) / (darker + 0.05), 1 to 21.
double contrastRatio(Color a, Color b);

}  // namespace mg::playthrough
