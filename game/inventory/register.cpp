/*
 * Binds the inventory's behaviours to the class names of the elements they drive, with one entry
 * per combination row.
 */
#include <memory>

#include "game/inventory/bar.h"
#include "game/inventory/inventory.h"
#include "game/inventory/panel.h"

namespace mg::game::inventory {

void registerInventory(BehaviourRegistry& registry) {
  registry.add<Bar>("Symbol407copy2_418");
  registry.add<ItemIcon>("InventoryIcon");
  registry.add<FlyingIcon>("InventoryFlyingIcon");
  registry.add<ExaminePanel>("sdfdsfds_276");
  registry.add<PanelCloseControl>("Symbol179copy2_278");
  std::size_t n = 0;
  const Combination* all = combinations(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Combination& c = all[i];
    // Capturing by reference works because c names a row of a constant static table, which
    // outlives the registry's factories.
    registry.add(c.className, [&c] { return std::make_unique<CombinationTarget>(c); });
  }
}

}  // namespace mg::game::inventory
