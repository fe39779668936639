#pragma once
// What a phone player reads on every screen: each text at least 14 design units tall and
// standing out from what lies behind it by a contrast of at least 4.5 : 1. The screen is painted
// twice, with and without its texts; each patch of glyph pixels is measured against the very
// pixels it covers, so a word over a picture or a gradient is judged where it stands.
//
// Controls on one screen must not lie over each other: each is tapped and seen whole.
//
// Faults are collected, one per text, rather than ending the game: a run lists them all.

#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "platform/render/renderer.h"
#include "runtime/stage.h"
#include "tests/playthrough/player.h"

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
  // A moment of an animation under the input lock. It is painted only when it shows, at full
  // strength and not in the middle of a tween, a text no look has measured yet (a label carried
  // across by a part that steps through its states), and only those texts are judged: the rest
  // are mid-fade, mid-flight or judged already.
  void moment(Stage& stage, const std::string& where);

  // One line per text at fault, naming it, what is wrong and the first screen it was seen on.
  std::set<std::string> faults() const;
  int screensPainted() const { return painted_; }

 private:
  void note(const std::string& key, const std::string& fault);
  // `tweens` is given for a moment only.
  void look(const Stage& stage, const std::string& where, const Tweens* tweens);
  // `cover` is the drawing place of the last element that takes every tap, 0 if none.
  void controlsApart(const Stage& stage, int cover, const std::string& where);
  LooksRules rules_;
  render::Renderer withTexts_, withoutTexts_;
  std::set<std::size_t> seen_;
  std::set<std::string> measured_;             // texts (class and which) judged on some look
  std::map<std::string, std::string> faults_;  // which text of which class -> its first fault
  int painted_ = 0;
};

// Looks at the screen as it stands, the title's falling snow left out.
void lookAtTheScreen(Player& player, LooksCheck& looks, const Stage& stage,
                     const std::string& where);

// Screens the walkthrough never passes through, each looked at and left again, from the hall of
// a game under way and back to it: the in-game menu (with sound on and off), the how-to-play
// overlay, the walkthrough offer and its rewarded video (which unlocks the walkthrough), the
// offline notice, the title with a saved game waiting, its menu and the question before a new
// game. Fails the player if it cannot get back.
void lookOffTheWalkthrough(Player& player, LooksCheck& looks, const Stage& stage);

// WCAG's contrast ratio of two colours, (lighter + 0.05) / (darker + 0.05), 1 to 21.
double contrastRatio(Color a, Color b);

}  // namespace mg::playthrough
