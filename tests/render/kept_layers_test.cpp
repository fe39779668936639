// On a GPU renderer the compositor keeps the lowest layers that stay the same as one picture
// and draws the rest over it: every frame must still show what a frame drawn whole shows, and
// the kept picture must go when what it holds changes. Needs an accelerated renderer with render
// targets: run as gl/KeptLayers on Mesa's software OpenGL.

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
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("kept", 0, 0, 800, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    gpu = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info{};
    ASSERT_TRUE(gpu && SDL_GetRendererInfo(gpu, &info) == 0 &&
                (info.flags & SDL_RENDERER_TARGETTEXTURE))
        << "no GPU renderer with render targets: " << SDL_GetError();
    load(kSnowyHill);
    root("Root");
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

}  // namespace
}  // namespace mg::render
