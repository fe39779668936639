#pragma once
// The hotspot hint: a button in the room views' top bar that, for 1.5 s, rings everything in the
// room that a tap would reach and that answers it now (hotspots, pick-up spots, targets, a
// puzzle's controls). It records nothing: no flag, no saved key. While no ring shows it costs
// nothing, and it answers taps only when the input lock lets every other control answer.

#include <memory>
#include <vector>

#include "runtime/behaviour.h"

namespace mg::game::shell {

class HintButton : public Behaviour {
 public:
  static constexpr double kShowMs = 1500;
  static constexpr double kFadeMs = 300;  // the rings' last moments

  void onEnter(int state) override;
  // Rings what answers now; a second tap while rings show starts them afresh.
  void ring();

 private:
  void clear();
  std::vector<std::weak_ptr<Element>> rings_;
  int generation_ = 0;  // which tap the pending clear-up belongs to
};

// The room element on show (`hall`, `study`, …), or null outside the room views.
Element* roomInView(const Element& root);

void registerHint(BehaviourRegistry& registry);

}  // namespace mg::game::shell
