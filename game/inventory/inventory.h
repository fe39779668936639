#pragma once
// The inventory as the controller owns it: the order list `array` on the bar, the take
// animations, selection, the examine panel and removal of used items.
//
// Ads holds one Inventory; bindInventoryOperations puts its operations into Ads::fields under
// the game's own names (`call Ads.subtakeInv 12`). Everything is read live from the element
// tree, because the bar and the panel are built anew whenever play starts from the title.

#include <string>

#include "runtime/element.h"

namespace mg {
class BehaviourRegistry;
}

namespace mg::game::shell {
class Ads;
}

namespace mg::game::inventory {

class Inventory {
 public:
  explicit Inventory(shell::Ads& ads) : ads_(ads) {}

  // --- The bar ---------------------------------------------------------------------------------
  // Takes item `id` into slot 0: pop-up where the player tapped, burst, flight into the bar.
  void subtakeInv(int id);
  // One more unit of an item already in the bar: a pulse in mid-screen, the icon bounces.
  void subtakeInv1(int id);
  // Last step of both: lay out, bounce the icon just taken, input back on.
  void funloop();
  // Clears the selection for everybody; `ntxt` back to its first state.
  void prev();
  // Refreshes the count texts of the icons that show one.
  void same_obj_funs();
  void icon_text();         // count text of the token, with the "ITEM" log line
  void icon_hitted_text();  // the same without it
  // Attaches the icons' press handlers and the examine panel's Close button.
  void inventrys();
  // Start of play: puts the order list on the slots at once, with the "array........" lines.
  void layOutOrderList();

  // The token: its units live in MyVar.IconCount; the first flies in, later ones pulse.
  void takeToken();
  void useToken();

  // --- Selection and the examine panel ---------------------------------------------------------
  void pannalscontentclicks(Element& icon);
  void btncloserfuns();  // Close button: with the "MyVar.pframe=" log line
  void panMdFun();       // panel-hosted targets and the close control

  // --- Use and removal -------------------------------------------------------------------------
  // Removes the selected item (the icon pressed last) after a successful use.
  void coomonremo();
  // What every fixed removal operation does for its own item.
  void removeItem(int id);
  // Item `id` is the selected item: its icon shows state 2.
  bool isSelected(int id) const;
  // The selected item's id, 0 when none.
  int selectedItem() const;

  Element* content() const;
  Element* icon(int id) const;
  Element* panel() const;
  void deselectIcons();  // icons and the held slots' markers to state 1 (not `ntxt`)

 private:
  void applyLayout();  // the layout rule, with one log line per icon placed
  void park(Element* icon);

  // The steps of the take animation, named as the game's scripts name them.
  void zoomfun12();
  void zoomfun131();
  void zoomfun1();
  void zoomfun123();
  void forloop2();

  shell::Ads& ads_;
};

// The removal operations, each for one fixed item.
struct RemovalOperation {
  const char* name;
  int id;
};
const RemovalOperation* removalOperations(std::size_t& count);

// Binds subtakeInv, prev, coomonremo, the removal operations, ... into the controller's fields.
void bindInventoryOperations(shell::Ads& ads);
// The behaviours of the bar, its icons, the examine panel and the combinations.
void registerInventory(BehaviourRegistry& registry);

}  // namespace mg::game::inventory
