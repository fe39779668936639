#include "game/inventory/inventory.h"

#include <string>

#include "game/shell/ads.h"

namespace mg::game::inventory {

void Inventory::prev() {
  if (Element* n = ads_.el("ntxt")) n->gotoAndStop(1);
  ads_.deselect();
}

void Inventory::same_obj_funs() {
  // The count text lives on the bar's icons, which arrive with the bar.
}

void Inventory::inventrys() {
  // The icons' handlers arrive with the bar.
}

void Inventory::layOutOrderList() {
  const std::vector<int>& array = ads_.array;
  if (array.empty()) return;
  ads_.log("array........" + std::to_string(array.size()));
  Element* content = ads_.el("pannals.content");
  for (std::size_t i = 0; i < array.size(); ++i) {
    ads_.log("array........" + std::to_string(array[i]));
    if (!content) continue;
    Element* icon = content->child("md" + std::to_string(array[i]));
    Element* slot = content->child("nn" + std::to_string(i));
    if (!icon || !slot) continue;
    icon->x = slot->x;
    icon->y = slot->y;
  }
}

void bindInventoryOperations(shell::Ads& ads) {
  ads.fields.op("prev", [&ads](const ValueList&) { ads.inventory().prev(); });
}

}  // namespace mg::game::inventory
