/*
 * Keeps the item catalogue in one constant table and looks rows up by item id or by examine-panel
 * state. The rows stand in id order without gaps, so the id lookup is plain indexing, while the
 * state lookup scans. Both return pointers into the table, which callers do not own and which stay
 * valid for the whole run.
 */
#include "game/inventory/items.h"

namespace mg::game::inventory {

namespace {

// Captions are the words of the taken flags, spelled the way a player reads them.
constexpr std::array<Item, kItemCount> kItems = {{
    {1, "stone", 2, "", true},
    {2, "hammers", 0, "", true},
    {3, "plus", 0, "", true},
    {4, "skull", 4, "", true},
    {5, "token", 0, "IconCount", true},
    {6, "lock", 0, "", true},
    {7, "", 0, "IconCount1", false},
    {8, "shovel", 0, "", true},
    {9, "leaf", 0, "", true},
    {10, "leaf", 0, "", true},
    {11, "poison", 0, "", true},
    {12, "wheel", 0, "", true},
    {13, "key", 0, "", true},
    {14, "axe", 0, "", true},
    {15, "fire", 0, "", true},
    {16, "hammer", 0, "", true},
    {17, "stick", 8, "", true},
    {18, "bottle", 0, "", true},
    {19, "fragment", 0, "", true},
    {20, "pot", 0, "", true},
    {21, "crowbar", 0, "", true},
    {22, "can", 0, "", true},
    {23, "pin", 0, "", true},
    {24, "candle", 0, "", true},
    {25, "spoon", 0, "", true},
    {26, "spoon", 0, "", true},
    {27, "", 0, "", false},
    {28, "jug", 0, "", true},
    {29, "pot", 10, "", true},
    {30, "wheel", 0, "", true},
    {31, "pieces", 0, "", true},
    {32, "syringe", 0, "", true},
    {33, "brush", 0, "", true},
    {34, "knife", 0, "", true},
    {35, "blade", 0, "", true},
    {36, "candle", 0, "", true},
    {37, "key", 0, "", true},
    {38, "piece", 0, "", true},
    {39, "clue", 7, "", true},
    {40, "thread", 9, "", true},
    {41, "piece", 0, "", true},
    {42, "tube", 0, "", true},
    {43, "oil", 0, "", true},
    {44, "syringe", 0, "", true},
    {45, "weights", 0, "", true},
    {46, "pots", 0, "", true},
    {47, "tool", 0, "", true},
    {48, "handle", 0, "", true},
    {49, "gum", 12, "", true},
    {50, "gun", 0, "", true},
    {51, "", 0, "IconCount2", false},
    {52, "book", 3, "", true},
    {53, "torch", 0, "", true},
    {54, "gun", 0, "", true},
    {55, "candle", 0, "", true},
    {56, "piece", 0, "", true},
    {57, "clues", 11, "", true},
    {58, "kilo", 0, "", true},
    {59, "", 0, "IconCount3", false},
    {60, "bottle", 6, "", true},
    {61, "bottle", 5, "", true},
    {62, "red", 0, "", true},
    {63, "green", 0, "", true},
}};

}  // namespace

// Hands out the table itself and not a copy, so its rows have the same addresses as the pointers
// from the two lookups.
const std::array<Item, kItemCount>& items() {
  return kItems;
}

const Item* item(int id) {
  // Ids count from 1 and indexes from 0: id 63 reads index 62, while 0 and 64 give null.
  if (id < 1 || id > kItemCount) return nullptr;
  return &kItems[static_cast<std::size_t>(id - 1)];
}

const Item* itemExaminedIn(int state) {
  // An examineState of 0 means the item has no panel state, so without this test a query for 0
  // would return row 2, the first such row. State 8 finds item 17.
  if (state < 2) return nullptr;
  for (const Item& i : kItems)
    if (i.examineState == state) return &i;
  return nullptr;
}

}  // namespace mg::game::inventory
