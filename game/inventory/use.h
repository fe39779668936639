#pragma once
// What every place that consumes items asks of the bar. A target tests the selection, sets its
// done flag, then removes the item (or keeps it for its second use) before its result plays:
//
//   if (!inventory::isSelected(*this, 25)) return;
//   myVar(*this).setFlag("spoon_hit", true);
//   inventory::useSelected(*this);
//
// Using an item sounds "use"; a place that finds the wrong item held calls `refuse`.

#include "runtime/behaviour.h"

namespace mg::game::inventory {

// Item `id` is the selected item: its icon in the bar shows state 2.
bool isSelected(const Behaviour& any, int id);
// The selected item's id; 0 when nothing is selected.
int selectedItem(const Behaviour& any);
// Removes the selected item from the bar; the others close the gap at once.
void useSelected(const Behaviour& any);
// Keeps the selected item for another use: only clears the selection.
void keepSelected(const Behaviour& any);
// A held item tried where it does not fit: a soft "no" and a shake of its icon, and nothing
// else. Nothing at all when no item is held.
void refuse(const Behaviour& any);

}  // namespace mg::game::inventory
