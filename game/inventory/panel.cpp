/*
 * Runs the examine panel: its heading, its closing tap and the combinations made inside it. A
 * CombinationTarget waits in state 1 for a tap, sets its done flag and reaches its last state by
 * stepping or by a fade; there a press on the product trades the examined item for it and closes
 * the panel. Progress is kept in MyVar flags, so a panel reopened halfway picks up from them.
 * Input is disabled while a result plays, and both routes have to enable it again.
 */
#include "game/inventory/panel.h"

#include <iterator>
#include <string>
#include <utility>

#include "game/inventory/inventory.h"
#include "game/inventory/items.h"
#include "game/inventory/use.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/tween.h"

namespace mg::game::inventory {

namespace {

// Played results hold each state long enough to be seen: 0.8 to 0.9 s in all.
constexpr Combination kCombinations[] = {
    {"Symbol126_279", 1, 6, "stone_hit", 5, 6, 200, "fire", 15, "fire_taken"},
    {"Symbol204_296", 17, 16, "hammers_hit", 7, 8, 150, "hammers", 2, "hammers_taken"},
    {"Symbol151_304", 29, 18, "poison_hit", 24, 25, 40, "poison", 11, "poison_taken"},
    {"Symbol56copy_302", 40, 58, "weights_hit", 5, 6, 200, "weights1", 45, "weights1_taken"},
    {"Symbol74_294", 60, 0, "green", 0, 2, 0, "green", 63, "green_taken"},
    {"Symbol74copy_290", 61, 0, "red", 0, 2, 0, "red", 62, "red_taken"},
};

// Serves both the tweens and the delay before fadeDone, so the state changes as the fade ends.
constexpr double kFadeMs = 300;

}  // namespace

const Combination* combinations(std::size_t& count) {
  count = std::size(kCombinations);
  return kCombinations;
}

// --- Panel -------------------------------------------------------------------------------------

namespace {

// The card's heading names the thing in words a player would use; the bar's short captions
// stay as they are.
constexpr std::pair<int, const char*> kExamineTitles[] = {
    {1, "Stone"},      {4, "Skull"},         {17, "Stick"},     {29, "Clay pot"},
    {39, "Clue note"}, {40, "Thread"},       {49, "Gum"},       {52, "Book"},
    {57, "Clue card"}, {60, "Green bottle"}, {61, "Red bottle"}};

// Falls back to the bar's caption, so an examinable item added without a row in kExamineTitles
// still gets a heading.
std::string examineTitle(const Item& it) {
  for (const auto& [id, title] : kExamineTitles)
    if (id == it.id) return title;
  return std::string(it.caption);
}

}  // namespace

void ExaminePanel::onEnter(int state) {
  self().stop();
  // States 7 and 11 show items 39 and 57, the two clues; opening them is what records that the
  // player has seen them.
  if (state == 7) myVar(*this).setFlag("hint12", true);
  if (state == 11) myVar(*this).setFlag("skulls", true);
  if (const Item* it = itemExaminedIn(state))
    if (Element* title = self().child("title")) title->text = examineTitle(*it);
}

void PanelCloseControl::onEnter(int state) {
  if (state != 1) return;
  self().arm(PointerKind::Tap, "panMdFun", [this](const PointerEvent&) {
    shell::Ads& ads = shell::Ads::of(*this);
    ads.inventory().panMdFun();
    // Goes through the local reference and not through this control, because panMdFun has already
    // closed the panel by now.
    if (Element* p = ads.inventory().panel()) p->gotoAndStop(1);
  });
}

// --- Combinations ------------------------------------------------------------------------------

CombinationTarget::CombinationTarget(const Combination& c) : c_(c) {
  fields.op("w1_fun11", [this](const ValueList&) { w1_fun11(); });
}

void CombinationTarget::onEnter(int state) {
  Element& me = self();
  MyVar& v = myVar(*this);
  shell::Ads& ads = shell::Ads::of(*this);
  if (state == 1) {
    me.stop();
    // The result has played before, so it is skipped and the product's state is shown at once. A
    // product not yet taken can still be picked up there.
    if (v.flag(c_.doneFlag)) {
      me.gotoAndStop(c_.lastState);
      return;
    }
    if (!c_.unlockState)
      if (Element* star = me.child("star")) star->alpha = 0;
    if (Element* w1 = me.child("w1"))
      w1->arm(PointerKind::Tap, "w1_fun11", [this](const PointerEvent&) { w1_fun11(); });
    return;
  }
  // Comes before the last-state test because input returns while the result is still playing: the
  // stone row unlocks in state 5 and ends in 6.
  if (c_.unlockState && state == c_.unlockState) ads.EnabledFunc();
  if (state != c_.lastState) return;
  me.stop();
  Element* pick = me.child(c_.pickup);
  if (!pick) return;
  pick->tabEnabled = false;
  if (v.flag(c_.takenFlag)) {
    pick->visible = false;
    pick->buttonMode = false;
    return;
  }
  pick->buttonMode = true;
  pick->on(PointerKind::Press, std::string(c_.pickup) + "_fun_2",
           [this](const PointerEvent&) { pickUp(); });
}

void CombinationTarget::w1_fun11() {
  if (self().state() != 1) return;
  shell::Ads& ads = shell::Ads::of(*this);
  MyVar& v = myVar(*this);
  if (c_.uses) {
    // Refusing comes before any flag or lock is touched, so a wrong item leaves the combination as
    // it was.
    if (!ads.inventory().isSelected(c_.uses)) return inventory::refuse(*this);
    v.setFlag(c_.doneFlag, true);
    inventory::useSelected(*this);
    ads.DisabledFunc();
    self().gotoAndStop(2);
    // For the stone row, state 2 shows at once and states 3 to 6 follow at 200 ms steps: input
    // returns after 600 ms and the product waits after 800 ms.
    after(c_.stepMs, [this] { stepOn(); });
    return;
  }
  v.setFlag(c_.doneFlag, true);
  ads.playSound("unlock");
  ads.DisabledFunc();
  Element& me = self();
  if (Element* star = me.child("star")) tweens().to(*star, kFadeMs, {{"alpha", 1}});
  if (Element* lock = me.child("lock")) tweens().to(*lock, kFadeMs, {{"alpha", 0}});
  after(kFadeMs, [this] { fadeDone(); });
}

void CombinationTarget::stepOn() {
  int s = self().state();
  if (s >= c_.lastState) return;
  self().gotoAndStop(s + 1);
  if (self().state() < c_.lastState) after(c_.stepMs, [this] { stepOn(); });
}

void CombinationTarget::fadeDone() {
  shell::Ads::of(*this).EnabledFunc();
  // Sets the end values outright, so the picture does not depend on the tweens' last step.
  if (Element* star = self().child("star")) star->alpha = 1;
  if (Element* lock = self().child("lock")) lock->alpha = 0;
  self().gotoAndStop(c_.lastState);
}

void CombinationTarget::pickUp() {
  shell::Ads& ads = shell::Ads::of(*this);
  MyVar& v = myVar(*this);
  Element* pick = self().child(c_.pickup);
  if (!pick || !pick->visible) return;
  // Holds the element alive until this handler returns, since closing the panel below drops it.
  auto keep = self().shared_from_this();
  v.setFlag(c_.takenFlag, true);
  Inventory& inv = ads.inventory();
  inv.removeItem(c_.examined);
  inv.subtakeInv(c_.product);
  pick->visible = false;
  pick->off(PointerKind::Press, std::string(c_.pickup) + "_fun_2");
  // Closing the panel discards this element: nothing of it may be touched afterwards.
  inv.panMdFun();
}

}  // namespace mg::game::inventory
