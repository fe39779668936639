#pragma once
// The item catalogue as the bar and the examine panel need it: one row per item id.

#include <array>
#include <string_view>

namespace mg::game::inventory {

inline constexpr int kItemCount = 63;

struct Item {
  int id;
  std::string_view caption;  // the short word under the icon; empty for icons never handed out
  int examineState;          // the examine panel's state for this item; 0 when it has none
  std::string_view counter;  // the MyVar counter its icon's count text shows; empty when none
  bool handedOut;            // false for the four icons the game never gives
};

// Every item, ids 1 to 63 in order.
const std::array<Item, kItemCount>& items();
// The row of `id`, or null outside 1..63.
const Item* item(int id);
// The item examined in panel state `state`, or null.
const Item* itemExaminedIn(int state);

// The one item whose units add up on a single icon.
inline constexpr int kToken = 5;

}  // namespace mg::game::inventory
