/*
 * Keeps the order list `array`, the icons on the bar and the examine panel in step while items are
 * taken, chosen and used. A new item runs through subtakeInv, zoomfun12, zoomfun131, zoomfun1 and
 * forloop2 to funloop; another unit of a held item goes from subtakeInv1 through zoomfun123 to the
 * same end. Input is off during a take and comes back in funloop. The selection is held in the
 * icons' own states, while `anothermov` remembers the icon pressed last for coomonremo.
 */
#include "game/inventory/inventory.h"

#include <algorithm>
#include <iterator>

#include "game/inventory/items.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"
#include "runtime/tween.h"

namespace mg::game::inventory {

namespace {

constexpr Point kMidScreen{390, 200};  // where a taken item shows itself
constexpr Point kBarEntry{40, 90};     // where the flying icon goes: slot 0 on the first page
// Outside the 800 by 480 design area, so a used icon is out of sight but still a child of the bar.
constexpr Point kUsedParking{1500, 1000};
constexpr double kParkedX = -500;  // the flying icon and the burst between takes
constexpr Point kPanelParking{1000, 0};

// Each name becomes an operation that removes its fixed item whatever is selected: "redfun"
// removes item 61 even while another icon is chosen.
constexpr RemovalOperation kRemovals[] = {
    {"arrow_used_fun", 5}, {"stonefun", 1},  {"hammersfun", 17}, {"waterfun", 29},
    {"threadfun", 40},     {"greenfun", 60}, {"redfun", 61},     {"skullfun", 4},
    {"cluefun", 39},       {"bookfun", 52},  {"cluefun1", 57},   {"skullfun1", 49},
};

std::string num(double v) {
  return formatReal(v);
}

}  // namespace

const RemovalOperation* removalOperations(std::size_t& count) {
  count = std::size(kRemovals);
  return kRemovals;
}

// --- Elements ----------------------------------------------------------------------------------

Element* Inventory::content() const {
  return ads_.el("pannals.content");
}

Element* Inventory::icon(int id) const {
  Element* c = content();
  return c ? c->child("md" + std::to_string(id)) : nullptr;
}

Element* Inventory::panel() const {
  return ads_.el("panel");
}

// --- Selection ---------------------------------------------------------------------------------

void Inventory::deselectIcons() {
  Element* c = content();
  if (!c) return;
  for (int id = 1; id <= ads_.total; ++id)
    if (Element* i = c->child("md" + std::to_string(id))) i->gotoAndStop(1);
  // Only markers of held slots are reset, so the reach of this loop depends on the length of
  // `array` at the time of the call.
  for (std::size_t k = 0; k < ads_.array.size(); ++k)
    if (Element* m = c->child("nn" + std::to_string(k))) m->gotoAndStop(1);
}

void Inventory::prev() {
  if (Element* n = ads_.el("ntxt")) n->gotoAndStop(1);
  deselectIcons();
}

bool Inventory::isSelected(int id) const {
  Element* i = icon(id);
  return i && i->state() == 2;
}

int Inventory::selectedItem() const {
  // The scan goes upwards, so the lowest id would win if two icons were in state 2.
  for (int id = 1; id <= ads_.total; ++id)
    if (isSelected(id)) return id;
  return 0;
}

// --- Count texts -------------------------------------------------------------------------------

void Inventory::same_obj_funs() {
  MyVar& v = myVar(ads_);
  for (const Item& it : items()) {
    if (it.counter.empty()) continue;
    // `counter` names the MyVar number to show. An icon missing from the bar, or one without a
    // "gtxt" child, is passed over.
    if (Element* i = icon(it.id))
      if (Element* t = i->child("gtxt")) t->text = num(v.num(it.counter));
  }
}

void Inventory::icon_text() {
  ads_.log("ITEM" + num(myVar(ads_).num("IconCount")));
  icon_hitted_text();
}

void Inventory::icon_hitted_text() {
  if (Element* i = icon(kToken))
    if (Element* t = i->child("gtxt")) t->text = num(myVar(ads_).num("IconCount"));
}

void Inventory::takeToken() {
  MyVar& v = myVar(ads_);
  // Read before the count goes up. From 0 to 1 the token is new to the bar and flies in; from 1 to
  // 2 its icon is already there and only pulses.
  bool first = v.num("IconCount") <= 0;
  v.setNum("IconCount", v.num("IconCount") + 1);
  icon_text();
  if (first)
    subtakeInv(kToken);
  else
    subtakeInv1(kToken);
}

void Inventory::useToken() {
  MyVar& v = myVar(ads_);
  v.setNum("IconCount", v.num("IconCount") - 1);
  // Going from 3 to 2 just rewrites the text; going from 1 to 0 takes the icon off the bar.
  if (v.num("IconCount") >= 1)
    icon_hitted_text();
  else
    removeItem(kToken);
}

// --- Set-up ------------------------------------------------------------------------------------

void Inventory::inventrys() {
  // Icons are found by name in the present tree, so this has to run again after the bar has been
  // rebuilt, or the new icons have no press handler.
  for (int id = 1; id <= ads_.total; ++id) {
    Element* i = icon(id);
    if (!i) continue;
    if (i->behaviour()) i->behaviour()->fields.set("id", Value(id));
    i->arm(PointerKind::Press, "pannalscontentclicks",
           [this](const PointerEvent& ev) { pannalscontentclicks(*ev.current); });
  }
  if (Element* btn = ads_.el("panel.btn"))
    btn->on(PointerKind::Press, "btncloserfuns", [this](const PointerEvent&) { btncloserfuns(); });
}

void Inventory::layOutOrderList() {
  const std::vector<int>& array = ads_.array;
  if (array.empty()) return;
  ads_.log("array........" + std::to_string(array.size()));
  Element* c = content();
  for (std::size_t k = 0; k < array.size(); ++k) {
    ads_.log("array........" + std::to_string(array[k]));
    Element* i = c ? c->child("md" + std::to_string(array[k])) : nullptr;
    Element* slot = c ? c->child("nn" + std::to_string(k)) : nullptr;
    // A missing icon or slot leaves a gap, since later items keep their own index. With array {12,
    // 5}, md5 goes to nn1 even if md12 is absent.
    if (!i || !slot) continue;
    i->x = slot->x;
    i->y = slot->y;
  }
}

void Inventory::applyLayout() {
  Element* c = content();
  if (!c) return;
  // Only ids in `array` are placed. An icon whose id has been erased stays where it was, which is
  // why removal has to park it as well.
  for (std::size_t k = 0; k < ads_.array.size(); ++k) {
    Element* i = c->child("md" + std::to_string(ads_.array[k]));
    Element* slot = c->child("nn" + std::to_string(k));
    if (!i || !slot) continue;
    i->x = slot->x;
    i->y = slot->y;
    ads_.log("pannals............" + std::to_string(ads_.array[k]));
  }
}

void Inventory::park(Element* i) {
  if (!i) return;
  i->x = kUsedParking.x;
  i->y = kUsedParking.y;
}

// --- Take --------------------------------------------------------------------------------------

void Inventory::subtakeInv(int id) {
  // An unknown id is turned away before input goes off or `array` changes, so there is nothing to
  // undo.
  if (!item(id)) {
    ads_.log("subtakeInv: no item " + std::to_string(id));
    return;
  }
  ads_.DisabledFunc();
  ads_.playSound("object");
  // An id is held once: taken again, it only moves to the front.
  std::erase(ads_.array, id);
  // Taking 12 with array {5, 12, 9} gives {12, 5, 9}. The icons themselves do not move until
  // funloop lays them out.
  ads_.array.insert(ads_.array.begin(), id);
  deselectIcons();

  Element* called = ads_.el("called");
  Element* drops = ads_.el("drops");
  Element* c = content();
  if (!called || !drops || !c) {
    // Without its pieces the take still ends the way it always does.
    funloop();
    return;
  }
  Point at = ads_.stage().pointer();
  called->alpha = 1;
  called->visible = true;
  // The state number is the item id, and funloop reads it back to learn which icon to bounce.
  // Nothing may change this state before then.
  called->gotoAndStop(id);
  called->x = at.x;
  called->y = at.y;
  called->scaleX = called->scaleY = 0;
  drops->x = kMidScreen.x;
  drops->y = kMidScreen.y;
  drops->alpha = 0;
  drops->scaleX = drops->scaleY = 1.2;

  Tweens& tw = ads_.tweens();
  // Slot 0 is on the first page, so the bar returns there whatever page was open. This takes 200
  // ms, well before the flight begins at 700 ms (300 pop-up, 300 burst, 100 pause).
  tw.to(*c, 200, {{"y", 0}}, Ease::SineOut);
  tw.to(*drops, 300, {{"alpha", 0.7}}, Ease::Linear, [this] { zoomfun12(); });
  tw.to(*called, 300, {{"x", kMidScreen.x}, {"y", kMidScreen.y}, {"scale", 1.5}}, Ease::QuadOut,
        [this] { zoomfun12(); });
}

void Inventory::zoomfun12() {
  // The burst and the pop-up end together; the second of them moves the take on.
  if (++ads_.zm < 2) return;
  // Without the reset, the first callback of the next take would already count to 3 and start the
  // burst before its partner had ended.
  ads_.zm = 0;
  Element* called = ads_.el("called");
  Element* drops = ads_.el("drops");
  if (!called || !drops) return funloop();
  drops->x = called->x;
  drops->y = called->y;
  drops->scaleX = drops->scaleY = 1.2;
  ads_.tweens().to(*drops, 300, {{"alpha", 1}, {"scale", 1}}, Ease::BounceOut,
                   [this] { zoomfun131(); });
}

void Inventory::zoomfun131() {
  ads_.after(100, [this] { zoomfun1(); });
}

void Inventory::zoomfun1() {
  Element* called = ads_.el("called");
  if (Element* drops = ads_.el("drops")) drops->x = kParkedX;
  ads_.DisabledFunc();
  if (!called) return funloop();
  ads_.tweens().to(*called, 400, {{"x", kBarEntry.x}, {"y", kBarEntry.y}, {"scale", 0.4}},
                   Ease::SineIn, [this] { forloop2(); });
}

void Inventory::forloop2() {
  if (Element* called = ads_.el("called")) {
    // Position and scale are put back for the next take, but the state is left alone because
    // funloop still needs it.
    called->x = kParkedX;
    called->scaleX = called->scaleY = 1;
  }
  if (Element* drops = ads_.el("drops")) drops->x = kParkedX;
  // The counts are refreshed before funloop starts the bounce, so the icon bounces with its new
  // number.
  same_obj_funs();
  funloop();
}

void Inventory::funloop() {
  // Layout comes first so that the icon is already on its slot when it bounces.
  applyLayout();
  Element* called = ads_.el("called");
  // Without the flying icon the front of `array` stands in. That is the new item after subtakeInv,
  // but after subtakeInv1 it may be a different one, as that take does not reorder the list.
  int taken = called ? called->state() : (ads_.array.empty() ? 0 : ads_.array.front());
  Element* i = icon(taken);
  if (!i) {
    // With no icon there is no tween whose end could turn input back on, so it is done at once.
    ads_.EnabledFunc();
    return;
  }
  i->scaleX = i->scaleY = 0.8;
  ads_.tweens().to(*i, 500, {{"scale", 1}}, Ease::BounceOut, [this] { ads_.EnabledFunc(); });
}

// `array` is not touched here: the item must be in it already, and the caller must have raised its
// count, since this only displays it.
void Inventory::subtakeInv1(int id) {
  if (!item(id)) {
    ads_.log("subtakeInv1: no item " + std::to_string(id));
    return;
  }
  ads_.DisabledFunc();
  ads_.playSound("object");
  deselectIcons();
  Element* called = ads_.el("called");
  if (Element* drops = ads_.el("drops")) {
    drops->x = kMidScreen.x;
    drops->y = kMidScreen.y;
  }
  if (!called) {
    same_obj_funs();
    funloop();
    return;
  }
  called->alpha = 1;
  called->visible = true;
  called->gotoAndStop(id);
  called->x = kMidScreen.x;
  called->y = kMidScreen.y;
  called->scaleX = called->scaleY = 1;
  // The new count appears as the pulse starts. The pulse itself takes 400 ms up to 1.8 and 400 ms
  // back to 1.
  same_obj_funs();
  ads_.tweens().to(*called, 400, {{"scale", 1.8}}, Ease::SineInOut, [this] { zoomfun123(); });
}

void Inventory::zoomfun123() {
  Element* called = ads_.el("called");
  if (!called) return forloop2();
  ads_.tweens().to(*called, 400, {{"scale", 1}}, Ease::SineInOut, [this] { forloop2(); });
}

// --- Selection and the examine panel -----------------------------------------------------------

void Inventory::pannalscontentclicks(Element& pressed) {
  // Weak references, because the bar can be rebuilt after the press; an icon that is gone then
  // locks to null instead of dangling.
  ads_.anothermov = pressed.weak_from_this();
  if (Element* called = ads_.el("called")) ads_.dummymovieclip = called->weak_from_this();
  // Clearing has to precede the next line, or it would put the pressed icon back to state 1 too.
  deselectIcons();
  pressed.gotoAndStop(2);
  same_obj_funs();

  int id = 0;
  if (pressed.behaviour())
    if (auto v = pressed.behaviour()->fields.get("id")) id = static_cast<int>(v->asInt());
  const Item* it = item(id);
  Element* p = panel();
  // An item without an examine state remains selected; it just opens no panel.
  if (!it || !it->examineState || !p) return;
  // Another item's picture on show: this press only chooses the item to use on it.
  if (p->state() != 1 && p->state() != it->examineState) return;
  p->x = 0;
  p->y = 0;
  p->gotoAndStop(it->examineState);
}

void Inventory::panMdFun() {
  prev();
  if (Element* p = panel()) {
    p->x = kPanelParking.x;
    p->y = kPanelParking.y;
    // Moving the panel away is not enough: unless it is back in state 1, pannalscontentclicks
    // would take it as still showing a picture and refuse to open another.
    p->gotoAndStop(1);
  }
}

void Inventory::btncloserfuns() {
  panMdFun();
  ads_.log("MyVar.pframe=" + myVar(ads_).text("pframe"));
}

// --- Use and removal ---------------------------------------------------------------------------

void Inventory::coomonremo() {
  auto used = ads_.anothermov.lock();
  // This works on the icon pressed last, not on selectedItem(). If that icon is gone or off the
  // stage, nothing is removed.
  if (!used || !used->onStage()) return;
  used->gotoAndStop(1);
  if (Element* c = content())
    for (std::size_t k = 0; k < ads_.array.size(); ++k)
      if (Element* m = c->child("nn" + std::to_string(k))) m->gotoAndStop(1);
  ads_.log(used->name);
  int id = 0;
  if (used->behaviour())
    if (auto v = used->behaviour()->fields.get("id")) id = static_cast<int>(v->asInt());
  std::erase(ads_.array, id);
  prev();
  park(used.get());
  // Items behind the used one close up: with {12, 5, 9}, using 5 moves md9 from nn2 to nn1.
  applyLayout();
}

void Inventory::removeItem(int id) {
  // Called before the erase, so that the marker of the last held slot is still among those reset.
  prev();
  park(icon(id));
  std::erase(ads_.array, id);
  applyLayout();
}

// --- Console and scene reach -------------------------------------------------------------------

void bindInventoryOperations(shell::Ads& ads) {
  Fields& f = ads.fields;
  // The operations hold a reference to `ads` and ask it for the inventory on each call. They are
  // stored in its own fields, so `ads` must stay at the same address.
  auto inv = [&ads]() -> Inventory& { return ads.inventory(); };
  // A call without an argument passes 0 on as the item id.
  auto intArg = [](const ValueList& a) { return a.empty() ? 0 : static_cast<int>(a[0].asInt()); };
  f.op("subtakeInv", [inv, intArg](const ValueList& a) { inv().subtakeInv(intArg(a)); });
  f.op("subtakeInv1", [inv, intArg](const ValueList& a) { inv().subtakeInv1(intArg(a)); });
  f.op("funloop", [inv](const ValueList&) { inv().funloop(); });
  f.op("prev", [inv](const ValueList&) { inv().prev(); });
  f.op("same_obj_funs", [inv](const ValueList&) { inv().same_obj_funs(); });
  f.op("icon_text", [inv](const ValueList&) { inv().icon_text(); });
  f.op("icon_hitted_text", [inv](const ValueList&) { inv().icon_hitted_text(); });
  f.op("inventrys", [inv](const ValueList&) { inv().inventrys(); });
  f.op("takeToken", [inv](const ValueList&) { inv().takeToken(); });
  f.op("useToken", [inv](const ValueList&) { inv().useToken(); });
  f.op("coomonremo", [inv](const ValueList&) { inv().coomonremo(); });
  f.op("panMdFun", [inv](const ValueList&) { inv().panMdFun(); });
  f.op("btncloserfuns", [inv](const ValueList&) { inv().btncloserfuns(); });
  // Each operation keeps its own copy of the id, so "skullfun" stays tied to 4 and "skullfun1" to
  // 49.
  for (const RemovalOperation& r : kRemovals)
    f.op(r.name, [inv, id = r.id](const ValueList&) { inv().removeItem(id); });
}

}  // namespace mg::game::inventory
