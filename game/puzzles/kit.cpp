/*
 * Arms and disarms puzzle controls, fades an element under the input lock, finds the surrounding
 * close-up's Down button and hands out rewards. RewardSpots copies the take actions from a class's
 * plan entry when built; its owner calls bind for the named operations and layOut on entering the
 * state that shows the spots. Both routes end in scenes::takeItem.
 */
#include "game/puzzles/kit.h"

#include "game/scenes/hotspots.h"
#include "game/scenes/pickups.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"

namespace mg::game::puzzles {

Element* closeUpDown(const Behaviour& b) {
  // The nearest CloseUpHolder among the ancestors decides, even if its button is null.
  for (Element* p = b.self().parent(); p; p = p->parent())
    if (auto* h = p->as<scenes::CloseUpHolder>()) return h->downButton();
  return nullptr;
}

void showCloseUpDown(const Behaviour& b, bool shown) {
  if (Element* d = closeUpDown(b)) d->visible = shown;
}

Element* armTap(Behaviour& b, const std::string& control, const std::string& key,
                Callback<void()> fn) {
  Element* e = b.self().child(control);
  if (!e) {
    b.stage().log(b.self().path() + ": no control " + control);
    return nullptr;
  }
  e->arm(PointerKind::Tap, key, [fn = std::move(fn)](const PointerEvent&) { fn(); });
  return e;
}

void disarm(Element* e, PointerKind kind, const std::string& key) {
  if (!e) return;
  e->off(kind, key);
  e->buttonMode = false;
}

void lockedFade(Behaviour& b, Element& e, double ms, double to, Callback<void()> done) {
  shell::Ads::of(b).DisabledFunc();
  // The behaviour is captured by reference, so it must outlive the fade. Input comes back before
  // done runs, so done may take the lock again.
  b.tweens().to(e, ms, {{"alpha", to}}, Ease::Linear, [&b, done = std::move(done)] {
    shell::Ads::of(b).EnabledFunc();
    if (done) done();
  });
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
  // The handlers refer to elements of takes_, which must therefore stay in place from here on.
  for (const plan::Action& a : takes_)
    owner.fields.op(a.control + "_fun_2",
                    [&owner, &a](const ValueList&) { scenes::takeItem(owner, owner.self(), a); });
}

void RewardSpots::layOut(Behaviour& owner) {
  MyVar& mv = myVar(owner);
  for (const plan::Action& a : takes_) {
    Element* item = owner.self().child(a.control);
    if (!item) continue;  // a spot of another state
    // A take's first flag marks it as taken, so its sets must not be empty.
    if (mv.flag(a.sets.front())) {
      item->visible = false;
      item->buttonMode = false;
      continue;
    }
    item->visible = true;
    item->arm(PointerKind::Press, a.control + "_fun_2",
              [&owner, &a](const PointerEvent&) { scenes::takeItem(owner, owner.self(), a); });
  }
}

}  // namespace mg::game::puzzles
