#include "game/inventory/use.h"

#include "game/inventory/inventory.h"
#include "game/shell/ads.h"

namespace mg::game::inventory {

bool isSelected(const Behaviour& any, int id) {
  return shell::Ads::of(any).inventory().isSelected(id);
}

int selectedItem(const Behaviour& any) {
  return shell::Ads::of(any).inventory().selectedItem();
}

void useSelected(const Behaviour& any) {
  shell::Ads::of(any).inventory().coomonremo();
}

void keepSelected(const Behaviour& any) {
  shell::Ads::of(any).inventory().prev();
}

}  // namespace mg::game::inventory
