// The dial lock: three dials turned a step a tap until they stand upright like the fixed one.
#include <string>

#include "tests/puzzles/puzzle_fixture.h"

namespace mg::puzzles_test {
namespace {

const std::string kHolder = "Ads.parlour.hotspots.holder";
const std::string kLock = kHolder + ".dor.m1.dial_lock";

class DialLock : public PuzzleGame {
 protected:
  void open() {
    run("call Ads.Up_btnFun\nwait 100");
    tap(kHolder + ".dor.m1");
    wait(500);
    tap(kLock + ".cc");
    wait(20);
  }
  void reopen() {
    tap(kHolder + ".Down_btn");
    tap(kHolder + ".dor.m1");
    wait(500);
  }
  void turn(const std::string& dial, int taps) {
    for (int i = 0; i < taps; ++i) {
      tap(kLock + "." + dial);
      wait(310);
    }
  }
  std::string angle(const std::string& dial) { return get(kLock + "." + dial + ".rotation"); }
};

TEST_F(DialLock, EachTapTurnsTwentyDegreesAndWrapsRound) {
  open();
  EXPECT_EQ(num(kLock + ".state"), 3);
  struct Case {
    int taps;
    const char* a2;
  };
  // From 100: upright after 13, past 180 the angle reads negative, 18 taps bring it back.
  int done = 0;
  for (const Case& c : {Case{1, "120"}, Case{4, "180"}, Case{5, "-160"}, Case{13, "0"},
                        Case{14, "20"}, Case{18, "100"}}) {
    turn("a2", c.taps - done);
    done = c.taps;
    EXPECT_EQ(angle("a2"), c.a2) << c.taps << " taps";
  }
  // The fixed dial never turns.
  tap(kLock + ".a1");
  wait(310);
  EXPECT_EQ(angle("a1"), "0");
  // While a dial turns the lock takes no taps; the rest of the game does.
  tap(kLock + ".a3");
  tap(kLock + ".a3");
  wait(310);
  EXPECT_EQ(angle("a3"), "80");
  EXPECT_FALSE(flag("rounddone"));
}

TEST_F(DialLock, UprightDialsOpenTheLockAndTheKeyWaitsForTheCutter) {
  open();
  turn("a2", 13);
  turn("a3", 15);
  turn("a4", 10);
  EXPECT_FALSE(flag("rounddone"));
  tap(kLock + ".a4");
  wait(300);
  EXPECT_FALSE(session->stage().inputEnabled());
  EXPECT_EQ(num(kLock + ".state"), 3);
  wait(310);
  EXPECT_TRUE(session->stage().inputEnabled());
  EXPECT_TRUE(flag("rounddone"));
  EXPECT_EQ(num(kLock + ".state"), 4);
  // The cutter used while the open lock is on screen changes nothing until it is shown again.
  run("set MyVar.cutter_hit true");
  wait(100);
  EXPECT_EQ(num(kLock + ".state"), 4);
  reopen();
  EXPECT_EQ(num(kLock + ".state"), 5);
  run("press " + kLock + ".key1\nrelease\nwait 1700");
  EXPECT_TRUE(flag("key1_taken"));
  EXPECT_EQ(get("Ads.array"), "[37]");
  EXPECT_EQ(get(kLock + ".key1.visible"), "false");
}

TEST_F(DialLock, AnglesAreNotKeptOverAShowing) {
  open();
  turn("a2", 3);
  turn("a4", 1);
  reopen();
  EXPECT_EQ(num(kLock + ".state"), 1);
  tap(kLock + ".cc");
  EXPECT_EQ(angle("a1"), "0");
  EXPECT_EQ(angle("a2"), "100");
  EXPECT_EQ(angle("a3"), "60");
  EXPECT_EQ(angle("a4"), "140");
}

}  // namespace
}  // namespace mg::puzzles_test
