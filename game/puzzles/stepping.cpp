#include "game/puzzles/stepping.h"

#include "game/scenes/hotspots.h"
#include "game/scenes/pickups.h"
#include "game/shell/ads.h"
#include "runtime/stage.h"

namespace mg::game::puzzles {

void LockingBehaviour::lockInput() {
  holding_ = true;
  shell::Ads::of(*this).DisabledFunc();
}

void LockingBehaviour::unlockInput() {
  holding_ = false;
  shell::Ads::of(*this).EnabledFunc();
}

void LockingBehaviour::onRemoved() {
  if (!holding_) return;
  holding_ = false;
  // The whole stage may be going: only a controller still in place is told.
  if (Element* root = stage().root())
    if (auto* ads = root->as<shell::Ads>()) ads->EnabledFunc();
}

const plan::Element* planEntry(const plan::Plan& house, const std::string& className) {
  for (const plan::Element& e : house.elements)
    if (e.className == className) return &e;
  return nullptr;
}

RewardSpots::RewardSpots(std::shared_ptr<const plan::Plan> house, const std::string& className)
    : house_(std::move(house)) {
  if (!house_) return;
  if (const plan::Element* e = planEntry(*house_, className))
    for (const plan::Action& a : e->actions)
      if (a.kind == plan::Action::Kind::Take && !a.control.empty()) takes_.push_back(a);
}

void RewardSpots::bind(Behaviour& owner) {
  for (const plan::Action& a : takes_)
    owner.fields.op(a.control + "_fun_2",
                    [&owner, &a](const ValueList&) { scenes::takeItem(owner, owner.self(), a); });
}

void RewardSpots::layOut(Behaviour& owner) {
  // The spots keep references to these actions: they live as long as the owner.
  scenes::layOutPickups(owner, owner.self(), takes_);
}

Element* closeUpDownButton(const Element& e) {
  for (Element* p = e.parent(); p; p = p->parent())
    if (auto* h = p->as<scenes::CloseUpHolder>()) return h->downButton();
  return nullptr;
}

}  // namespace mg::game::puzzles
