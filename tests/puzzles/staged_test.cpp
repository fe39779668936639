// The staged reveals and the pin box, one recorded step at a time: each step with and without
// its item, given once, shown again once done, and input live again after every animation.
#include <algorithm>
#include <cmath>

#include "runtime/stage.h"
#include "tests/puzzles/puzzle_fixture.h"

namespace mg::puzzles_test {
namespace {

class StagedSteps : public PuzzleGame {
 protected:
  // Builds an element of `className` loose in the hall, as a room view would on entry.
  std::string place(const std::string& className) {
    Element* hall = session->stage().root()->find("hall.hotspots");
    if (Element* old = hall->child("probe")) hall->removeChild(old);
    hall->addChild(session->stage().create(className, "probe"));
    return "Ads.hall.hotspots.probe";
  }
  // The flags a step of the house plan names for a use of `item` on `className`.
  std::vector<std::string> planUse(const std::string& className, int item) {
    for (const plan::Element& e : house.elements)
      if (e.className == className)
        for (const plan::Action& a : e.actions)
          if (a.kind == plan::Action::Kind::Use && a.item == item) return a.sets;
    return {};
  }
};

struct Step {
  const char* className;
  std::vector<const char*> before;  // flags of the earlier steps
  int shows;                        // the state it rests in, shown with those
  const char* control;
  int item;  // 0: a tap alone
  const char* sets;
  int after;  // the state it rests in once the step and its animation are over
};

TEST_F(StagedSteps, EachStepNeedsItsItemIsRecordedOnceAndIsSkippedWhenShownAgain) {
  const Step steps[] = {
      {"Symbol114_676", {}, 1, "cc", 0, "click9", 2},
      {"Symbol114_676", {"click9"}, 2, "c1c", 0, "click10", 3},
      {"Symbol114_676", {"click9", "click10"}, 3, "w1", 43, "oil_hit", 4},
      {"Symbol114_676", {"click9", "click10", "oil_hit"}, 4, "cc1", 0, "click11", 12},
      {"Symbol114_676", {"click9", "click10", "oil_hit", "click11"}, 12, "cc2", 0, "click12", 13},
      {"Symbol47_531", {}, 1, "cc", 0, nullptr, 2},
      {"Symbol47_531", {}, 2, "w1", 23, "pin_hit", 3},
      {"Symbol27_233", {}, 1, "cc", 0, "click21", 2},
      {"Symbol38_483", {}, 1, "cc", 0, "click6", 2},
      {"Symbol74copy3_563", {}, 1, "cc", 0, "click7", 43},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.className) + " " + s.control);
    newGame();
    for (const char* f : s.before) run(std::string("set MyVar.") + f + " true");
    if (s.item) {
      // The item and flag agree with the house plan's step.
      EXPECT_EQ(planUse(s.className, s.item), std::vector<std::string>{s.sets});
      run("call Ads.subtakeInv 9\nwait 1700\ncall Ads.subtakeInv " + std::to_string(s.item) +
          "\nwait 1700");
    }
    std::string p = place(s.className);
    if (s.shows == 2 && std::string(s.className) == "Symbol47_531") tap(p + ".cc");
    ASSERT_EQ(num(p + ".state"), s.shows);
    if (s.item) {
      // No item, then the wrong one: nothing, and the wrong one stays selected.
      tap(p + "." + s.control);
      select(9);
      tap(p + "." + s.control);
      wait(600);
      EXPECT_FALSE(flag(s.sets));
      EXPECT_EQ(num(p + ".state"), s.shows);
      EXPECT_TRUE(selected(9));
      select(s.item);
    }
    tap(p + "." + s.control);
    if (s.sets) {
      EXPECT_TRUE(flag(s.sets));
    }
    if (s.item) {
      EXPECT_EQ(get("Ads.array"), "[9]");
    }
    wait(1000);
    EXPECT_EQ(num(p + ".state"), s.after);
    EXPECT_TRUE(session->stage().inputEnabled());
    if (!s.sets) continue;  // the pin box's lid records nothing
    // Shown anew, it rests where the step left it.
    p = place(s.className);
    wait(20);
    EXPECT_EQ(num(p + ".state"), s.after);
  }
}

TEST_F(StagedSteps, TheMachinesLampsShowTheColourLocksSolution) {
  const plan::Element* lock = house.element("colour-lock");
  ASSERT_TRUE(lock && lock->wheels);
  run("set MyVar.click9 true\nset MyVar.click10 true\nset MyVar.oil_hit true");
  run("set MyVar.click11 true\nset MyVar.click12 true");
  std::string p = place("Symbol114_676");
  ASSERT_EQ(num(p + ".state"), 13);
  for (std::size_t k = 0; k < lock->wheels->solution.size(); ++k)
    EXPECT_EQ(num(p + ".lamp" + std::to_string(k + 1) + ".state"), lock->wheels->solution[k])
        << "lamp " << k + 1;
}

TEST_F(StagedSteps, TheBottlesPourInEitherOrderAndTheBasinOpensAfterTheSecondPour) {
  for (bool redFirst : {true, false}) {
    SCOPED_TRACE(redFirst ? "red first" : "green first");
    newGame();
    run("call Ads.subtakeInv 57\nwait 1700\ncall Ads.subtakeInv 62\nwait 1700");
    run("call Ads.subtakeInv 63\nwait 1700");
    std::string p = place("Symbol4copy4_310");
    const int first = redFirst ? 62 : 63, second = redFirst ? 63 : 62;
    // Before the skulls' clue the basin takes nothing.
    select(first);
    tap(p + ".w1");
    EXPECT_TRUE(selected(first));
    run("set MyVar.skulls true");
    tap(p + ".w1");
    EXPECT_FALSE(session->stage().inputEnabled());
    wait(400);
    EXPECT_TRUE(session->stage().inputEnabled());
    EXPECT_EQ(num(p + ".state"), 1);
    EXPECT_FALSE(flag("bottles_hit"));
    select(second);
    tap(p + ".w1");
    // Done with the second bottle, as a save in the middle of the pour must find it; the
    // skulls' page went with it.
    EXPECT_TRUE(flag("bottles_hit"));
    EXPECT_EQ(get("Ads.array"), "[]");
    wait(240);
    EXPECT_EQ(num(p + ".state"), 1);  // still pouring
    wait(460);
    EXPECT_EQ(num(p + ".state"), 10);
    EXPECT_TRUE(session->stage().inputEnabled());
  }
}

TEST_F(StagedSteps, TheWheelAnimationLocksInputEveryTimeItIsShown) {
  for (int round = 0; round < 2; ++round) {
    std::string p = place("Symbol153_511");
    wait(50);
    EXPECT_FALSE(session->stage().inputEnabled());
    wait(600);
    EXPECT_EQ(num(p + ".state"), 36);
    EXPECT_TRUE(session->stage().inputEnabled());
    EXPECT_TRUE(flag("wheeldone"));
  }
}

TEST_F(StagedSteps, AViewRebuiltMidAnimationLeavesInputLive) {
  run("set MyVar.click9 true\nset MyVar.click10 true\nset MyVar.oil_hit true");
  std::string p = place("Symbol114_676");
  tap(p + ".cc1");
  wait(40);
  ASSERT_FALSE(session->stage().inputEnabled());
  place("Symbol27_233");
  EXPECT_TRUE(session->stage().inputEnabled());
}

TEST_F(StagedSteps, CrankStudsCountOnlyInOrderAndEachMoveTurnsOneStepTheWayTheFingerWent) {
  run("set MyVar.pin_hit true");
  std::string p = place("Symbol47_531");
  ASSERT_EQ(num(p + ".state"), 3);
  const std::string c = p + ".crank";
  Element* crank = session->stage().root()->find("hall.hotspots.probe.crank");
  ASSERT_NE(crank, nullptr);
  const Point o = crank->stageTransform().apply(Point{0, 0});
  auto at = [&](double deg) {  // a finger 50 units out, clockwise from the right
    const double a = deg * 3.14159265358979 / 180;
    return std::to_string(std::lround(o.x + 50 * std::cos(a))) + " " +
           std::to_string(std::lround(o.y + 50 * std::sin(a)));
  };
  run("down " + at(-90));
  // Anticlockwise from the top: the knob sweeps the studs from 9 down, none of them in turn.
  for (int k = 1; k <= 15; ++k) run("move " + at(-90 - 10 * k));
  EXPECT_LT(std::stod(get(c + ".hand1.rotation")), 0);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(get(c + ".done" + std::to_string(k)), "false") << k;
  run("up " + at(0));
  EXPECT_EQ(get(c + ".hand1.rotation"), "0");
  // Clockwise across the left side, where the angle leaps from 180 to -180: that one move turns
  // the handle back a step.
  run("down " + at(-90));
  run("move " + at(150) + "\nmove " + at(160) + "\nmove " + at(170));
  const double before = std::stod(get(c + ".hand1.rotation"));
  run("move " + at(190));
  EXPECT_EQ(std::stod(get(c + ".hand1.rotation")), before - 10);
  run("move " + at(200));
  EXPECT_EQ(std::stod(get(c + ".hand1.rotation")), before);
  run("up " + at(200));
  EXPECT_FALSE(flag("pindone"));
}

}  // namespace
}  // namespace mg::puzzles_test
