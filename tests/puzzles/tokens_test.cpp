// The token throw: hits only while the board stands still, scored in order, five to solve.
#include <cmath>
#include <string>

#include "tests/puzzles/puzzle_fixture.h"

namespace mg::puzzles_test {
namespace {

const std::string kHolder = "Ads.hall.hotspots.holder";
const std::string kTarget = kHolder + ".dor.m3.token_target";
const std::string kBoard = kTarget + ".fish";
constexpr int kPauses[] = {18, 69, 116, 159};

class TokenThrow : public PuzzleGame {
 protected:
  // The tap spot has been tapped; the target's close-up opens.
  void open() {
    run("set MyVar.shavel2_hit true\ncall Ads.Left_btnFun\nwait 100\ncall Ads.Left_btnFun\nwait "
        "100");
    tap(kHolder + ".dor.m3");
    wait(300);
  }
  void reopen() {
    tap(kHolder + ".Down_btn");
    tap(kHolder + ".dor.m3");
    wait(300);
  }
  void takeTokens(int n) {
    for (int i = 0; i < n; ++i) run("call Ads.takeToken\nwait 1700");
  }
  // Waits in small steps until the board shows `state`.
  void waitFor(int state) {
    for (int i = 0; i < 1200 && num(kBoard + ".state") != state; ++i) wait(5);
    ASSERT_EQ(num(kBoard + ".state"), state);
  }
  void waitForMoving() {
    for (int i = 0; i < 600; ++i) {
      int s = num(kBoard + ".state");
      if (s != 18 && s != 69 && s != 116 && s != 159) return;
      wait(5);
    }
    FAIL() << "the board never moved on";
  }
  void throwToken() {
    select(5);
    tap(kTarget + ".w1");
  }
  int tokens() { return num("MyVar.IconCount"); }
  double coord(const std::string& path) { return std::stod(get(path)); }
  // Where the board stands and how far an element of the target lies from a point, in the
  // target's units.
  Point boardAt() {
    return {coord(kBoard + ".x") + coord(kBoard + ".board.x"),
            coord(kBoard + ".y") + coord(kBoard + ".board.y")};
  }
  double distance(const std::string& path, Point p) {
    return std::hypot(coord(path + ".x") - p.x, coord(path + ".y") - p.y);
  }
};

TEST_F(TokenThrow, EveryPauseScoresAndFiveHitsInOrderSolveIt) {
  takeTokens(5);
  open();
  EXPECT_EQ(num(kTarget + ".mm.state"), 1);
  for (int hit = 1; hit <= 5; ++hit) {
    const int pause = kPauses[(hit - 1) % 4];
    SCOPED_TRACE(pause);
    waitFor(pause);
    const Point board = boardAt();  // the last hit sends the board home: keep where it stood
    throwToken();
    EXPECT_TRUE(flag("pulu" + std::to_string(hit) + "_hit"));
    if (hit < 5) {
      EXPECT_FALSE(flag("pulu" + std::to_string(hit + 1) + "_hit"));
    }
    EXPECT_EQ(tokens(), 5 - hit);
    EXPECT_FALSE(selected(5));  // every hit clears the selection
    if (hit < 5) {
      EXPECT_EQ(num(kTarget + ".mm.state"), hit + 1);
    }
    // The thrown token leaves the throw spot, flies towards the board where it stands still,
    // then waits out of the way again.
    EXPECT_EQ(get(kTarget + ".b1.x"), get(kTarget + ".w1.x"));
    const double spot = distance(kTarget + ".w1", board);
    wait(150);
    const double midway = distance(kTarget + ".b1", board);
    EXPECT_GT(midway, 1);
    EXPECT_LT(midway, spot / 2);
    wait(140);
    EXPECT_LT(distance(kTarget + ".b1", board), spot / 50);
    wait(20);
    if (hit < 5) {
      EXPECT_EQ(get(kTarget + ".b1.x"), get(kTarget + ".t1.x"));
    }
  }
  EXPECT_TRUE(flag("pulu_hit"));
  EXPECT_EQ(num(kTarget + ".state"), 2);
  EXPECT_TRUE(session->stage().inputEnabled());
  EXPECT_EQ(get("Ads.array"), "[]");
  reopen();
  EXPECT_EQ(num(kTarget + ".state"), 2);
}

TEST_F(TokenThrow, MissesCostNothing) {
  takeTokens(2);
  open();
  // The board on its way between pauses.
  waitFor(18);
  waitForMoving();
  throwToken();
  EXPECT_NE(get("Sound.playing").find("numtext"), std::string::npos);  // every tap sounds
  EXPECT_FALSE(flag("pulu1_hit"));
  EXPECT_TRUE(selected(5));
  // Standing still, but nothing selected.
  run("call Ads.prev");
  waitFor(69);
  tap(kTarget + ".w1");
  EXPECT_FALSE(flag("pulu1_hit"));
  EXPECT_EQ(tokens(), 2);
  EXPECT_EQ(num(kTarget + ".mm.state"), 1);
}

TEST_F(TokenThrow, TwoThrowsInOnePauseScoreTwoWhenTheTokenIsPickedAgain) {
  takeTokens(3);
  open();
  waitFor(116);
  throwToken();
  tap(kTarget + ".w1");  // the hit cleared the selection: this one is only a tap
  EXPECT_FALSE(flag("pulu2_hit"));
  throwToken();
  EXPECT_EQ(num(kBoard + ".state"), 116);
  EXPECT_TRUE(flag("pulu2_hit"));
  EXPECT_EQ(tokens(), 1);
  EXPECT_EQ(num(kTarget + ".mm.state"), 3);
}

TEST_F(TokenThrow, HitsOutliveTheViewAndAnEmptyHandFillsAgain) {
  takeTokens(3);
  open();
  for (int pause : {18, 69, 116}) {
    waitFor(pause);
    throwToken();
  }
  EXPECT_EQ(tokens(), 0);
  EXPECT_EQ(get("Ads.array"), "[]");  // the last token left the bar
  EXPECT_EQ(num(kTarget + ".mm.state"), 4);
  tap(kHolder + ".Down_btn");
  takeTokens(2);
  EXPECT_EQ(get("Ads.array"), "[5]");
  tap(kHolder + ".dor.m3");
  wait(300);
  EXPECT_EQ(num(kTarget + ".mm.state"), 4);
  waitFor(159);
  throwToken();
  EXPECT_TRUE(flag("pulu4_hit"));
  EXPECT_FALSE(flag("pulu_hit"));
  waitFor(18);
  throwToken();
  EXPECT_TRUE(flag("pulu_hit"));
  EXPECT_FALSE(session->stage().inputEnabled());
  wait(310);
  EXPECT_TRUE(session->stage().inputEnabled());
  EXPECT_EQ(num(kTarget + ".state"), 2);
}

}  // namespace
}  // namespace mg::puzzles_test
