// The desktop window on SDL's dummy video driver: pointer mapping under a stretched window,
// one pointer from mouse and touch, lifecycle notifications, and painting only on change.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/window.h"
#include "tests/runtime/fixture.h"

namespace mg::sdl {
namespace {

TEST(WindowToDesign, StretchesTheDesignAreaToFillTheWindow) {
  struct Case {
    double wx, wy;
    int ww, wh;
    Point want;
  };
  const Case cases[] = {
      {0, 0, 1280, 768, {0, 0}},         {1280, 768, 1280, 768, {800, 480}},
      {640, 384, 1280, 768, {400, 240}}, {624, 320, 1280, 768, {390, 200}},
      {800, 240, 1600, 480, {400, 240}},  // wide window: only x stretches
      {100, 480, 400, 960, {200, 240}},   // tall window: y stretches, x shrinks
      {64, 180, 1280, 768, {40, 112.5}}, {10, 10, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    Point p = windowToDesign(c.wx, c.wy, c.ww, c.wh, 800, 480);
    EXPECT_DOUBLE_EQ(p.x, c.want.x) << c.wx << "," << c.wy << " in " << c.ww << "x" << c.wh;
    EXPECT_DOUBLE_EQ(p.y, c.want.y) << c.wx << "," << c.wy << " in " << c.ww << "x" << c.wh;
  }
}

// Two buttons, left and right half of the design area; taps are counted per button.
struct WindowTest : ::testing::Test, mg::testing::StageFixture {
  SdlLifecycle lifecycle;
  std::unique_ptr<GameWindow> window;
  int leftTaps = 0, rightTaps = 0, activations = 0, deactivations = 0;
  std::vector<std::string> events;

  void SetUp() override {
    load(R"({ "classes": {
      "Root": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#102030" } ],
                "children": [ { "name": "left", "class": "Half" },
                              { "name": "right", "class": "Half", "x": 400 } ] },
      "Half": { "art": [ { "shape": "rect", "x": 10, "y": 10, "w": 380, "h": 460, "fill": "#808080" } ] }
    } })");
    root("Root");
    stage->root()->child("left")->arm(PointerKind::Tap, "t",
                                      [this](const PointerEvent&) { ++leftTaps; });
    stage->root()->child("right")->on(PointerKind::Tap, "t",
                                      [this](const PointerEvent&) { ++rightTaps; });
    lifecycle.onActivate([this] { events.push_back("activate"); });
    lifecycle.onDeactivate([this] { events.push_back("deactivate"); });
    lifecycle.onKey([this](Key k) { events.push_back(k == Key::Back ? "back" : "key"); });
    window = std::make_unique<GameWindow>(*stage, clock, lifecycle, log);
    std::string error;
    ASSERT_TRUE(window->open(error)) << error;
  }

  void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.which = which;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = x;
    ev.button.y = y;
    window->handle(ev);
  }
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    window->handle(ev);
  }
  void windowEvent(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    window->handle(ev);
  }
};

TEST_F(WindowTest, MouseClicksLandInDesignUnits) {
  // Window pixels 1280 x 768: x = 960 is design x = 600, on the right half.
  mouse(SDL_MOUSEBUTTONDOWN, 960, 400);
  mouse(SDL_MOUSEBUTTONUP, 960, 400);
  EXPECT_EQ(rightTaps, 1);
  EXPECT_EQ(leftTaps, 0);
  EXPECT_DOUBLE_EQ(stage->pointer().x, 600);
  EXPECT_DOUBLE_EQ(stage->pointer().y, 250);
}

TEST_F(WindowTest, ATouchAndItsMouseCopyCountOnce) {
  finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
  mouse(SDL_MOUSEBUTTONDOWN, 320, 384, SDL_TOUCH_MOUSEID);
  mouse(SDL_MOUSEBUTTONUP, 320, 384, SDL_TOUCH_MOUSEID);
  finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
  EXPECT_EQ(leftTaps, 1);
  // The browser may send the copy without the touch mark; while a finger is down it is
  // still ignored.
  finger(SDL_FINGERDOWN, 8, 0.25f, 0.5f);
  mouse(SDL_MOUSEBUTTONDOWN, 320, 384);
  mouse(SDL_MOUSEBUTTONUP, 320, 384);
  finger(SDL_FINGERUP, 8, 0.25f, 0.5f);
  EXPECT_EQ(leftTaps, 2);
  EXPECT_EQ(rightTaps, 0);
}

TEST_F(WindowTest, ASecondFingerIsIgnored) {
  finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f);
  finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f);
  finger(SDL_FINGERMOTION, 2, 0.8f, 0.5f);
  finger(SDL_FINGERUP, 2, 0.75f, 0.5f);
  EXPECT_TRUE(stage->pointerIsDown());
  EXPECT_DOUBLE_EQ(stage->pointer().x, 200);
  finger(SDL_FINGERUP, 1, 0.25f, 0.5f);
  EXPECT_EQ(leftTaps, 1);
  EXPECT_EQ(rightTaps, 0);
  // With the first finger gone, the next one leads.
  finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f);
  finger(SDL_FINGERUP, 2, 0.75f, 0.5f);
  EXPECT_EQ(rightTaps, 1);
}

TEST_F(WindowTest, HandCursorOverArmedElements) {
  window->frame();
  mouse(SDL_MOUSEMOTION, 320, 384);
  window->frame();
  EXPECT_TRUE(window->handCursor());
  mouse(SDL_MOUSEMOTION, 960, 384);  // the right half listens but did not ask for the hand
  window->frame();
  EXPECT_FALSE(window->handCursor());
}

TEST_F(WindowTest, LifecycleFromWindowEvents) {
  window->frame();  // the game comes to the front
  EXPECT_EQ(events, std::vector<std::string>{"activate"});
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(events, (std::vector<std::string>{"activate", "deactivate", "activate"}));
  EXPECT_TRUE(window->frame());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  window->handle(quit);
  EXPECT_EQ(events.back(), "deactivate");  // heard before the game ends, so it can save
  EXPECT_TRUE(lifecycle.quitRequested());
  EXPECT_FALSE(window->frame());
}

TEST_F(WindowTest, BackKeyIsReportedAndLeavesTheGame) {
  window->frame();
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.keysym.sym = SDLK_a;
  window->handle(ev);
  EXPECT_EQ(events.back(), "key");
  EXPECT_FALSE(lifecycle.quitRequested());
  ev.key.keysym.sym = SDLK_ESCAPE;
  window->handle(ev);
  EXPECT_EQ(events, (std::vector<std::string>{"activate", "key", "back", "deactivate"}));
  EXPECT_TRUE(lifecycle.quitRequested());
}

TEST_F(WindowTest, AnIdleWaitStillCountsInGameTime) {
  window->frame();
  double before = clock.nowMs();
  // The loop sleeps up to a second at a time while nothing moves; all of it is game time.
  SDL_Delay(1200);
  window->frame();
  EXPECT_GE(clock.nowMs() - before, 1200);
}

TEST_F(WindowTest, PaintsOnChangeAndWaitsWhenIdle) {
  window->frame();
  ASSERT_EQ(window->framesDrawn(), 1u);
  const render::Canvas* pic = window->picture();
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->color(2, 2), (Color{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(pic->color(pic->width() / 4, pic->height() / 2), (Color{0x80, 0x80, 0x80, 255}));

  // Nothing moves and nothing is due: no new picture, and the loop may sleep a while.
  window->frame();
  EXPECT_EQ(window->framesDrawn(), 1u);
  EXPECT_EQ(window->waitMs(), 1000);

  clock.after(500, [] {});
  int wait = window->waitMs();
  EXPECT_GT(wait, 400);
  EXPECT_LE(wait, 500);

  // Something playing: the next display tick is never more than a sixtieth away.
  stage->onTick("spin", [] {});
  EXPECT_LE(window->waitMs(), 17);
  window->frame();
  EXPECT_EQ(window->framesDrawn(), 2u);
  stage->offTick("spin");

  mouse(SDL_MOUSEMOTION, 10, 10);
  EXPECT_EQ(window->waitMs(), 0);
  window->frame();
  EXPECT_EQ(window->framesDrawn(), 3u);
}

}  // namespace
}  // namespace mg::sdl
