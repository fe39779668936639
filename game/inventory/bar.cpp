/*
 * Slides the inventory bar page by page and dresses each item icon from the item table. An arrow
 * handler checks the page limit, turnPage switches input off and starts the slide, and endFun
 * switches input on again and re-arms the arrows.
 */
#include "game/inventory/bar.h"

#include <string>

#include "game/inventory/inventory.h"
#include "game/inventory/items.h"
#include "game/shell/ads.h"
#include "runtime/stage.h"
#include "runtime/tween.h"

namespace mg::game::inventory {

// --- Bar ---------------------------------------------------------------------------------------

Bar::Bar() {
  fields.op("arr_Fun", [this](const ValueList&) { arr_Fun(); });
  fields.op("udown_fun", [this](const ValueList&) { udown_fun(); });
  fields.op("ddown_fun", [this](const ValueList&) { ddown_fun(); });
  fields.op("endFun", [this](const ValueList&) { endFun(); });
}

void Bar::onEnter(int state) {
  if (state != 1) return;
  self().stop();
  arr_Fun();
}

void Bar::arr_Fun() {
  Element* content = self().child("content");
  if (!content) return;
  if (content->y > kLastPageGuard)
    if (Element* up = self().child("Up_Arr"))
      up->arm(PointerKind::Press, "udown_fun", [this](const PointerEvent&) { udown_fun(); });
  // At y = 0 this arrow is armed too, although there is no earlier page; ddown_fun's strict test
  // then ignores the tap.
  if (content->y <= 0)
    if (Element* down = self().child("Down_Arr"))
      down->arm(PointerKind::Tap, "ddown_fun", [this](const PointerEvent&) { ddown_fun(); });
}

void Bar::udown_fun() {
  Element* content = self().child("content");
  // Pages rest at 0, -347, -694, -1041 and -1388. From -1041 one more step is allowed; -1388 is
  // past the guard, so the fifth page is the last.
  if (content && content->y > kLastPageGuard) turnPage(-kPageStep);
}

void Bar::ddown_fun() {
  Element* content = self().child("content");
  if (content && content->y < 0) turnPage(kPageStep);
}

void Bar::turnPage(double by) {
  shell::Ads& ads = shell::Ads::of(*this);
  Element* content = self().child("content");
  ads.DisabledFunc();
  Inventory& inv = ads.inventory();
  bool keep = false;
  for (int id : kKeptWhilePaging) keep = keep || inv.isSelected(id);
  if (!keep) inv.prev();
  // The target is reckoned from the present y, so a turn begun in mid-slide would stop between
  // pages. Input stays off until endFun for that reason.
  tweens().to(*content, 1000, {{"y", content->y + by}}, Ease::SineInOut, [this] { endFun(); });
}

void Bar::endFun() {
  shell::Ads::of(*this).EnabledFunc();
  arr_Fun();
}

// --- Icons -------------------------------------------------------------------------------------

ItemIcon::ItemIcon() {
  fields.bind("id", id);
}

void ItemIcon::onCreate() {
  const std::string& name = self().name;
  // "md12" gives 12; any other prefix leaves id at 0.
  if (name.rfind("md", 0) == 0) id = std::atoi(name.c_str() + 2);
  const Item* it = item(id);
  if (!it) return;
  self().text = std::string(it->caption);
  Stage& st = stage();
  if (auto pic = st.create("ItemArt" + std::to_string(id), "pic")) {
    // The picture sits above the caption, a little smaller than on the examine card.
    pic->y = -5;
    pic->scaleX = pic->scaleY = 0.78;
    self().addChild(std::move(pic));
  }
  if (!it->counter.empty())
    if (auto count = st.create("InventoryCountText", "gtxt")) {
      // The name "gtxt" is how the inventory finds this text again to replace the "0" with the
      // real count.
      count->x = 18;
      count->y = -18;
      count->text = "0";
      self().addChild(std::move(count));
    }
}

void ItemIcon::onEnter(int) {
  self().stop();
}

}  // namespace mg::game::inventory
