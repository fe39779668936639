#pragma once
// What the cranks and the staged reveals share: an input lock that an element holds while its
// animation runs, the reward spots the house plan lays in it, and the Down button of the close-up
// it stands in.

#include <memory>
#include <string>
#include <vector>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::puzzles {

// A behaviour that locks input for a step of its own. Should the element leave the tree while it
// holds the lock (its view rebuilt mid-animation), the lock goes with it: nothing else would
// ever lift it.
class LockingBehaviour : public Behaviour {
 public:
  void onRemoved() override;

 protected:
  void lockInput();
  void unlockInput();
  bool holdsLock() const { return holding_; }

 private:
  bool holding_ = false;
};

// The house plan's entry for an element class; null when the plan has none.
const plan::Element* planEntry(const plan::Plan& house, const std::string& className);

// Reward spots: the take actions of the element's plan entry, laid out by the pick-up protocol.
class RewardSpots {
 public:
  RewardSpots(std::shared_ptr<const plan::Plan> house, const std::string& className);
  // The `<child>_fun_2` press operations, for the console.
  void bind(Behaviour& owner);
  // Lays the spots out in the owner's current state: hidden if taken, else armed.
  void layOut(Behaviour& owner);

 private:
  std::shared_ptr<const plan::Plan> house_;
  std::vector<plan::Action> takes_;
};

// The Down button of the nearest close-up holder above `e`; null outside a close-up.
Element* closeUpDownButton(const Element& e);

}  // namespace mg::game::puzzles
