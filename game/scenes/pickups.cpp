/*
 * Lays out and takes the items lying in a view. layOutPickups hides each item whose taken flag is
 * set and arms the others; a press then reaches takeItem, which sets that flag, passes the item to
 * the inventory and disarms the child. PickupSpot runs the layout on entering its items state and
 * offers the same presses as named operations.
 */
#include "game/scenes/pickups.h"

#include "game/inventory/inventory.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"

namespace mg::game::scenes {

namespace {

std::string pressKey(const plan::Action& take) {
  return take.control + "_fun_2";
}

}  // namespace

void takeItem(Behaviour& owner, Element& within, const plan::Action& take) {
  Element* item = within.child(take.control);
  // The named operation gets here even when no press is armed, so a hidden item counts as already
  // taken and is not added twice.
  if (!item || !item->visible) return;
  myVar(owner).setFlag(take.sets.front(), true);
  shell::Ads::of(owner).inventory().subtakeInv(take.item);
  item->visible = false;
  item->off(PointerKind::Press, pressKey(take));
  item->buttonMode = false;
}

void layOutPickups(Behaviour& owner, Element& within, const std::vector<plan::Action>& actions) {
  MyVar& mv = myVar(owner);
  for (const plan::Action& a : actions) {
    if (a.kind != plan::Action::Kind::Take || a.control.empty()) continue;
    Element* item = within.child(a.control);
    if (!item) {
      owner.stage().log(within.path() + ": no item " + a.control + " to lay out");
      continue;
    }
    if (mv.flag(a.sets.front())) {
      item->visible = false;
      item->buttonMode = false;
      continue;
    }
    item->visible = true;
    // The handler keeps references to the owner, the view and the action, so the caller's action
    // list must outlive the armed item; PickupSpot's comes from the plan it holds.
    item->arm(PointerKind::Press, pressKey(a),
              [&owner, &within, &a](const PointerEvent&) { takeItem(owner, within, a); });
  }
}

PickupSpot::PickupSpot(std::shared_ptr<const plan::Plan> house, const plan::Element& def,
                       int itemsState)
    : house_(std::move(house)), def_(def), itemsState_(itemsState) {}

void PickupSpot::onCreate() {
  for (const plan::Action& a : def_.actions)
    if (a.kind == plan::Action::Kind::Take && !a.control.empty())
      fields.op(pressKey(a), [this, &a](const ValueList&) { takeItem(*this, self(), a); });
}

void PickupSpot::onEnter(int state) {
  if (state != itemsState_) return;
  self().stop();
  // A spot that shows a clue records it on every showing, taken or not.
  for (const plan::Action& a : def_.actions)
    if (a.kind == plan::Action::Kind::See)
      for (const std::string& flag : a.sets) myVar(*this).setFlag(flag, true);
  layOutPickups(*this, self(), def_.actions);
}

}  // namespace mg::game::scenes
