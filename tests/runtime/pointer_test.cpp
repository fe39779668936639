/*
 * Puts presses, moves and releases at chosen stage points and checks which element is hit and
 * which handlers run. A fresh scene is built for each test, and the recording handlers append to
 * one shared list, so comparing that list checks the order of calls as well as their number. The
 * expected names come from the scene text, so moving or renaming an element there changes what the
 * points mean.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/fixture.h"

namespace mg {
namespace {

// Later children lie on top: "under" covers x 0 to 100 and "over" 50 to 150, so they share 50 to
// 100. "right" sits at 200 to 300 both ways, its group being 200 down. "area" is doubled by its
// scale and reaches from 600 to 680 across and 300 to 380 down.
const char* kContent = R"({"classes": {
  "Square": {"art": [{"shape": "rect", "x": 0, "y": 0, "w": 100, "h": 100, "fill": "#808080"}]},
  "Disc": {"art": [{"shape": "ellipse", "x": 50, "y": 50, "w": 50, "h": 50, "fill": "#808080"}]},
  "HitArea": {"hit": {"rect": [0, 0, 40, 40]}},
  "Group": {"children": [{"name": "left", "class": "Square"}, {"name": "right", "class": "Square", "x": 200}]},
  "Scene": {"children": [
      {"name": "under", "class": "Square"},
      {"name": "over", "class": "Square", "x": 50},
      {"name": "disc", "class": "Disc", "x": 300},
      {"name": "group", "class": "Group", "y": 200},
      {"name": "area", "class": "HitArea", "x": 600, "y": 300, "scale": 2}]}
}})";

class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.load(kContent);
    scene = f.root("Scene");
  }
  // An entry reads key@listener<target. The two names differ when the event has bubbled: a press
  // on "right" heard by its parent under the key "gp" gives "gp@group<right".
  void record(Element* e, PointerKind kind, const std::string& key) {
    e->on(kind, key, [this, key, e](const PointerEvent& ev) {
      calls.push_back(key + "@" + e->name + "<" + ev.target->name);
    });
  }
  void tap(Point p) {
    f.stage->pointerDown(p);
    f.stage->pointerUp(p);
  }
  mg::testing::StageFixture f;
  Element* scene = nullptr;
  std::vector<std::string> calls;
};

// The points are chosen near edges and overlaps, so a wrong order, offset or scale gives another
// name.
TEST_F(PointerTest, TopmostVisibleElementWinsAndHiddenOnesAreSkipped) {
  // The point (303, 3) is inside the disc's box but outside its shape: it lies 47 left of and 47
  // above the centre (350, 50), about 66 away with a radius of 50. The point (690, 390) is just
  // past the doubled hit area.
  struct Case {
    Point p;
    const char* expect;
  } cases[] = {
      {{25, 50}, "under"}, {{75, 50}, "over"},    {{125, 50}, "over"},  {{303, 3}, "Scene"},
      {{350, 50}, "disc"}, {{250, 250}, "right"}, {{610, 310}, "area"}, {{690, 390}, "Scene"},
  };
  for (const auto& c : cases) {
    Element* hit = f.stage->hitTest(c.p);
    std::string name = hit ? hit->name : "none";
    // "Scene" stands for bare ground, where either nothing or the root itself is an acceptable
    // answer.
    if (std::string(c.expect) == "Scene")
      EXPECT_TRUE(hit == nullptr || hit == scene) << c.p.x;
    else
      EXPECT_EQ(name, c.expect) << c.p.x << "," << c.p.y;
  }
  scene->child("over")->visible = false;
  EXPECT_EQ(f.stage->hitTest({75, 50})->name, "under");
}

TEST_F(PointerTest, PointerSwitchesPassTapsThroughOrCaptureThem) {
  Element* over = scene->child("over");
  // The element stays visible but no longer takes the pointer, so the one beneath it answers.
  over->mouseEnabled = false;
  EXPECT_EQ(f.stage->hitTest({75, 50})->name, "under");
  Element* group = scene->child("group");
  group->mouseChildren = false;
  EXPECT_EQ(f.stage->hitTest({250, 250}), group);  // its children count as itself
  // With both switches off neither the group nor its children can answer, and nothing else lies at
  // this point.
  group->mouseEnabled = false;
  EXPECT_EQ(f.stage->hitTest({250, 250}), nullptr);
}

// The press goes to the target first and then to its parent. The tap is made by the release, so it
// comes after the release handler.
TEST_F(PointerTest, PressReleaseAndTapBubbleToAncestors) {
  Element* group = scene->child("group");
  Element* right = group->child("right");
  record(right, PointerKind::Press, "p");
  record(group, PointerKind::Press, "gp");
  record(group, PointerKind::Tap, "gt");
  record(right, PointerKind::Release, "r");
  tap({250, 250});
  EXPECT_EQ(calls, (std::vector<std::string>{"p@right<right", "gp@group<right", "r@right<right",
                                             "gt@group<right"}));
}

// The tap handler sits on the group, which holds both squares; even so, a press on one and a
// release on the other make no tap for it.
TEST_F(PointerTest, TapNeedsDownAndUpOverTheSameElement) {
  Element* group = scene->child("group");
  record(group, PointerKind::Tap, "t");
  f.stage->pointerDown({50, 250});  // left
  f.stage->pointerUp({250, 250});   // right: same parent, different element
  EXPECT_TRUE(calls.empty());
  tap({250, 250});
  EXPECT_EQ(calls.size(), 1u);
}

// One key stands for one handler per kind of event, so "a" runs once for a press, and taking it
// off leaves "b" in place.
TEST_F(PointerTest, RegisteringTheSameKeyTwiceHasNoFurtherEffect) {
  Element* under = scene->child("under");
  record(under, PointerKind::Press, "a");
  record(under, PointerKind::Press, "a");
  record(under, PointerKind::Press, "b");
  tap({25, 50});
  EXPECT_EQ(calls, (std::vector<std::string>{"a@under<under", "b@under<under"}));
  under->off(PointerKind::Press, "a");
  calls.clear();
  tap({25, 50});
  EXPECT_EQ(calls, (std::vector<std::string>{"b@under<under"}));
}

TEST_F(PointerTest, InputLockStopsElementEventsButNotStageDragListeners) {
  Element* under = scene->child("under");
  record(under, PointerKind::Press, "p");
  record(under, PointerKind::Tap, "t");
  int moves = 0, ups = 0;
  // Stage listeners hear the pointer wherever it is, so a drag under way can still follow it and
  // end while the elements are locked.
  f.stage->onStageMove("drag", [&](Point) { ++moves; });
  f.stage->onStageUp("drag", [&](Point) { ++ups; });
  f.stage->setInputEnabled(false);
  f.stage->pointerDown({25, 50});
  f.stage->pointerMove({30, 50});
  f.stage->pointerUp({30, 50});
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(ups, 1);
  // Unlocked between the press and the release: no tap from a press that never landed.
  f.stage->pointerDown({25, 50});
  f.stage->setInputEnabled(true);
  f.stage->pointerUp({25, 50});
  EXPECT_TRUE(calls.empty());
  tap({25, 50});
  // One press and one tap, which shows that the earlier halves left nothing behind.
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PointerTest, BoundingBoxOverlapFollowsTransforms) {
  Element* under = scene->child("under");
  Element* disc = scene->child("disc");
  // The boxes run from 0 to 100 and from 300 to 400 across. Moving the disc to 90 makes them
  // overlap; at 150 they meet only because the square, scaled by 1.6, now reaches 160.
  EXPECT_FALSE(under->hitTestObject(*disc));
  disc->x = 90;
  EXPECT_TRUE(under->hitTestObject(*disc));
  disc->x = 150;
  under->scaleX = 1.6;
  EXPECT_TRUE(under->hitTestObject(*disc));
  // The hit area is 40 wide and the scale is 2.
  EXPECT_NEAR(scene->child("area")->hitBounds().w, 80, 1e-9);
}

TEST_F(PointerTest, HandCursorShowsOverArmedElements) {
  Element* under = scene->child("under");
  EXPECT_FALSE(f.stage->handCursorAt({25, 50}));
  // Arming adds the handler and turns the hand cursor on, but leaves the element out of tab order.
  under->arm(PointerKind::Tap, "t", [](const PointerEvent&) {});
  EXPECT_TRUE(f.stage->handCursorAt({25, 50}));
  EXPECT_FALSE(under->tabEnabled);
  f.stage->setInputEnabled(false);
  EXPECT_FALSE(f.stage->handCursorAt({25, 50}));
}

}  // namespace
}  // namespace mg
