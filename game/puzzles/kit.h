#pragma once
// What the mechanical puzzles share: the close-up Down button they hide while zoomed, fades that
// hold the input lock, arming a control by key, and their reward spots from the house plan.

#include <memory>
#include <string>
#include <vector>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"
#include "runtime/callback.h"

namespace mg::game::puzzles {

// The Down button of the close-up this element stands in; null outside a close-up.
Element* closeUpDown(const Behaviour& b);
void showCloseUpDown(const Behaviour& b, bool shown);

// Arms `control` (a child name) for taps with `fn`; nothing when the child is missing.
Element* armTap(Behaviour& b, const std::string& control, const std::string& key,
                Callback<void()> fn);
// The control stops answering and loses its hand.
void disarm(Element* e, PointerKind kind, const std::string& key);

// Input lock on, `e`'s alpha to `to` over `ms`; at the end input back on and `done`.
void lockedFade(Behaviour& b, Element& e, double ms, double to, Callback<void()> done);

// The element's own entry in the house plan (by class); throws nothing, null when absent.
const plan::Element* planEntry(const plan::Plan& house, const std::string& className);

// A puzzle's reward spots: the plan's take actions, each with its `<child>_fun_2` operation.
class RewardSpots {
 public:
  RewardSpots(std::shared_ptr<const plan::Plan> house, const std::string& className);
  // Binds the press operations into `owner`'s fields.
  void bind(Behaviour& owner);
  // Lays the spots out in `owner`'s current state: hidden if taken, else armed.
  void layOut(Behaviour& owner);

 private:
  std::shared_ptr<const plan::Plan> house_;
  std::vector<plan::Action> takes_;
};

}  // namespace mg::game::puzzles
