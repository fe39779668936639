// Looks of elements that their parent's keys scale or move (the start-up splash's glow, flame and
// rising name): painted once at their largest and drawn smaller while they grow, and painted
// ahead at every quarter pixel a keyed motion lands on, so the frames that play them paint
// nothing; the picture stays the painter's.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/render/compositor.h"
#include "tests/render/compare.h"
#include "tests/runtime/fixture.h"

namespace mg::render {
namespace {

using testing::compare;
using testing::Difference;

// A wall that stays, a dot that grows from a fifth of its size, a bar that widens from a fiftieth
// of its width, and a name that rises, all keyed over the scene's 30 states.
constexpr const char* kScene = R"({ "classes": {
  "Root": { "children": [ { "name": "scene", "class": "Scene" } ] },
  "Scene": { "states": 30, "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "hitOnly": true } ],
    "children": [
      { "name": "wall", "class": "Wall" },
      { "name": "dot", "class": "Dot", "x": 400, "y": 240,
        "keys": [ { "state": 1, "scale": 0.2 }, { "state": 30, "scale": 1 } ] },
      { "name": "bar", "class": "Bar", "x": 100, "y": 400,
        "keys": [ { "state": 1, "scaleX": 0.02 }, { "state": 30, "scaleX": 1 } ] },
      { "name": "name", "class": "Name", "x": 400, "y": 140,
        "keys": [ { "state": 1, "y": 140 }, { "state": 30, "y": 110 } ] } ] },
  "Wall": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#203040" } ] },
  "Dot": { "art": [
    { "shape": "ellipse", "x": 0, "y": 0, "w": 240, "h": 160, "fill": "#f0c060" },
    { "shape": "ellipse", "x": 0, "y": 0, "w": 80, "h": 60, "fill": "#ffffff" } ] },
  "Bar": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 240, "h": 12, "fill": "#e0a040" } ] },
  "Name": { "art": [ { "shape": "text", "x": 0, "y": 0, "text": "MORROWGATE", "size": 40, "bold": true,
    "align": "center", "fill": "#ffd27a" } ] }
} })";

struct KeyedLooksTest : ::testing::Test, mg::testing::StageFixture {
  static constexpr int w = 1280, h = 768;
  SDL_Surface* screen = nullptr;
  SDL_Renderer* target = nullptr;
  void SetUp() override {
    load(kScene);
    root("Root");
    screen = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(screen, nullptr);
    target = SDL_CreateSoftwareRenderer(screen);
    ASSERT_NE(target, nullptr);
  }
  void TearDown() override {
    if (target) SDL_DestroyRenderer(target);
    if (screen) SDL_FreeSurface(screen);
  }
  Element& scene() { return *stage->root()->child("scene"); }
  // Frames of every state of the scene from `from` to `to`; the looks they painted.
  std::uint64_t play(Compositor& c, int from, int to) {
    const std::uint64_t before = c.looksPainted();
    for (int s = from; from <= to ? s <= to : s >= to; s += from <= to ? 1 : -1) {
      scene().gotoAndStop(s);
      c.prepare(*stage, w, h);
      c.draw();
    }
    return c.looksPainted() - before;
  }
};

TEST_F(KeyedLooksTest, WhatKeysScaleIsPaintedOnceAndDrawnAsThePainterDrawsIt) {
  Compositor c(target);
  // The first frame paints the wall, the dot and the bar at their largest, and the name.
  EXPECT_EQ(play(c, 1, 1), 4u);
  // Growing, at rest at the largest, shrinking back: nothing painted but the name's new quarter
  // pixels as it rises (four at most, and once each).
  EXPECT_LE(play(c, 2, 30), 3u);
  EXPECT_EQ(play(c, 30, 1), 0u);

  // Part way and at its largest the frame is the painter's, within the tolerance every composed
  // screen keeps (edges a pixel apart where a smaller copy is sampled).
  Renderer painter;
  for (int s : {8, 17, 30}) {
    scene().gotoAndStop(s);
    Canvas whole(w, h);
    painter.renderStage(*stage, whole);
    Difference d = compare(whole, composeOffscreen(*stage, w, h));
    EXPECT_LT(d.mean, 1.5) << "state " << s;
    EXPECT_LT(d.over16, 0.01) << "state " << s;
  }
}

TEST_F(KeyedLooksTest, PaintedAheadFromACopyAtItsLastStateTheFramesPlayingItPaintNothing) {
  Compositor c(target);
  play(c, 1, 1);
  // A copy of the scene from the same library held at its last state, as the start-up screen
  // paints its splash ahead.
  Stage copy(library, registry, clock, services, 800, 480);
  copy.setRoot(copy.create("Root", "Root"));
  copy.root()->child("scene")->gotoAndStop(30);
  double budget = 1e12;
  EXPECT_TRUE(c.paintAhead(copy, w, h, budget));
  EXPECT_EQ(play(c, 2, 30), 0u) << "every quarter pixel of the rising name was painted ahead";
}

}  // namespace
}  // namespace mg::render
