// The swap box: four things into its slots, then neighbours swapped round the ring.
#include <string>
#include <vector>

#include "tests/puzzles/puzzle_fixture.h"

namespace mg::puzzles_test {
namespace {

const std::string kHolder = "Ads.study.hotspots.holder";
const std::string kBox = kHolder + ".dor.m4.swap_box";

class SwapBox : public PuzzleGame {
 protected:
  // The wheel has been used, so the box's close-up opens.
  void open() {
    run("set MyVar.wheel_hit true\ncall Ads.Left_btnFun\nwait 100");
    tap(kHolder + ".dor.m4");
    wait(300);
  }
  void reopen() {
    tap(kHolder + ".Down_btn");
    tap(kHolder + ".dor.m4");
    wait(300);
  }
  // The ring shown, every slot filled.
  void openRing() {
    run("set MyVar.wood1_hit true\nset MyVar.wood2_hit true\nset MyVar.wood3_hit true\n"
        "set MyVar.wood4_hit true\nset MyVar.wood_hit true");
    open();
    ASSERT_EQ(num(kBox + ".state"), 2);
  }
  std::string piece(int k) const { return kBox + ".m" + std::to_string(k); }
  std::vector<int> ring() {
    std::vector<int> out;
    for (int k = 1; k <= 4; ++k) out.push_back(num(piece(k) + ".state"));
    return out;
  }
  bool glowing(int k) {
    Element* m = session->stage().root()->find(piece(k).substr(4));
    EXPECT_TRUE(m);
    return m && !m->filters.empty();
  }
  void swap(int a, int b) {
    tap(piece(a));
    tap(piece(b));
    wait(410);
  }
};

TEST_F(SwapBox, SlotsFillInAnyOrderAndTheRingFollowsTheFourth) {
  for (const std::vector<int>& order :
       {std::vector<int>{24, 55, 36, 35}, {35, 36, 55, 24}, {55, 35, 24, 36}}) {
    SCOPED_TRACE(order.front());
    newGame();
    run("call Ads.subtakeInv 6\nwait 1700");  // a lock fits no slot
    for (int id : order) run("call Ads.subtakeInv " + std::to_string(id) + "\nwait 1700");
    open();
    for (int k = 1; k <= 4; ++k)
      EXPECT_EQ(get(kBox + ".d" + std::to_string(k) + ".visible"), "false");
    select(6);
    tap(kBox + ".w1");
    EXPECT_TRUE(selected(6));
    for (std::size_t i = 0; i < order.size(); ++i) {
      const int id = order[i];
      const int k = id == 24 ? 1 : id == 55 ? 2 : id == 36 ? 3 : 4;
      select(id);
      tap(kBox + ".w1");
      EXPECT_TRUE(flag("wood" + std::to_string(k) + "_hit"));
      EXPECT_EQ(flag("wood_hit"), i == 3);
      if (i < 3) {
        EXPECT_EQ(num(kBox + ".state"), 1);
        EXPECT_EQ(get(kBox + ".d" + std::to_string(k) + ".visible"), "true");
        EXPECT_EQ(num(kBox + ".d" + std::to_string(k) + ".state"), k);
      }
    }
    EXPECT_EQ(num(kBox + ".state"), 2);
    EXPECT_EQ(ring(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(get("Ads.array"), "[6]");
  }
}

TEST_F(SwapBox, OnlyNeighboursSwapAndAnyOtherSecondTapCancels) {
  openRing();
  // Across the ring, and the same piece twice: the selection ends, nothing moves.
  for (auto [a, b] : {std::pair{1, 3}, {2, 4}, {3, 3}}) {
    SCOPED_TRACE(a * 10 + b);
    tap(piece(a));
    EXPECT_TRUE(glowing(a));
    tap(piece(b));
    EXPECT_TRUE(session->stage().inputEnabled());
    wait(60);
    EXPECT_FALSE(glowing(a));
    EXPECT_EQ(ring(), (std::vector<int>{1, 2, 3, 4}));
  }
  // Neighbours, the last and the first included: they glide under the input lock, then trade.
  tap(piece(4));
  tap(piece(1));
  EXPECT_FALSE(session->stage().inputEnabled());
  wait(200);
  EXPECT_NE(get(piece(4) + ".x"), "-100");
  wait(210);
  EXPECT_TRUE(session->stage().inputEnabled());
  EXPECT_EQ(ring(), (std::vector<int>{4, 2, 3, 1}));
  EXPECT_EQ(get(piece(4) + ".x"), "-100");
  EXPECT_FALSE(glowing(1));
  EXPECT_FALSE(glowing(4));
  // A fresh selection after a swap.
  swap(2, 3);
  EXPECT_EQ(ring(), (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(SwapBox, TheRightOrderOpensOnlyOnceTheBottlesArePoured) {
  run("call Ads.subtakeInv 49\nwait 1700\ncall Ads.panMdFun");
  openRing();
  swap(1, 2);
  swap(3, 4);
  swap(2, 3);
  EXPECT_EQ(ring(), (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(num(kBox + ".state"), 2);
  EXPECT_FALSE(flag("swap"));
  // Poured now: the next cancelled selection runs the test.
  run("set MyVar.bottles_hit true");
  tap(piece(2));
  tap(piece(2));
  EXPECT_TRUE(flag("swap"));
  EXPECT_EQ(num(kBox + ".state"), 3);
  EXPECT_EQ(get("Ads.array"), "[]");  // the gum has done its work
  run("press " + kBox + ".piece1\nrelease\nwait 1700");
  EXPECT_TRUE(flag("piece1_taken"));
  EXPECT_EQ(get("Ads.array"), "[38]");
}

TEST_F(SwapBox, PicturesStartAgainOnEveryShowingAndTheViewFollowsTheFlags) {
  openRing();
  swap(1, 2);
  EXPECT_EQ(ring(), (std::vector<int>{2, 1, 3, 4}));
  reopen();
  EXPECT_EQ(ring(), (std::vector<int>{1, 2, 3, 4}));

  // The box seen across the study shows the slots filled, then the box open and emptied.
  const std::string view = "Ads.study.hotspots.swap_box_view";
  newGame();
  run("set MyVar.wood2_hit true\nset MyVar.wood4_hit true\ncall Ads.Left_btnFun\nwait 100");
  EXPECT_EQ(num(view + ".state"), 1);
  EXPECT_EQ(get(view + ".d1.visible"), "false");
  EXPECT_EQ(get(view + ".d2.visible"), "true");
  EXPECT_EQ(get(view + ".d4.visible"), "true");
  for (const char* taken : {"false", "true"}) {
    run(std::string("set MyVar.swap true\nset MyVar.piece1_taken ") + taken +
        "\ncall Ads.Left_btnFun\nwait 100\ncall Ads.Left_btnFun\nwait 100");
    EXPECT_EQ(num(view + ".state"), 3);
    EXPECT_EQ(get(view + ".piece1.visible"), taken == std::string("true") ? "false" : "true");
  }
}

}  // namespace
}  // namespace mg::puzzles_test
