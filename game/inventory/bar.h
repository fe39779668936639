#pragma once
// The behaviours of the bar's own elements: the bar with its paging arrows, the item icons
// and the flying icon.

#include "runtime/behaviour.h"

namespace mg::game::inventory {

// Ids whose selection survives turning a page: both halves of the three uses made in the
// examine panel with an item chosen from another page.
inline constexpr int kKeptWhilePaging[] = {40, 58, 16, 17, 29, 18};

inline constexpr double kPageStep = 347;
inline constexpr double kLastPageGuard = -1300;  // past this the bar shows its fifth page

// The bar `pannals`, class Symbol407copy2_418: pages of 347 units through `content`.
class Bar : public Behaviour {
 public:
  Bar();
  void onEnter(int state) override;

  void arr_Fun();    // arms both arrows; they are never disarmed
  void udown_fun();  // on to the next page (press on Up_Arr)
  void ddown_fun();  // back a page (click on Down_Arr)
  void endFun();     // a page turn ended

 private:
  void turnPage(double by);
};

// An item icon `md<N>`: picture and caption from the item table, states 1 normal, 2 selected.
class ItemIcon : public Behaviour {
 public:
  ItemIcon();
  void onCreate() override;
  void onEnter(int state) override;
  int id = 0;
};

// The flying icon `called`: it only ever shows the state it is sent to.
class FlyingIcon : public Behaviour {
 public:
  void onEnter(int) override { self().stop(); }
};

}  // namespace mg::game::inventory
