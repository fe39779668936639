// The desktop window on SDL's dummy video driver: pointer mapping through the fitted design
// area, one pointer from mouse and touch, lifecycle notifications, drawing only on change, and
// the presentation's ripple and cross-fade.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "app/ahead.h"
#include "game/shell/ads.h"
#include "platform/sdl/window.h"
#include "tests/render/compare.h"
#include "tests/runtime/fixture.h"
#include "tools/console/console.h"

namespace mg::sdl {
namespace {

TEST(WindowToDesign, FitsTheDesignAreaUniformlyAndCentresIt) {
  struct Case {
    double wx, wy;
    int ww, wh;
    Point want;
  };
  const Case cases[] = {
      {0, 0, 1280, 768, {0, 0}},
      {1280, 768, 1280, 768, {800, 480}},
      {640, 384, 1280, 768, {400, 240}},
      {624, 320, 1280, 768, {390, 200}},
      {400, 0, 1600, 480, {0, 0}},  // wide window: margins left and right
      {1200, 480, 1600, 480, {800, 480}},
      {0, 360, 400, 960, {0, 0}},  // tall window: margins above and below
      {200, 480, 400, 960, {400, 240}},
      {0, 0, 400, 960, {0, -720}},         // in the top margin, outside the area
      {206, 457.5, 412, 915, {400, 240}},  // a phone held upright
      {457.5, 206, 915, 412, {400, 240}},  // and sideways
      {10, 10, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    Point p = windowToDesign(c.wx, c.wy, c.ww, c.wh, 800, 480);
    EXPECT_NEAR(p.x, c.want.x, 0.6) << c.wx << "," << c.wy << " in " << c.ww << "x" << c.wh;
    EXPECT_NEAR(p.y, c.want.y, 0.6) << c.wx << "," << c.wy << " in " << c.ww << "x" << c.wh;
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

// A finger has no cursor: over the same armed half, touches alone never ask for the hand (nor
// hit-test the stage for it) until a mouse is used.
TEST_F(WindowTest, OnlyAMouseHasAHandCursor) {
  finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f);
  window->frame();
  finger(SDL_FINGERUP, 1, 0.25f, 0.5f);
  window->frame();
  EXPECT_EQ(leftTaps, 1);
  EXPECT_FALSE(window->handCursor());
  mouse(SDL_MOUSEMOTION, 320, 384);
  window->frame();
  EXPECT_TRUE(window->handCursor());
}

// What lies under a pointer that stays still can change from the game's side: the cursor
// follows in the frame that runs the change.
TEST_F(WindowTest, HandCursorFollowsTheStageUnderAStillPointer) {
  mouse(SDL_MOUSEMOTION, 320, 384);  // over the armed left half
  window->frame();
  ASSERT_TRUE(window->handCursor());
  Element& left = *stage->root()->child("left");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool hand;
  };
  const Case cases[] = {
      {"input locked", [&] { stage->setInputEnabled(false); }, false},
      {"input back", [&] { stage->setInputEnabled(true); }, true},
      {"hidden", [&] { left.visible = false; }, false},
      {"shown", [&] { left.visible = true; }, true},
      {"moved away", [&] { left.x = 200; }, false},
  };
  for (const Case& k : cases) {
    clock.after(1, k.change);
    SDL_Delay(2);
    window->frame();
    EXPECT_EQ(window->handCursor(), k.hand) << k.what;
    window->frame();  // an idle frame after it keeps it
    EXPECT_EQ(window->handCursor(), k.hand) << k.what;
  }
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

// A page whose pictures are still on their way holds the game: its clock stops on the very
// tick it must wait at, stands still however long the wait, and goes on from there when let go
// (the time spent waiting is never replayed as game time).
TEST_F(WindowTest, AHeldGameStandsOnTheTickItWaitsAtAndGoesOnWhenLetGo) {
  window->frame();
  const std::uint64_t waitAt = clock.tickCount() + 3;
  bool waiting = true;
  window->hold = [&] { return waiting && clock.tickCount() >= waitAt; };
  SDL_Delay(300);  // some 18 ticks
  window->frame();
  EXPECT_EQ(clock.tickCount(), waitAt);
  const std::int64_t stood = clock.nowUs();
  EXPECT_LT(stood, clock.nextTickUs());
  SDL_Delay(600);
  window->frame();
  EXPECT_EQ(clock.nowUs(), stood);
  waiting = false;
  SDL_Delay(10);
  window->frame();
  EXPECT_GT(clock.nowUs(), stood);
  EXPECT_LT(clock.nowUs() - stood, 600'000);
}

TEST_F(WindowTest, DrawsOnlyWhenThePictureChangesAndWaitsWhenIdle) {
  window->frame();
  ASSERT_EQ(window->framesDrawn(), 1u);
  render::Canvas pic = window->capture();
  EXPECT_EQ(pic.color(2, 2), (Color{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(pic.color(pic.width() / 4, pic.height() / 2), (Color{0x80, 0x80, 0x80, 255}));

  // Nothing moves and nothing is due: no new picture, and the loop may sleep a while.
  window->frame();
  EXPECT_EQ(window->framesDrawn(), 1u);
  EXPECT_EQ(window->waitMs(), 1000);

  clock.after(500, [] {});
  int wait = window->waitMs();
  EXPECT_GT(wait, 400);
  EXPECT_LE(wait, 500);

  // Something playing: the next display tick is never more than a sixtieth away, but a tick
  // that leaves the picture as it was draws nothing.
  stage->onTick("spin", [] {});
  EXPECT_LE(window->waitMs(), 17);
  window->frame();
  EXPECT_EQ(window->framesDrawn(), 1u);
  stage->root()->child("right")->x = 405;
  window->frame();
  EXPECT_EQ(window->framesDrawn(), 2u);
  stage->offTick("spin");

  // A hover changes nothing on screen.
  mouse(SDL_MOUSEMOTION, 10, 10);
  EXPECT_EQ(window->waitMs(), 0);
  window->frame();
  EXPECT_EQ(window->framesDrawn(), 2u);

  // A window shown again needs its picture, equal or not.
  windowEvent(SDL_WINDOWEVENT_EXPOSED);
  window->frame();
  EXPECT_EQ(window->framesDrawn(), 3u);
}

TEST_F(WindowTest, ALostRendererRepaintsEveryPicture) {
  window->frame();
  ASSERT_NE(window->compositor(), nullptr);
  std::uint64_t painted = window->compositor()->looksPainted();
  ASSERT_GT(painted, 0u);
  struct Case {
    Uint32 event;
    std::uint64_t paintedAfter;  // what the compositor has painted once the frame is back
  };
  // Lost targets keep the compositor and paint its looks again; a lost device brings a new
  // renderer and compositor, which paint everything afresh.
  const Case cases[] = {{SDL_RENDER_TARGETS_RESET, 2 * painted},
                        {SDL_RENDER_DEVICE_RESET, painted}};
  std::uint64_t drawn = window->framesDrawn();
  for (const Case& k : cases) {
    SDL_Event reset{};
    reset.type = k.event;
    window->handle(reset);
    window->frame();
    EXPECT_EQ(window->framesDrawn(), ++drawn) << k.event;
    ASSERT_NE(window->compositor(), nullptr);
    EXPECT_EQ(window->compositor()->looksPainted(), k.paintedAfter) << k.event;
    EXPECT_EQ(window->capture().color(2, 2), (Color{0x10, 0x20, 0x30, 255})) << k.event;
  }
}

// A wide window: the design area 1280 x 480 fits at 1.0, with 240-pixel margins either side.
TEST_F(WindowTest, TheFrameRoundTheDesignAreaTakesNoTaps) {
  window.reset();
  WindowOptions wide;
  wide.width = 1280;
  wide.height = 480;
  window = std::make_unique<GameWindow>(*stage, clock, lifecycle, log, wide);
  std::string error;
  ASSERT_TRUE(window->open(error)) << error;
  window->frame();
  struct Case {
    int x, y;
    int left, right;
  };
  const Case cases[] = {
      {250, 240, 1, 0},   // just inside the left edge of the area
      {1030, 240, 0, 1},  // just inside the right edge
      {100, 240, 0, 0},   // the left margin
      {1200, 240, 0, 0},  // the right margin, where x = 1000 is parked out of sight
  };
  for (const Case& k : cases) {
    leftTaps = rightTaps = 0;
    mouse(SDL_MOUSEBUTTONDOWN, k.x, k.y);
    mouse(SDL_MOUSEBUTTONUP, k.x, k.y);
    EXPECT_EQ(leftTaps, k.left) << k.x;
    EXPECT_EQ(rightTaps, k.right) << k.x;
  }
  render::Canvas pic = window->capture();
  EXPECT_EQ(pic.color(300, 100), (Color{0x80, 0x80, 0x80, 255}));
  Color margin = pic.color(100, 240);
  EXPECT_LT(margin.r + margin.g + margin.b, 3 * 0x30);  // a dark frame, not the stretched room
  EXPECT_NE(margin, (Color{0x10, 0x20, 0x30, 255}));
}

// The presentation runs on the game's clock; frame() also adds the real time it took, so the
// pictures are read with capture(), which moves no clock.
TEST_F(WindowTest, ATouchRipplesWithoutTouchingTheGame) {
  window->frame();
  auto lightAroundTheFinger = [this] {
    render::Canvas shown = window->capture();
    int light = 0;
    for (int x = 320 - 40; x < 320 + 40; ++x)
      for (int y = 384 - 40; y < 384 + 40; ++y)
        if (shown.color(x, y).r > 0xa0) ++light;
    return light;
  };
  EXPECT_EQ(lightAroundTheFinger(), 0);
  mouse(SDL_MOUSEBUTTONDOWN, 320, 384);
  EXPECT_TRUE(window->presenting());
  EXPECT_LE(window->waitMs(), 17);  // frames keep coming while it plays
  EXPECT_GT(lightAroundTheFinger(), 20);
  mouse(SDL_MOUSEBUTTONUP, 320, 384);
  EXPECT_EQ(leftTaps, 1);
  clock.advanceUs((kRippleMs - 50) * 1000);
  EXPECT_TRUE(window->presenting());
  clock.advanceUs(100'000);
  window->frame();  // the frame that finds it over takes it away
  EXPECT_FALSE(window->presenting());
  EXPECT_EQ(lightAroundTheFinger(), 0);
  std::uint64_t settled = window->framesDrawn();
  window->frame();
  EXPECT_EQ(window->framesDrawn(), settled);
}

TEST_F(WindowTest, AViewChangeCrossFadesOverThePreviousPicture) {
  std::string view = "hall";
  window->viewKey = [&view] { return view; };
  window->frame();
  ASSERT_FALSE(window->presenting());
  // The game changes the view at once (here from a timer); only the picture eases into it.
  clock.after(1, [&] {
    view = "study";
    stage->root()->child("left")->visible = false;
  });
  SDL_Delay(2);
  window->frame();
  EXPECT_TRUE(window->presenting());
  EXPECT_FALSE(stage->root()->child("left")->visible);
  clock.advanceUs(kFadeMs * 1000 / 2);
  Color mid = window->capture().color(320, 240);
  EXPECT_GT(mid.r, 0x10);  // the grey half is still fading out
  EXPECT_LT(mid.r, 0x80);
  // Taps reach the game during the fade: it holds no input lock.
  mouse(SDL_MOUSEBUTTONDOWN, 960, 384);
  mouse(SDL_MOUSEBUTTONUP, 960, 384);
  EXPECT_EQ(rightTaps, 1);
  clock.advanceUs(std::max(kFadeMs, kRippleMs) * 1000);
  window->frame();
  EXPECT_FALSE(window->presenting());
  EXPECT_EQ(window->capture().color(320, 240), (Color{0x10, 0x20, 0x30, 255}));
}

}  // namespace
}  // namespace mg::sdl

namespace mg::sdl {
namespace {

// The game itself in a window: its screens against the headless screenshot of the same moment
// (on GL when SDL_RENDER_DRIVER asks for it), and an idle room left alone.
struct GameInWindow : ::testing::Test {
  Library library;
  std::unique_ptr<console::Session> session;
  std::unique_ptr<console::Console> console;
  SdlLifecycle lifecycle;
  headless::StreamLog log{nullptr};
  std::unique_ptr<GameWindow> window;

  void SetUp() override {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
    session = std::make_unique<console::Session>(console::SessionOptions{}, library);
    session->start();
    console = std::make_unique<console::Console>(*session);
    window = std::make_unique<GameWindow>(session->stage(), session->clock(), lifecycle, log);
    std::string error;
    ASSERT_TRUE(window->open(error)) << error;
    if (const char* wanted = std::getenv("SDL_RENDER_DRIVER")) {
      ASSERT_EQ(window->rendererName(), wanted);
    }
    ::testing::Test::RecordProperty("renderer", window->rendererName());
  }
  void play(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    ASSERT_EQ(console->run(in, out, err), console::Outcome::Ok) << err.str();
  }
};

constexpr const char* kToTheHall = "wait 8300\ntap Ads.play_btn\nwait 100\ntap Ads.next_btn\n";

TEST_F(GameInWindow, ShowsWhatTheHeadlessScreenshotShows) {
  for (const char* script :
       {"wait 8300\n", "tap Ads.play_btn\nwait 100\ntap Ads.next_btn\nwait 1500\n",
        "tap Ads.hall.hotspots.holder.dor.m2\nwait 1000\n"}) {
    play(script);
    render::Canvas shown = window->capture();
    render::Canvas headless =
        render::composeOffscreen(session->stage(), shown.width(), shown.height());
    render::testing::Difference d = render::testing::compare(shown, headless);
    EXPECT_LT(d.mean, 1.0) << window->rendererName() << " after " << script;
    EXPECT_LT(d.over16, 0.005) << window->rendererName() << " after " << script;
  }
}

TEST_F(GameInWindow, AnIdleRoomDrawsOnlyWhenItsClockTicks) {
  play(kToTheHall);
  play("wait 3000\n");  // the room has settled: banner shown, arrows in place
  window->frame();
  std::uint64_t before = window->framesDrawn();
  double start = session->clock().nowMs();
  // Three seconds of the loop on the game's own clock, as the window's run() would pass them.
  while (session->clock().nowMs() - start < 3000) {
    SDL_Delay(static_cast<Uint32>(std::max(1, std::min(window->waitMs(), 50))));
    window->frame();
  }
  std::uint64_t drawn = window->framesDrawn() - before;
  ::testing::Test::RecordProperty("frames in 3 s", static_cast<int>(drawn));
  EXPECT_GE(drawn, 2u);  // the play clock's seconds do show
  EXPECT_LE(drawn, 6u);  // its two one-second timers, and nothing in between
}

// Left alone in the hall, the window paints the rooms the arrows lead to in its idle frames,
// drawing nothing more than the clock's ticks; the room its arrow opens then shows with nothing
// left to paint (its walls, furniture and the hotspots placed on entry were ready).
TEST_F(GameInWindow, AnIdleRoomPaintsTheNextRoomsAheadAndStillDrawsOnlyOnTicks) {
  play(kToTheHall);
  play("wait 3000\n");
  window->frame();
  app::RoomsAhead rooms;
  window->ahead = [&] { return rooms.from(session->game()); };
  const render::Compositor& c = *window->compositor();
  const double screen = 1280.0 * 768;
  const double paintedBefore = c.pixelsPainted();
  std::uint64_t before = window->framesDrawn();
  double start = session->clock().nowMs();
  while (!window->aheadDone() && session->clock().nowMs() - start < 20000) {
    SDL_Delay(static_cast<Uint32>(std::max(1, std::min(window->waitMs(), 50))));
    window->frame();
  }
  EXPECT_TRUE(window->aheadDone());
  // The clock's two one-second timers a second, and nothing in between.
  const double seconds = (session->clock().nowMs() - start) / 1000;
  EXPECT_LE(double(window->framesDrawn() - before), 2 * std::ceil(seconds) + 2);
  EXPECT_GE(c.pixelsPainted() - paintedBefore, 2 * screen);  // at least two rooms' walls

  const std::uint64_t paintedAhead = c.looksPainted();
  play("tap Ads.Left_btn\nwait 20\n");
  render::Canvas shown = window->capture();        // composed whatever the loop would skip
  EXPECT_NE(session->stage().root()->state(), 4);  // out of the hall
  EXPECT_EQ(c.looksPainted(), paintedAhead);
  // What was painted ahead shows as the room painted afresh does.
  render::testing::Difference d = render::testing::compare(
      shown, render::composeOffscreen(session->stage(), shown.width(), shown.height()));
  EXPECT_LT(d.mean, 1.0);
  EXPECT_LT(d.over16, 0.005);
}

// A close-up a tap opens in the idle hall is painted ahead as well: it shows with nothing left
// to paint.
TEST_F(GameInWindow, ACloseUpOfAnIdleRoomIsPaintedAhead) {
  play(kToTheHall);
  play("wait 3000\n");
  app::RoomsAhead rooms;
  window->ahead = [&] { return rooms.from(session->game()); };
  auto idle = [&](double ms) {
    const double start = session->clock().nowMs();
    window->frame();
    while (!window->aheadDone() && session->clock().nowMs() - start < ms) {
      SDL_Delay(static_cast<Uint32>(std::max(1, std::min(window->waitMs(), 50))));
      window->frame();
    }
    EXPECT_TRUE(window->aheadDone());
  };
  idle(20000);
  const std::vector<int> closeUps = session->game().closeUpsToOpen();
  ASSERT_FALSE(closeUps.empty());
  const render::Compositor& c = *window->compositor();
  const std::uint64_t painted = c.looksPainted();
  play("tap Ads.hall.hotspots.holder.dor.m" + std::to_string(closeUps[0]) + "\nwait 20\n");
  render::Canvas shown = window->capture();  // composed whatever the loop would skip
  ASSERT_EQ(session->game().myVar().num("TopCount"), closeUps[0]);
  EXPECT_EQ(c.looksPainted(), painted);
  render::testing::Difference d = render::testing::compare(
      shown, render::composeOffscreen(session->stage(), shown.width(), shown.height()));
  EXPECT_LT(d.mean, 1.0);
  EXPECT_LT(d.over16, 0.005);
}

// While the start-up screen stands still the window paints ahead the screen Play opens, kept
// through the title however long it shows, and there the hall Next opens, so neither tap's
// frame paints anything (the title's own looks painted as it showed).
TEST_F(GameInWindow, PlayAndNextOpenScreensPaintedAhead) {
  window->viewKey = [&] { return app::viewOf(session->game()); };
  app::RoomsAhead rooms;
  // The first view ahead alone: it is done once that one is painted.
  window->ahead = [&] {
    std::vector<const Stage*> next = rooms.from(session->game());
    if (next.size() > 1) next.erase(next.begin() + 1, next.end());
    return next;
  };
  // Frames until that is painted, the game's clock held (however slow the machine, nothing
  // starts moving meanwhile).
  auto idle = [&] {
    window->hold = [] { return true; };
    for (int frame = 0; frame < 5000 && !window->aheadDone(); ++frame) window->frame();
    window->hold = nullptr;
    EXPECT_TRUE(window->aheadDone());
  };
  idle();
  play("wait 8300\n");
  // The title stays longer than a look unused is kept: its snow moves, so nothing is painted
  // ahead there.
  for (int frame = 0; frame < 400; ++frame) {
    play("wait 17\n");
    window->present();
  }
  const render::Compositor& c = *window->compositor();
  for (const auto& [tap, state] : {std::pair{"Ads.play_btn", game::shell::kInstructions},
                                   std::pair{"Ads.next_btn", game::shell::kMain}}) {
    SCOPED_TRACE(tap);
    const std::uint64_t painted = c.looksPainted();
    play(std::string("tap ") + tap + "\nwait 20\n");
    window->present();  // the frame that answers: it sees the view change and cross-fades
    ASSERT_EQ(session->stage().root()->state(), state);
    play("wait 300\n");
    render::Canvas shown = window->capture();  // the cross-fade over
    EXPECT_EQ(c.looksPainted(), painted);
    render::testing::Difference d = render::testing::compare(
        shown, render::composeOffscreen(session->stage(), shown.width(), shown.height()));
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LT(d.over16, 0.005);
    idle();
  }
}

}  // namespace
}  // namespace mg::sdl
