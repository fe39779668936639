// On a GPU renderer the compositor keeps the layers that stay the same as one picture and draws
// the rest over it: every frame must still show what a frame drawn whole shows, and the kept
// picture must go when what it holds changes or when what is drawn over it reaches under it. Needs
// an accelerated renderer with render targets: run as gl/KeptLayers on Mesa's software OpenGL.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/render/compositor.h"
#include "tests/render/compare.h"
#include "tests/runtime/fixture.h"

namespace mg::render {
namespace {

// A sky, a half-clear hill, a flake that falls and a sign over it.
constexpr const char* kSnowyHill = R"({ "classes": {
  "Root": { "children": [ { "name": "sky", "class": "Sky", "x": 0, "y": 0 },
                          { "name": "hill", "class": "Hill", "x": 0, "y": 240, "alpha": 0.6 },
                          { "name": "flake", "class": "Flake", "x": 300, "y": 20 },
                          { "name": "sign", "class": "Sign", "x": 280, "y": 200 } ] },
  "Sky": { "states": 2, "art": [
    { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#203a5c", "states": 1 },
    { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#5c3a20", "states": 2 } ] },
  "Hill": { "art": [ { "shape": "ellipse", "x": 400, "y": 240, "w": 900, "h": 300,
                       "fill": "#e0e8f0" } ] },
  "Flake": { "art": [ { "shape": "ellipse", "x": 0, "y": 0, "w": 12, "h": 12, "fill": "#ffffff" } ] },
  "Sign": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 120, "h": 40, "fill": "#8a5a2a" } ] }
} })";

struct KeptLayers : ::testing::Test, mg::testing::StageFixture {
  SDL_Window* window = nullptr;
  SDL_Renderer* gpu = nullptr;

  void SetUp() override {
    openGpu();
    load(kSnowyHill);
    root("Root");
  }
  void openGpu() {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("kept", 0, 0, 800, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    gpu = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info{};
    ASSERT_TRUE(gpu && SDL_GetRendererInfo(gpu, &info) == 0 &&
                (info.flags & SDL_RENDERER_TARGETTEXTURE))
        << "no GPU renderer with render targets: " << SDL_GetError();
  }
  void TearDown() override {
    if (gpu) SDL_DestroyRenderer(gpu);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  Canvas shown(int w, int h) {
    Canvas out(w, h);
    SDL_RenderFlush(gpu);
    SDL_Rect corner{0, 0, w, h};  // a frame smaller than the window fills its corner
    SDL_RenderReadPixels(gpu, &corner, SDL_PIXELFORMAT_ARGB8888, out.surface()->pixels,
                         out.surface()->pitch);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.row(y)[x] |= 0xFF000000u;
    return out;
  }
  // The frame as a compositor with nothing kept draws it, on the same renderer.
  Canvas whole(int w, int h) {
    Compositor fresh(gpu);
    fresh.prepare(*stage, w, h);
    fresh.draw();
    EXPECT_EQ(fresh.quadsKept(), 0u);
    return shown(w, h);
  }
};

TEST_F(KeptLayers, EveryFrameShowsWhatAWholeFrameShows) {
  Compositor c(gpu);
  Element* flake = stage->root()->child("flake");
  Element* sky = stage->root()->child("sky");
  struct Step {
    const char* what;
    std::function<void()> change;
    int w, h;
    bool kept;    // the sky and hill come from the kept picture, and no more
    bool settle;  // a new kept picture may be made in this frame
  };
  auto fall = [&] { flake->y += 7; };
  const Step steps[] = {
      {"first frame", [] {}, 800, 480, false, true},
      {"snow falls", fall, 800, 480, false, true},
      {"snow falls on", fall, 800, 480, false, true},
      {"the sky and hill have held", fall, 800, 480, true, true},
      {"kept while snow falls", fall, 800, 480, true, true},
      {"the sign moves over the flake", [&] { stage->root()->child("sign")->x = 290; }, 800, 480,
       true, true},
      // The flake holds still: no picture is made of it, which the next fall would throw away.
      {"the flake holds still", [] {}, 800, 480, true, true},
      {"the flake holds still on", [] {}, 800, 480, true, true},
      {"the flake holds still a third frame", [] {}, 800, 480, true, true},
      {"and falls again", fall, 800, 480, true, true},
      {"the sky changes under the snow", [&] { sky->gotoAndStop(2); }, 800, 480, false, true},
      {"snow on the new sky", fall, 800, 480, false, true},
      {"snow on the new sky again", fall, 800, 480, false, true},
      // While a cross-fade draws over them, the frames make no picture; one made is used.
      {"the new sky has held under a cross-fade", fall, 800, 480, false, false},
      {"the cross-fade goes on", fall, 800, 480, false, false},
      {"the new sky has held", fall, 800, 480, true, true},
      {"kept under the next cross-fade", fall, 800, 480, true, false},
      {"a smaller output", fall, 640, 384, false, true},
  };
  for (const Step& s : steps) {
    s.change();
    c.prepare(*stage, s.w, s.h);
    c.draw(s.settle);
    Canvas frame = shown(s.w, s.h);
    EXPECT_EQ(c.quadsKept(), s.kept ? 2u : 0u) << s.what;
    testing::Difference d = testing::compare(frame, whole(s.w, s.h));
    EXPECT_LT(d.mean, 0.05) << s.what;
    EXPECT_EQ(d.over16, 0) << s.what;
  }
}

TEST_F(KeptLayers, ALostRendererDropsTheKeptPicture) {
  Compositor c(gpu);
  Element* flake = stage->root()->child("flake");
  for (int i = 0; i < 4; ++i) {
    flake->y += 5;
    c.prepare(*stage, 800, 480);
    c.draw();
  }
  ASSERT_GT(c.quadsKept(), 0u);
  c.dropTextures();
  flake->y += 5;
  EXPECT_TRUE(c.prepare(*stage, 800, 480));
  c.draw();
  EXPECT_EQ(c.quadsKept(), 0u);
  testing::Difference d = testing::compare(shown(800, 480), whole(800, 480));
  EXPECT_LT(d.mean, 0.05);
}

// A wall, a clock's plate under its digits, a stud left of them that a longer time reaches, a
// bar far from them, and a tag laid over the digits.
constexpr const char* kClockRoom = R"({ "classes": {
  "Root": { "children": [ { "name": "wall", "class": "Wall", "x": 0, "y": 0 },
                          { "name": "clock", "class": "Clock", "x": 612, "y": 22 },
                          { "name": "stud", "class": "Stud", "x": 535, "y": 24 },
                          { "name": "bar", "class": "Bar", "x": 0, "y": 0 },
                          { "name": "tag", "class": "Tag", "x": 572, "y": 30 } ] },
  "Wall": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#402818" } ] },
  "Clock": { "art": [
    { "shape": "rect", "x": -130, "y": -7, "w": 137, "h": 36, "fill": "#1c120a" },
    { "shape": "text", "x": -6, "y": 0, "dynamic": true, "size": 22, "bold": true,
      "align": "right", "fill": "#ffd27a" } ] },
  "Stud": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 12, "h": 16, "fill": "#c89a48" } ] },
  "Bar": { "states": 2, "art": [
    { "shape": "rect", "x": 0, "y": 0, "w": 100, "h": 480, "fill": "#2a1c10", "states": 1 },
    { "shape": "rect", "x": 0, "y": 0, "w": 100, "h": 480, "fill": "#604020", "states": 2 } ] },
  "Tag": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 30, "h": 10, "fill": "#ffffff80" } ] }
} })";

struct KeptAroundAClock : KeptLayers {
  void SetUp() override {
    openGpu();
    load(kClockRoom);
    root("Root");
  }
};

// A clock's digits are drawn over the kept picture every frame; the still quads above them that
// they do not reach (the bar) are kept with the wall, those they reach (the tag) drawn over it.
TEST_F(KeptAroundAClock, StillQuadsAboveChangingDigitsAreKeptWhereTheDigitsDoNotReach) {
  Compositor c(gpu);
  Element* clock = stage->root()->child("clock");
  Element* bar = stage->root()->child("bar");
  auto show = [&](const char* time) { return [clock, time] { clock->text = time; }; };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::size_t kept;
  };
  const Step steps[] = {
      {"first frame", show("0:00"), 0},
      {"a tick", show("0:01"), 0},
      {"another tick", show("0:02"), 0},
      {"the wall, the plate, the stud and the bar have held", show("0:03"), 4},
      {"kept while the seconds turn", show("0:04"), 4},
      {"and the tens", show("0:10"), 4},
      // Longer, the time reaches under the stud drawn above it: the picture no longer fits.
      {"a longer time reaches the stud", show("100:00"), 0},
      {"the stud is drawn over", show("100:01"), 0},
      {"the wall, the plate and the bar have held", show("100:02"), 3},
      {"the tag moves off the digits, drawn over as before",
       [&] { stage->root()->child("tag")->x = 300; }, 3},
      {"the bar turns: its picture is wrong now", [&] { bar->gotoAndStop(2); }, 0},
      {"a tick after", show("100:03"), 0},
      {"and another", show("100:04"), 0},
      {"the turned bar is kept, and the tag clear of the digits", show("100:05"), 4},
  };
  for (const Step& s : steps) {
    s.change();
    c.prepare(*stage, 800, 480);
    c.draw();
    Canvas frame = shown(800, 480);
    EXPECT_EQ(c.quadsKept(), s.kept) << s.what;
    testing::Difference d = testing::compare(frame, whole(800, 480));
    EXPECT_LT(d.mean, 0.05) << s.what;
    EXPECT_EQ(d.over16, 0) << s.what;
  }
}

}  // namespace
}  // namespace mg::render
