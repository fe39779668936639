/*
 * Checks the easing curves by themselves, then runs tweens on a stage whose root is a single small
 * square. A test starts a tween, advances the fixture's clock and reads the element, whose
 * properties change while the clock moves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/runtime/fixture.h"

namespace mg {
namespace {

TEST(Ease, KnownPoints) {
  // For BounceOut, 0.2 lies in the first arc: 7.5625 × 0.2 × 0.2 = 0.3025. A time past the end is
  // held at 1, as the last Linear case shows.
  struct Case {
    Ease e;
    double t, v;
  } cases[] = {
      {Ease::Linear, 0.25, 0.25},     {Ease::SineIn, 0.5, 1 - std::cos(M_PI / 4)},
      {Ease::SineIn, 1, 1},           {Ease::BounceOut, 0, 0},
      {Ease::BounceOut, 1, 1},        {Ease::BounceOut, 0.5, 0.765625},
      {Ease::BounceOut, 0.2, 0.3025}, {Ease::Linear, 2, 1},
  };
  for (const auto& c : cases) EXPECT_NEAR(applyEase(c.e, c.t), c.v, 1e-9) << int(c.e) << " " << c.t;
}

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.load(R"({"classes": {"Dot": {"art": [{"shape": "rect", "w": 4, "h": 4}]}}})");
    dot = f.root("Dot");
  }
  mg::testing::StageFixture f;
  Element* dot = nullptr;
};

TEST_F(TweenTest, EndValuesAndCompletionLandExactlyOnTime) {
  int done = 0;
  double doneAt = -1;
  f.stage->tweens().to(*dot, 400, {{"x", 40}, {"y", 90}, {"scale", 0.4}}, Ease::SineIn, [&] {
    ++done;
    doneAt = f.clock.nowMs();
  });
  f.clock.advanceMs(200);
  // Halfway through, SineIn has covered about 0.29 of the way, so x is near 11.7 where Linear
  // would give 20.
  EXPECT_NEAR(dot->x, 40 * (1 - std::cos(M_PI / 4)), 1.5);
  EXPECT_EQ(done, 0);
  f.clock.advanceMs(300);
  EXPECT_EQ(done, 1);
  // The clock has gone on to 500, yet the callback saw 400, the tween's own end.
  EXPECT_EQ(doneAt, 400);
  // Exact comparison is meant: the end values must arrive without rounding left over from the
  // steps.
  EXPECT_EQ(dot->x, 40);
  EXPECT_EQ(dot->y, 90);
  // The tween names "scale", which reaches scaleY as well.
  EXPECT_EQ(dot->scaleY, 0.4);
  EXPECT_EQ(f.stage->tweens().count(), 0u);
}

TEST_F(TweenTest, SeveralAtOnceAndTakeOverOfTheSameProperty) {
  int first = 0, second = 0, alpha = 0;
  f.stage->tweens().to(*dot, 1000, {{"x", 100}}, Ease::Linear, [&] { ++first; });
  f.stage->tweens().to(*dot, 500, {{"alpha", 0}}, Ease::Linear, [&] { ++alpha; });
  f.clock.advanceMs(500);
  EXPECT_EQ(alpha, 1);
  // Takes x over from the first tween, which is only halfway. That one must neither move x again
  // nor report completion; otherwise x would end at 100.
  f.stage->tweens().to(*dot, 100, {{"x", -10}}, Ease::Linear, [&] { ++second; });
  f.clock.advanceMs(1000);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(dot->x, -10);
}

TEST_F(TweenTest, NamedNumbersAndRotationAnimate) {
  // A name that is no built-in property, such as "scroll", is animated in the element's own table
  // of numbers.
  dot->numbers["scroll"] = 0;
  f.stage->tweens().to(*dot, 100, {{"scroll", -347}, {"rotation", 90}});
  f.clock.advanceMs(100);
  EXPECT_EQ(dot->numbers["scroll"], -347);
  EXPECT_EQ(dot->rotation(), 90);
}

TEST_F(TweenTest, DiscardedTargetNeverCompletes) {
  int done = 0;
  f.stage->tweens().to(*dot, 100, {{"x", 5}}, Ease::Linear, [&] { ++done; });
  // Dropping the root discards the square, and its tween must go with it, without calling back.
  // The dot pointer is not used after this.
  f.stage->setRoot(nullptr);
  f.clock.advanceMs(200);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(f.stage->tweens().count(), 0u);
}

}  // namespace
}  // namespace mg
