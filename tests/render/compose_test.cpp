// The compositor against the CPU painter and against the shapes it must keep: the game's own
// screens composed from cached looks match the same screens painted whole, looks are painted
// once and reused, and the design area keeps its shape at every window size.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "platform/render/compositor.h"
#include "tests/render/compare.h"
#include "tests/runtime/fixture.h"
#include "tools/console/console.h"

namespace mg::render {
namespace {

using testing::compare;
using testing::Difference;

// The game itself, played through the console as a player would.
struct PlayedGame {
  Library library;
  std::unique_ptr<console::Session> session;
  std::unique_ptr<console::Console> console;
  std::string error;
  PlayedGame() {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    EXPECT_TRUE(r.ok) << r.error;
    session = std::make_unique<console::Session>(console::SessionOptions{}, library);
    session->start();
    console = std::make_unique<console::Console>(*session);
  }
  bool play(const char* script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    const bool ok = console->run(in, out, err) == console::Outcome::Ok;
    error = err.str();
    return ok;
  }
  const Stage& stage() const { return session->stage(); }
};

// Each screen of the game, reached through the console as a player would.
TEST(ComposedScreens, MatchTheScreensPaintedWhole) {
  PlayedGame game;
  struct Screen {
    const char* name;
    const char* script;
  };
  const Screen screens[] = {
      // The candle lit, its glow widening (drawn smaller than it was painted).
      {"splash", "wait 4600\n"},
      {"title", "wait 3700\n"},
      {"hall", "tap Ads.play_btn\nwait 100\ntap Ads.next_btn\nwait 1500\n"},
      {"close-up", "tap Ads.hall.hotspots.holder.dor.m2\nwait 1000\n"},
      {"examine panel",
       "tap Ads.hall.hotspots.holder.Down_btn\nwait 500\ncall Ads.subtakeInv 1\nwait 2500\n"
       "tap Ads.pannals.content.md1\nwait 1500\n"},
  };
  Renderer painter;
  for (const Screen& s : screens) {
    ASSERT_TRUE(game.play(s.script)) << s.name << ": " << game.error;
    for (auto [w, h] : {std::pair{800, 480}, {1280, 768}}) {
      Canvas whole(w, h);
      painter.renderStage(game.stage(), whole);
      Canvas composed = composeOffscreen(game.stage(), w, h);
      Difference d = compare(whole, composed);
      // Edges may fall a quarter pixel apart; shapes, colours and text must not.
      EXPECT_LT(d.mean, 1.5) << s.name << " at " << w << "x" << h;
      EXPECT_LT(d.over16, 0.01) << s.name << " at " << w << "x" << h;
    }
  }
}

// Looks painted ahead a few rows a call show as the same screen composed at once, whether all
// their bands were painted ahead or the frame that first shows them finishes them (the player
// came sooner): the hall's first close-up, its backdrop a rich picture, at a phone's size.
TEST(ComposedScreens, LooksPaintedInBandsMatchLooksPaintedAtOnce) {
  PlayedGame game;
  auto play = [&](const char* script) { return game.play(script); };
  const Stage& stage = game.stage();
  ASSERT_TRUE(play("wait 8300\ntap Ads.play_btn\nwait 100\ntap Ads.next_btn\nwait 1500\n"));
  constexpr int w = 1830, h = 824;
  for (int callsAhead : {1000, 5}) {
    Canvas screen(w, h);
    SDL_Renderer* target = SDL_CreateSoftwareRenderer(screen.surface());
    ASSERT_NE(target, nullptr);
    {
      Compositor c(target);
      c.prepare(stage, w, h);
      c.draw();
      ASSERT_TRUE(play("tap Ads.hall.hotspots.holder.dor.m2\nwait 1000\n"));
      int calls = 0;
      for (bool done = false; !done && calls < callsAhead; ++calls) {
        double budget = w * 8.0;
        done = c.paintAhead(stage, w, h, budget);
      }
      const std::uint64_t before = c.looksPainted();
      c.prepare(stage, w, h);
      c.draw();
      SDL_RenderPresent(target);
      if (calls < callsAhead) {
        EXPECT_GT(calls, 20) << "the close-up painted ahead in bands";
        EXPECT_EQ(c.looksPainted(), before) << "the frame paints nothing";
      } else {
        EXPECT_GT(c.looksPainted(), before) << "the frame finishes the looks";
      }
      Difference d = compare(composeOffscreen(stage, w, h), screen);
      EXPECT_LT(d.mean, 0.02) << callsAhead << " calls ahead";
      EXPECT_LT(d.over16, 1e-4) << callsAhead << " calls ahead";
      ASSERT_TRUE(play("tap Ads.hall.hotspots.holder.Down_btn\nwait 1000\n"));
    }
    SDL_DestroyRenderer(target);
  }
}

struct ComposeTest : ::testing::Test, mg::testing::StageFixture {
  SDL_Surface* screen = nullptr;
  SDL_Renderer* target = nullptr;
  void open(int w, int h) {
    close();
    screen = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(screen, nullptr);
    target = SDL_CreateSoftwareRenderer(screen);
    ASSERT_NE(target, nullptr);
  }
  void close() {
    if (target) SDL_DestroyRenderer(target);
    if (screen) SDL_FreeSurface(screen);
    target = nullptr;
    screen = nullptr;
  }
  void TearDown() override { close(); }
};

// A round button on a plain wall, parked icons beside the design area.
constexpr const char* kButtonRoom = R"({ "classes": {
  "Root": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#203040" } ],
            "children": [ { "name": "button", "class": "Round", "x": 400, "y": 240 },
                          { "name": "parked", "class": "Round", "x": 1000, "y": 240 },
                          { "name": "above", "class": "Round", "x": 400, "y": -100 } ] },
  "Round": { "art": [ { "shape": "ellipse", "x": 0, "y": 0, "w": 40, "h": 40, "fill": "#f0c060" } ] }
} })";

TEST_F(ComposeTest, RoundStaysRoundAndNothingParkedShowsAtEveryWindowSize) {
  load(kButtonRoom);
  root("Root");
  for (auto [w, h] : {std::pair{1280, 768}, {915, 412}, {740, 360}, {1180, 820}, {412, 915}}) {
    Canvas c = composeOffscreen(*stage, w, h);
    // The button's extent along the rows and columns through its inked pixels.
    int left = w, right = -1, top = h, bottom = -1;
    int goldOutside = 0;
    Viewport v = fitDesign(w, h, 800, 480);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Color p = c.color(x, y);
        if (p.r < 0x90) continue;
        bool inside =
            x >= v.area.x && x < v.area.x + v.area.w && y >= v.area.y && y < v.area.y + v.area.h;
        if (!inside) ++goldOutside;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    ASSERT_GE(right, left) << w << "x" << h;
    double bw = right - left + 1, bh = bottom - top + 1;
    EXPECT_NEAR(bw / bh, 1.0, 0.02) << w << "x" << h << ": " << bw << " x " << bh;
    EXPECT_NEAR(bw, 80 * v.scale, 2) << w << "x" << h;  // the largest size that fits
    EXPECT_EQ(goldOutside, 0) << w << "x" << h;
    // Centred: the button's middle is the window's middle.
    EXPECT_NEAR((left + right) / 2.0, w / 2.0, 1) << w << "x" << h;
    EXPECT_NEAR((top + bottom) / 2.0, h / 2.0, 1) << w << "x" << h;
  }
}

// A look left off the design area is not looked at again while it stays there exactly as it
// was; whatever brings it back (a move, a fade, another state) shows it in that very frame.
TEST_F(ComposeTest, ALookParkedOffTheAreaShowsTheFrameItComesBack) {
  load(R"({ "classes": {
    "Root": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#203040" } ],
              "children": [ { "name": "icon", "class": "Icon", "x": 1000, "y": 240 } ] },
    "Icon": { "states": 2, "art": [
      { "shape": "ellipse", "x": 0, "y": 0, "w": 40, "h": 40, "fill": "#f0c060", "states": 1 },
      { "shape": "ellipse", "x": 0, "y": 0, "w": 40, "h": 600, "fill": "#f0c060", "states": 2 } ] }
  } })");
  root("Root");
  open(800, 480);
  Compositor c(target);
  Element* icon = stage->root()->child("icon");
  struct Step {
    const char* what;
    std::function<void()> change;
    bool shows;  // gold at (600, 240)
  };
  const Step steps[] = {
      {"parked beside the area", [] {}, false},
      {"still parked", [] {}, false},
      {"back in the area", [&] { icon->x = 600; }, true},
      {"parked again", [&] { icon->x = 1000; }, false},
      {"parked, fading", [&] { icon->alpha = 0.5; }, false},
      {"back, faded", [&] { icon->x = 600; }, true},
      {"parked at full strength",
       [&] {
         icon->x = 1000;
         icon->alpha = 1;
       },
       false},
      {"parked below the area",
       [&] {
         icon->x = 600;
         icon->y = 800;
       },
       false},
      {"a state that reaches into the area from there", [&] { icon->gotoAndStop(2); }, true},
  };
  for (const Step& s : steps) {
    s.change();
    c.prepare(*stage, 800, 480);
    c.draw();
    SDL_RenderPresent(target);
    const std::uint32_t p = static_cast<const std::uint32_t*>(screen->pixels)[240 * 800 + 600];
    EXPECT_EQ(((p >> 16) & 0xff) > 0x60, s.shows) << s.what;  // the wall is 0x20
    EXPECT_EQ(c.quads().size(), s.shows ? 2u : 1u) << s.what;
  }
}

TEST_F(ComposeTest, ALookIsPaintedOnceWhileItMovesFadesAndTurns) {
  load(R"({ "classes": {
    "Root": { "children": [ { "name": "card", "class": "Card", "x": 100, "y": 100 } ] },
    "Card": { "states": 2, "art": [
      { "shape": "rect", "x": 0, "y": 0, "w": 60, "h": 40, "fill": "#ffffff", "states": 1 },
      { "shape": "rect", "x": 0, "y": 0, "w": 60, "h": 40, "fill": "#ff0000", "states": 2 },
      { "shape": "text", "x": 0, "y": 0, "dynamic": true, "size": 14, "fill": "#000000" } ] }
  } })");
  root("Root");
  open(800, 480);
  Compositor c(target);
  Element* card = stage->root()->child("card");
  EXPECT_TRUE(c.prepare(*stage, 800, 480));
  c.draw();
  EXPECT_EQ(c.looksPainted(), 1u);
  EXPECT_FALSE(c.prepare(*stage, 800, 480));  // nothing changed: nothing to draw

  // Whole-pixel moves and fades reuse the picture; so does a turn, and turning back.
  struct Step {
    const char* what;
    std::function<void()> change;
    std::uint64_t painted;
  };
  const Step steps[] = {
      {"move", [&] { card->x = 300; }, 1},
      {"fade", [&] { card->alpha = 0.5; }, 1},
      {"turn", [&] { card->setRotation(30); }, 2},
      {"turn more", [&] { card->setRotation(75); }, 2},
      {"upright again", [&] { card->setRotation(0); }, 2},
      {"new state", [&] { card->gotoAndStop(2); }, 3},
      {"new text", [&] { card->text = "Tap here"; }, 4},
      {"back to the first state", [&] { card->gotoAndStop(1); }, 5},
      // A filter changed in place is a new look too; without it the plain look comes back.
      {"glow", [&] { card->filters.push_back(Filter{}); }, 6},
      {"stronger glow", [&] { card->filters[0].strength = 6; }, 7},
      {"white glow", [&] { card->filters[0].color.b = 255; }, 8},
      {"no glow", [&] { card->filters.clear(); }, 8},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_TRUE(c.prepare(*stage, 800, 480)) << s.what;
    c.draw();
    EXPECT_EQ(c.looksPainted(), s.painted) << s.what;
  }
  // A new output size paints every look again at its new size.
  EXPECT_TRUE(c.prepare(*stage, 1280, 768));
  EXPECT_EQ(c.looksPainted(), 9u);
}

// States that draw the very same art (a hit area aside) share one look, as the ad panel behind
// every screen does; states that draw anything else never do, whichever came first.
TEST_F(ComposeTest, StatesThatDrawTheSameArtShareOneLook) {
  load(R"({ "classes": {
    "Root": { "children": [ { "name": "panel", "class": "Panel", "x": 100, "y": 100 } ] },
    "Panel": { "states": 6, "art": [
      { "shape": "rect", "x": 0, "y": 0, "w": 60, "h": 40, "fill": "#ff0000", "states": 1 },
      { "shape": "rect", "x": 0, "y": 0, "w": 60, "h": 40, "fill": "#0000ff", "states": [2, 4] },
      { "shape": "rect", "x": 0, "y": 0, "w": 60, "h": 40, "hitOnly": true, "states": 3 },
      { "shape": "rect", "x": 0, "y": 0, "w": 60, "h": 40, "fill": "#00ff00", "states": [5, 6] },
      { "shape": "rect", "x": 20, "y": 0, "w": 20, "h": 40, "fill": "#0000ff", "states": 6 } ] }
  } })");
  root("Root");
  open(800, 480);
  Compositor c(target);
  Element* panel = stage->root()->child("panel");
  struct Step {
    int state;
    std::uint64_t painted;  // looks painted so far
    Color left, middle;     // at (110, 120) and (130, 120)
  };
  const Color red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
  const Step steps[] = {
      {2, 1, blue, blue},   {3, 1, blue, blue},  {4, 1, blue, blue}, {1, 2, red, red},
      {5, 3, green, green}, {6, 4, green, blue}, {4, 4, blue, blue}, {5, 4, green, green},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("state " + std::to_string(s.state));
    panel->gotoAndStop(s.state);
    c.prepare(*stage, 800, 480);
    c.draw();
    EXPECT_EQ(c.looksPainted(), s.painted);
    Canvas shot = composeOffscreen(*stage, 800, 480);
    EXPECT_EQ(shot.color(110, 120), s.left);
    EXPECT_EQ(shot.color(130, 120), s.middle);
  }
}

TEST_F(ComposeTest, TurnedAndFlippedLooksLandWhereThePainterPutsThem) {
  load(R"({ "classes": {
    "Root": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#000000" } ],
              "children": [
                { "name": "turned", "class": "Bar", "x": 200, "y": 200, "rotation": 90 },
                { "name": "flipped", "class": "Bar", "x": 500, "y": 200, "rotation": 30,
                  "scaleY": -1.5 },
                { "name": "faded", "class": "Bar", "x": 500, "y": 400, "alpha": 0.5 } ] },
    "Bar": { "art": [
      { "shape": "rect", "x": 0, "y": 0, "w": 80, "h": 20, "fill": "#ffffff" },
      { "shape": "rect", "x": 60, "y": 0, "w": 20, "h": 10, "fill": "#ff0000" } ] }
  } })");
  root("Root");
  Renderer painter;
  Canvas whole(800, 480);
  painter.renderStage(*stage, whole);
  Canvas composed = composeOffscreen(*stage, 800, 480);
  Difference d = compare(whole, composed);
  EXPECT_LT(d.mean, 1.0);
  EXPECT_LT(d.over16, 0.003);
  EXPECT_EQ(composed.color(195, 270).r, 255);  // the turned bar points down
  EXPECT_EQ(composed.color(195, 270).g, 0);    // its red end
}

// The first frame is painted before the window has a renderer (while it opens): the looks wait
// on the CPU and are uploaded when a target is attached, and the frame is the one composed
// with a target from the start, small atlas looks, a large one of its own and a turned one.
TEST_F(ComposeTest, LooksPaintedBeforeThereIsATargetShowTheSameFrameOnceAttached) {
  load(R"({ "classes": {
    "Root": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#304050" } ],
              "children": [
                { "name": "small", "class": "Bar", "x": 100, "y": 100 },
                { "name": "turned", "class": "Bar", "x": 300, "y": 200, "rotation": 30 },
                { "name": "faded", "class": "Bar", "x": 500, "y": 300, "alpha": 0.5 } ] },
    "Bar": { "art": [
      { "shape": "rect", "x": 0, "y": 0, "w": 80, "h": 20, "fill": "#ffffff" },
      { "shape": "rect", "x": 60, "y": 0, "w": 20, "h": 10, "fill": "#ff0000" } ] }
  } })");
  root("Root");
  Compositor ahead(nullptr);
  EXPECT_TRUE(ahead.prepare(*stage, 800, 480));
  const std::uint64_t painted = ahead.looksPainted();
  EXPECT_EQ(painted, 3u);  // the wall, the upright bar (twice over), the turned bar
  open(800, 480);
  ahead.attach(target);
  ahead.prepare(*stage, 800, 480);
  EXPECT_EQ(ahead.looksPainted(), painted);  // uploaded, not painted again
  ahead.draw();
  SDL_RenderPresent(target);
  Canvas attached(800, 480);
  for (int y = 0; y < 480; ++y)
    std::copy_n(static_cast<const std::uint32_t*>(screen->pixels) + y * screen->pitch / 4, 800,
                attached.row(y));
  Difference d = compare(composeOffscreen(*stage, 800, 480), attached);
  EXPECT_EQ(d.mean, 0);
}

// Painting ahead: a room the player may enter next is painted a budget at a time (a large look
// a band of rows at a time, counted once whole), its looks survive the frames that do not show
// them until the view changes, its first showing paints nothing, and the bound stops painting
// ahead for good.
TEST_F(ComposeTest, LooksPaintedAheadAreKeptWithinTheBudgetAndTheBound) {
  load(R"({ "classes": {
    "Root": { "states": 2, "children": [
      { "name": "hall", "class": "Wall", "states": 1 },
      { "name": "study", "class": "Study", "states": 2 } ] },
    "Wall": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#405060" } ] },
    "Study": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#604030" } ],
               "children": [ { "name": "a", "class": "Chair", "x": 100, "y": 300 },
                             { "name": "b", "class": "Chair", "x": 300.5, "y": 300 },
                             { "name": "c", "class": "Chair", "x": 500.25, "y": 300 } ] },
    "Chair": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 40, "h": 60, "fill": "#c0a070" } ] }
  } })");
  root("Root");
  BehaviourRegistry none;
  Stage next(library, none, clock, services, 800, 480);  // the study, as it will show
  std::shared_ptr<Element> nextRoot = next.create("Root");
  nextRoot->gotoAndStop(2);
  next.setRoot(nextRoot);

  open(800, 480);
  Compositor c(target);
  c.prepare(*stage, 800, 480);
  c.draw();
  ASSERT_EQ(c.looksPainted(), 1u);

  // Fifty rows of the wall (802 pixels wide with its edge) a call: nine calls for 450 of its
  // 482 rows, the tenth for the rest and the three small chairs.
  int calls = 0;
  for (bool done = false; !done && calls < 20; ++calls) {
    double budget = 802 * 50;
    done = c.paintAhead(next, 800, 480, budget);
    EXPECT_EQ(c.looksPainted(), calls < 9 ? 1u : 5u) << "call " << calls + 1;
  }
  EXPECT_EQ(calls, 10);
  // The hall's frames go on (with the sweep) long past a look's usual life.
  for (int i = 0; i < 700; ++i) c.prepare(*stage, 800, 480);
  stage->root()->gotoAndStop(2);
  EXPECT_TRUE(c.prepare(*stage, 800, 480));
  EXPECT_EQ(c.looksPainted(), 5u);  // the study's first showing paints nothing
  c.draw();

  // Forgotten, they age as any look does; then the bound (ten screens of pixels painted ahead)
  // stops painting ahead: walls a little wider each, each a look of its own.
  c.forgetAhead();
  stage->root()->gotoAndStop(1);
  for (int i = 0; i < 700; ++i) c.prepare(*stage, 800, 480);
  double budget = 1e12;  // no limit
  EXPECT_TRUE(c.paintAhead(next, 800, 480, budget));
  EXPECT_EQ(c.looksPainted(), 9u);  // the study's four again
  std::vector<std::unique_ptr<Stage>> rooms;
  for (int i = 0; i < 10; ++i) {
    auto& room =
        rooms.emplace_back(std::make_unique<Stage>(library, none, clock, services, 800, 480));
    std::shared_ptr<Element> r = room->create("Wall");
    r->scaleX = 1 + 0.01 * i;
    room->setRoot(r);
    c.paintAhead(*room, 800, 480, budget);
  }
  // The study (a screen and three chairs) and eight walls fit in ten screens; a ninth would not.
  EXPECT_EQ(c.looksPainted(), 17u);
  // A new round paints ahead again.
  c.forgetAhead();
  EXPECT_TRUE(c.paintAhead(*rooms.back(), 800, 480, budget));
  EXPECT_EQ(c.looksPainted(), 18u);
}

// A clock over its plate and a counter beside a fixed label, as the rooms show them.
constexpr const char* kClocks = R"({ "classes": {
  "Root": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#402818" } ],
            "children": [ { "name": "clock", "class": "Clock", "x": 612, "y": 22 },
                          { "name": "count", "class": "Count", "x": 612.3, "y": 56.6 } ] },
  "Clock": { "art": [
    { "shape": "rect", "x": -91, "y": -7, "w": 98, "h": 36, "fill": "#1c120a" },
    { "shape": "text", "x": -6, "y": 0, "dynamic": true, "size": 22, "bold": true,
      "align": "right", "fill": "#ffd27a" } ] },
  "Count": { "art": [
    { "shape": "text", "x": -38, "y": 0, "text": "advert in", "size": 14, "align": "right",
      "fill": "#f2e8d8" },
    { "shape": "text", "x": -6, "y": 0, "dynamic": true, "size": 14, "align": "right",
      "fill": "#f2e8d8" } ] }
} })";

// A changing text drawn glyph by glyph gives the picture of its whole line, and once its
// glyphs are known a new text paints nothing.
TEST_F(ComposeTest, ATextDrawnGlyphByGlyphLooksAsTheWholeLineAndPaintsNothingNew) {
  load(kClocks);
  Element* r = root("Root");
  Element* clock = r->child("clock");
  Element* count = r->child("count");
  const std::pair<const char*, const char*> texts[] = {
      {"00:00", "480"}, {"01:59", "479"},  {"12:34", "5"}, {"59:07", "68"},
      {"100:00", "-1"}, {"8 / 9", "1,5%"}, {"3.25", "+26"}};
  // At 740 x 360 neither text has a font size of its own (both are resampled): painted whole.
  struct Size {
    int w, h;
    bool byGlyph;
  };
  for (auto [w, h, byGlyphThere] : {Size{800, 480, true},
                                    {1280, 768, true},
                                    {1830, 824, true},
                                    {915, 412, true},
                                    {740, 360, false},
                                    {2360, 1640, true}}) {
    Canvas glyphs(w, h), whole(w, h);
    SDL_Renderer* a = SDL_CreateSoftwareRenderer(glyphs.surface());
    SDL_Renderer* b = SDL_CreateSoftwareRenderer(whole.surface());
    ASSERT_TRUE(a && b);
    {
      Compositor byGlyph(a), byLook(b);
      byLook.glyphTexts = false;
      for (auto [c, n] : texts) {
        clock->text = c;
        count->text = n;
        for (Compositor* comp : {&byGlyph, &byLook}) {
          comp->prepare(*stage, w, h);
          comp->draw();
        }
        SDL_RenderPresent(a);
        SDL_RenderPresent(b);
        int worst = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            Color p = glyphs.color(x, y), q = whole.color(x, y);
            worst =
                std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
          }
        // Laid over the plate one glyph at a time rather than within one picture: rounding.
        EXPECT_LE(worst, 2) << c << " / " << n << " at " << w << "x" << h;
      }
      // The first time shown brings every digit of its font: later times paint no look.
      Compositor fresh(a);
      clock->text = "00:00";
      count->text = "480";
      fresh.prepare(*stage, w, h);
      fresh.draw();
      const std::uint64_t painted = fresh.looksPainted();
      for (auto [c, n] : {std::pair{"59:59", "123"}, {"07:38", "9"}, {"12:46", "65"}}) {
        clock->text = c;
        count->text = n;
        EXPECT_TRUE(fresh.prepare(*stage, w, h)) << c;
        fresh.draw();
      }
      if (byGlyphThere)
        EXPECT_EQ(fresh.looksPainted(), painted) << w << "x" << h;
      else
        EXPECT_GT(fresh.looksPainted(), painted) << w << "x" << h;
    }
    SDL_DestroyRenderer(a);
    SDL_DestroyRenderer(b);
  }
  // Glyph looks outlive a busy minute unused (every frame drawn, as under the snow): digits
  // that come round again paint nothing.
  open(800, 480);
  Compositor c(target);
  clock->text = "00:00";
  count->text = "480";
  c.prepare(*stage, 800, 480);
  const std::uint64_t painted = c.looksPainted();
  clock->text = "11:11";
  count->text = "111";
  for (int i = 0; i < 3600; ++i) c.prepare(*stage, 800, 480);
  clock->text = "00:00";
  count->text = "480";
  c.prepare(*stage, 800, 480);
  EXPECT_EQ(c.looksPainted(), painted);
}

}  // namespace
}  // namespace mg::render
