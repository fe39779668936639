#pragma once
// Item pick-up spots: elements whose item children the player presses to take. The taken flag is
// the spot's whole memory: a taken item stays gone on every later showing and after a Continue.
// Which child is which item, and its flag, come from the house plan.

#include <memory>
#include <vector>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::scenes {

// The pick-up protocol over the take actions of `actions`, on the children of `within` named by
// them: a taken item is hidden and answers nothing; one still lying is armed with its
// `<child>_fun_2` press operation.
void layOutPickups(Behaviour& owner, Element& within, const std::vector<plan::Action>& actions);

// Takes the item that child `child` of `within` stands for (what its press does).
void takeItem(Behaviour& owner, Element& within, const plan::Action& take);

class PickupSpot : public Behaviour {
 public:
  // `itemsState`: the state whose entry lays out the items (every other state has no step, so
  // the spot plays on into it unless its holder keeps it back).
  PickupSpot(std::shared_ptr<const plan::Plan> house, const plan::Element& def, int itemsState);

  void onCreate() override;
  void onEnter(int state) override;

 private:
  std::shared_ptr<const plan::Plan> house_;
  const plan::Element& def_;
  int itemsState_;
};

}  // namespace mg::game::scenes
