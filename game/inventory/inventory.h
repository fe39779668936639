#pragma once
// The inventory bar as the controller sees it. Ads owns one Inventory and calls it where its
// own scripts need the bar (clearing the selection from the arrows, the set-up of a game).
// The bar's operations reachable by name are bound into Ads::fields by bindInventoryOperations.

namespace mg::game::shell {
class Ads;
}

namespace mg::game::inventory {

class Inventory {
 public:
  explicit Inventory(shell::Ads& ads) : ads_(ads) {}

  // Clears the selection; `ntxt` back to its first state.
  void prev();
  // Refreshes the count text of the counted item.
  void same_obj_funs();
  // Attaches the handlers of the icons and of the examine panel's close button.
  void inventrys();
  // Puts the icons of the order list `array` on their slots, with the log lines.
  void layOutOrderList();

 private:
  shell::Ads& ads_;
};

// Binds the bar's operations (`prev`, `subtakeInv`, ...) into the controller's fields.
void bindInventoryOperations(shell::Ads& ads);

}  // namespace mg::game::inventory
