/*
 * Opens and closes the close-ups of a picture. On entry a HotspotSet resets its hotspots, then
 * reads a counter kept in MyVar: a counter above zero brings that close-up back, zero arms the
 * taps. A tap goes through open(), which after a short delay hides the arrows, stores the counter
 * and puts the hotspot in state 2. A CloseUpHolder creates the set as its child "dor" and owns the
 * Down button, whose tap clears the counter and lets endFun() restore and rearm the set. The two
 * find each other through the element tree, which is also how an inner pair reaches the outer
 * button.
 */
#include "game/scenes/hotspots.h"

#include <algorithm>

#include "game/scenes/pickups.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"

namespace mg::game::scenes {

namespace {

// The close-up opens a moment after the tap, as the house always has.
constexpr double kOpenDelayMs = 10;

std::string handlerKey(int i) {
  return "m" + std::to_string(i) + "_fun1";
}

}  // namespace

// An empty list counts as all set. armable() relies on that for hotspots without conditions, while
// disarmed() has to rule the empty list out first.
bool allSet(const Behaviour& any, const std::vector<std::string>& flags) {
  MyVar& mv = myVar(any);
  return std::all_of(flags.begin(), flags.end(), [&](const std::string& f) { return mv.flag(f); });
}

// --- Hotspot set -------------------------------------------------------------------------------

HotspotSet::HotspotSet(std::shared_ptr<const plan::Plan> house, const plan::HotspotSet& def)
    : house_(std::move(house)), def_(def), spots_(def.hotspots.size()) {}

void HotspotSet::onCreate() {
  fields.op("MoveFuns1", [this](const ValueList&) { MoveFuns1(); });
  fields.op("clipFuns1", [this](const ValueList&) { clipFuns1(); });
  fields.op("tween_fun", [this](const ValueList&) { tween_fun(); });
  fields.op("setFun", [this](const ValueList&) { setFun(); });
  fields.op("endFun", [this](const ValueList&) { endFun(); });
  for (const plan::Hotspot& h : def_.hotspots)
    fields.op(handlerKey(h.number), [this, n = h.number](const ValueList&) { open(n); });
}

void HotspotSet::onEnter(int) {
  self().stop();
  // MoveFuns1() must come first: it notes each hotspot's place among the children, and clipFuns1()
  // may then raise one of them.
  MoveFuns1();
  clipFuns1();
  // Items lying in the set's own picture come after the set has settled its close-ups.
  layOutPickups(*this, self(), def_.actions);
}

Element* HotspotSet::hotspot(int i) const {
  return self().child("m" + std::to_string(i));
}

bool HotspotSet::disarmed(int i) const {
  const plan::Hotspot* h = def_.hotspot(i);
  return h && !h->disarm.empty() && allSet(*this, h->disarm);
}

bool HotspotSet::armable(int i) const {
  const plan::Hotspot* h = def_.hotspot(i);
  return h && allSet(*this, h->arm);
}

CloseUpHolder* HotspotSet::holder() const {
  Element* p = self().parent();
  return p ? p->as<CloseUpHolder>() : nullptr;
}

Element* HotspotSet::holderDown() const {
  CloseUpHolder* h = holder();
  return h ? h->downButton() : nullptr;
}

Element* HotspotSet::outerDown() const {
  CloseUpHolder* h = holder();
  return h ? h->outerDownButton() : nullptr;
}

void HotspotSet::showArrows(bool shown) {
  shell::Ads& ads = shell::Ads::of(*this);
  for (const char* arrow : {"Left_btn", "Right_btn"})
    if (Element* e = ads.el(arrow)) e->visible = shown;
  // The Up arrow goes with the others (leaving by it would carry an open close-up's counters
  // into another room), and comes back only where the room view shows it.
  if (Element* up = ads.el("Up_btn")) {
    const shell::RoomView* view = shell::roomView(ads.self().state());
    up->visible = shown && view && view->upShown;
  }
  for (const std::string& name : def_.alsoHides)
    if (Element* e = ads.el(name)) e->visible = shown;
}

// Brings the opened hotspot in front of its siblings. endFun() undoes this with the index
// MoveFuns1() noted.
void HotspotSet::raise(Element* e) {
  self().setChildIndex(e, self().children().size());
}

void HotspotSet::MoveFuns1() {
  for (std::size_t k = 0; k < spots_.size(); ++k) {
    Spot& s = spots_[k];
    const int i = static_cast<int>(k) + 1;
    s.select = false;
    s.num = i;
    Element* m = hotspot(i);
    if (!m) continue;
    m->gotoAndStop(1);
    const auto& kids = self().children();
    auto at = std::find_if(kids.begin(), kids.end(), [m](const auto& c) { return c.get() == m; });
    s.ind = static_cast<int>(at - kids.begin());
  }
}

// Settles the set by its counter. With a close-up open it restores that view and returns before
// any tap is armed; endFun() comes back here with the counter at 0 to arm them.
void HotspotSet::clipFuns1() {
  MyVar& mv = myVar(*this);
  int c = static_cast<int>(mv.num(counter()));
  // A counter beyond this set's hotspots (one opened in a bigger set) counts as none.
  if (c > static_cast<int>(spots_.size())) c = 0;
  if (c >= 1) {
    showArrows(false);
    if (Element* d = holderDown()) d->visible = true;
    // An inner close-up has its own Down button, so the outer one is hidden while it is open.
    if (inner())
      if (Element* d = outerDown()) d->visible = false;
    mv.setFlag("HitClip", true);
    if (Element* m = hotspot(c)) {
      raise(m);
      m->gotoAndStop(2);
    }
    return;
  }
  for (std::size_t k = 0; k < spots_.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    Element* m = hotspot(i);
    if (!m) continue;
    if (disarmed(i) || !armable(i)) {
      // A handler it still has stays; open() ignores taps while the condition holds.
      m->buttonMode = false;
      continue;
    }
    m->arm(PointerKind::Tap, handlerKey(i), [this, i](const PointerEvent&) { open(i); });
  }
}

// Only the disarm condition is tested again at the tap, since a handler armed earlier may still be
// in place when its flags become set.
void HotspotSet::open(int k) {
  if (k < 1 || k > static_cast<int>(spots_.size())) return;
  if (disarmed(k)) return;
  Element* m = hotspot(k);
  if (!m) return;
  // Removed at once, not after the delay, so a second tap cannot open the same close-up twice.
  m->off(PointerKind::Tap, handlerKey(k));
  m->buttonMode = false;
  raise(m);
  myVar(*this).setFlag("HitClip", true);
  spots_[k - 1].select = true;
  // setFun() turns the select mark made above into the stored counter. The hotspot is looked up
  // again by number, as it may have gone during the delay.
  after(kOpenDelayMs, [this, k] {
    tween_fun();
    setFun();
    if (Element* m = hotspot(k)) m->gotoAndStop(2);
  });
}

void HotspotSet::tween_fun() {
  showArrows(false);
  if (Element* d = holderDown()) d->visible = true;
  if (inner())
    if (Element* d = outerDown()) d->visible = false;
}

// The highest marked number wins, and none gives 0. If hotspots 2 and 4 are both tapped within the
// opening delay, 4 is stored.
void HotspotSet::setFun() {
  int selected = 0;
  for (const Spot& s : spots_)
    if (s.select) selected = std::max(selected, s.num);
  myVar(*this).setNum(counter(), selected);
}

void HotspotSet::endFun() {
  if (inner())
    if (Element* d = outerDown()) d->visible = true;
  if (Element* d = holderDown()) d->visible = false;
  // Closing an inner close-up leaves the outer one open, so the arrows stay hidden.
  if (!inner()) showArrows(true);
  for (std::size_t k = 0; k < spots_.size(); ++k) {
    Spot& s = spots_[k];
    s.select = false;
    Element* m = hotspot(static_cast<int>(k) + 1);
    if (!m) continue;
    self().setChildIndex(m, static_cast<std::size_t>(s.ind));
    m->gotoAndStop(1);
  }
  MyVar& mv = myVar(*this);
  // The counter must be 0 before clipFuns1() runs, or it would open the close-up again instead of
  // arming the taps.
  mv.setNum(counter(), 0);
  mv.setFlag("HitClip", false);
  clipFuns1();
}

// --- Close-up holder ---------------------------------------------------------------------------

CloseUpHolder::CloseUpHolder(std::shared_ptr<const plan::Plan> house) : house_(std::move(house)) {}

void CloseUpHolder::onCreate() {
  fields.op("dfun", [this](const ValueList&) { dfun(); });
}

// Inner sets match by holder class alone, others by the room label of the stage root too. The
// search does not stop at a match, so the last one in the plan wins.
const plan::HotspotSet* CloseUpHolder::which() const {
  const plan::HotspotSet* found = nullptr;
  const std::string room = stage().root() ? stage().root()->label() : std::string();
  for (const plan::HotspotSet& s : house_->sets) {
    if (s.holderClass != self().className()) continue;
    // The outer holder serves every room; the room it stands in picks its set.
    if (!s.inner() && s.at.room != room) continue;
    found = &s;
  }
  return found;
}

void CloseUpHolder::onEnter(int) {
  self().stop();
  if (Element* d = downButton()) {
    // Hidden before the set is added: the set's own entry shows the button again when its counter
    // says a close-up is open.
    d->visible = false;
    d->gotoAndStop(1);
    d->arm(PointerKind::Tap, "dfun", [this](const PointerEvent&) { dfun(); });
  }
  // A set already placed is kept, so entering again does not stack a second one.
  if (self().child("dor")) return;
  const plan::HotspotSet* s = which();
  if (!s) {
    stage().log("close-up holder " + self().path() + ": no hotspot set of the plan stands here");
    return;
  }
  auto dor = stage().create(s->className, "dor");
  if (!dor) return;
  // Under the Down button; its entry runs now, after the holder's own.
  Element* placed = self().addChild(std::move(dor));
  if (placed && placed->parent() == &self()) self().setChildIndex(placed, 0);
}

HotspotSet* CloseUpHolder::set() const {
  Element* dor = self().child("dor");
  return dor ? dor->as<HotspotSet>() : nullptr;
}

// Gives the button of the nearest holder further up the tree, and null unless this holder carries
// an inner set.
Element* CloseUpHolder::outerDownButton() const {
  HotspotSet* s = set();
  if (!s || !s->inner()) return nullptr;
  for (Element* p = self().parent(); p; p = p->parent())
    if (auto* h = p->as<CloseUpHolder>()) return h->downButton();
  return nullptr;
}

// The holder clears the counter and the buttons itself, so closing also works when no set was
// placed; endFun() then does the set's share.
void CloseUpHolder::dfun() {
  HotspotSet* s = set();
  MyVar& mv = myVar(*this);
  if (s && s->inner()) {
    mv.setNum("TopCount1", 0);
    if (Element* d = outerDownButton()) d->visible = true;
  } else {
    mv.setNum("TopCount", 0);
  }
  if (Element* d = downButton()) {
    d->visible = false;
    d->gotoAndStop(1);
  }
  if (s) s->endFun();
}

}  // namespace mg::game::scenes
