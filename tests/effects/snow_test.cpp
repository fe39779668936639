// The snow on the virtual clock: its layers, the flakes' steps and wrapping, wind and gravity
// glides, a new area, and the slideshow with its timing, cross-fade and failures.

#include "game/effects/snow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "runtime/stage.h"

namespace mg::game::effects {
namespace {

// Pictures that arrive (or fail) when the test says so.
class HeldPictures : public PictureLoader {
 public:
  struct Request {
    std::string address;
    Callback<void(int, int)> done;
    Callback<void(const std::string&)> failed;
  };
  void load(const std::string& address, Callback<void(int, int)> done,
            Callback<void(const std::string&)> failed) override {
    requests.push_back({address, std::move(done), std::move(failed)});
  }
  void unload(const std::string& address) override { unloaded.push_back(address); }
  void arrive(int w, int h) { requests.back().done(w, h); }
  void fail() { requests.back().failed("Error #2035: URL Not Found"); }
  std::vector<Request> requests;
  std::vector<std::string> unloaded;
};

class Snow : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
    std::string error;
    ClassDef star;
    star.name = "StarFlake";
    Art a;
    a.kind = ShapeKind::Rect;
    a.x = -4, a.y = -3, a.w = 8, a.h = 6;
    a.fill = Color{255, 255, 255, 255};
    star.art.push_back(a);
    ASSERT_TRUE(library.add(star, error)) << error;
    registerEffects(registry);
    services.log = &log;
    services.pictures = &pictures;
    stage = std::make_unique<Stage>(library, registry, clock, services, 800, 480);
  }
  // Builds the effect as a screen would place it, after `configure` has set its settings.
  SnowEffect& place(std::function<void(SnowEffect&)> configure = nullptr) {
    auto e = stage->create("SnowEffect", "snow");
    SnowEffect* snow = e->as<SnowEffect>();
    if (configure) configure(*snow);
    stage->setRoot(std::move(e));
    return *snow;
  }
  void ticks(int n) {
    const std::uint64_t until = clock.tickCount() + static_cast<std::uint64_t>(n);
    while (clock.tickCount() < until) clock.advanceUs(1000);
  }

  Library library;
  BehaviourRegistry registry;
  Scheduler clock{60};
  headless::StreamLog log{nullptr};
  HeldPictures pictures;
  Services services;
  std::unique_ptr<Stage> stage;
};

TEST_F(Snow, LayersSizesBlursAndTheFlakeCount) {
  SnowEffect& snow = place();
  ASSERT_TRUE(snow.initialised());
  EXPECT_EQ(snow.flakesPerLayer(), 32);
  ASSERT_EQ(snow.container()->children().size(), 32u);
  // The flakes take no pointer input, and the effect sits above its pictures.
  EXPECT_FALSE(snow.container()->mouseChildren);
  EXPECT_EQ(snow.self().children().back().get(), snow.container());
  struct Case {
    int depth;
    double size, blur;
    int bitmap;
  } cases[] = {{0, 6.0, 5.6, 22},
               {1, 4.4, 4.8, 20},
               {6, 330.0 / 175, 0.8, 12},
               {7, 1.6923, 0.8, 12},
               {31, 0.4889, 0.8, 12}};
  for (const Case& c : cases) {
    EXPECT_NEAR(SnowEffect::size(c.depth), c.size, 1e-4) << c.depth;
    EXPECT_NEAR(snow.blur(c.depth), c.blur, 1e-9) << c.depth;
    const auto& pic = snow.flakePictures()[static_cast<std::size_t>(c.depth)];
    EXPECT_EQ(pic.bitmapW, c.bitmap) << c.depth;
    EXPECT_NEAR(pic.offsetX, c.blur + 5, 1e-9) << c.depth;
    const auto& layer = snow.layer(c.depth);
    ASSERT_EQ(layer.size(), 32u);
    // Layer d is the d-th child; each flake is the sample at the layer's scale and blur.
    EXPECT_EQ(snow.container()->children()[static_cast<std::size_t>(c.depth)].get(),
              layer[0].element->parent());
    EXPECT_NEAR(layer[0].element->scaleX, c.size / 6, 1e-4);
    ASSERT_EQ(layer[0].element->filters.size(), 1u);
    EXPECT_NEAR(layer[0].element->filters[0].blurX, c.blur, 1e-9);
    for (const auto& f : layer) {
      EXPECT_LT(std::abs(f.speed), c.size + 1e-9);
      EXPECT_GE(snow.flakeX(f), 0);
      EXPECT_LT(snow.flakeX(f), 800);
      EXPECT_GE(snow.flakeY(f), 0);
      EXPECT_LT(snow.flakeY(f), 480);
    }
  }
}

TEST_F(Snow, FewFlakesStillGiveOnePerLayerAndSamplesTakeTurns) {
  SnowEffect& snow = place([](SnowEffect& s) {
    s.numOfFlakes = 70;
    s.flakeSamples = {"StarFlake", "NoSuchPicture"};
  });
  EXPECT_EQ(snow.flakesPerLayer(), 3);
  const auto& layer = snow.layer(0);
  ASSERT_EQ(layer.size(), 3u);
  // An unknown name falls back to the white disc.
  EXPECT_EQ(layer[0].element->className(), "StarFlake");
  EXPECT_EQ(layer[1].element->className(), "SnowFlake");
  EXPECT_EQ(layer[2].element->className(), "StarFlake");
  EXPECT_EQ(snow.flakePictures()[0].bitmapW, 1 + static_cast<int>(2 * 5.6 + 8));
  EXPECT_EQ(snow.flakePictures()[0].bitmapH, 1 + static_cast<int>(2 * 5.6 + 6));

  SnowEffect& few = place([](SnowEffect& s) { s.numOfFlakes = 5; });
  EXPECT_EQ(few.flakesPerLayer(), 1);
  EXPECT_EQ(few.layer(31).size(), 1u);
}

TEST_F(Snow, NearLayersStepEveryTickFarLayersEverySecondTickByDoubleSteps) {
  SnowEffect& snow = place();
  auto& near = snow.layer(0)[0];
  auto& far = snow.layer(8)[0];
  for (auto* f : {&near, &far}) {
    f->element->x = 400 + f->offsetX;
    f->element->y = 0 + f->offsetY;
  }
  ticks(1);
  EXPECT_NEAR(snow.flakeY(near), 6 * 0.4, 1e-9);
  EXPECT_NEAR(snow.flakeY(far), 2 * SnowEffect::size(8) * 0.4, 1e-9);
  EXPECT_NEAR(snow.flakeX(far), 400 + 2 * far.speed, 1e-9);
  ticks(1);
  EXPECT_NEAR(snow.flakeY(near), 2 * 6 * 0.4, 1e-9);
  EXPECT_NEAR(snow.flakeY(far), 2 * SnowEffect::size(8) * 0.4, 1e-9);
  // One second of play: 60 steps near, 30 double steps far.
  ticks(58);
  EXPECT_NEAR(snow.flakeY(near), 60 * 6 * 0.4, 1e-6);
  EXPECT_NEAR(snow.flakeX(near), 400 + 60 * near.speed, 1e-6);
  EXPECT_NEAR(snow.flakeY(far), 60 * SnowEffect::size(8) * 0.4, 1e-6);
}

TEST_F(Snow, FlakesLeavingTheAreaComeBackOnTheOtherSide) {
  SnowEffect& snow = place([](SnowEffect& s) { s.numOfFlakes = 1; });
  auto& f = snow.layer(0)[0];
  struct Case {
    const char* what;
    double x, y, speed;
    double wantX, wantY;
  } cases[] = {
      {"out at the bottom, x kept", 300, 479, 0.5, 300.5, -16},
      {"out to the right", 799.5, 100, 1, -16, 102.4},
      {"past -16 to the left", -15.5, 100, -1, 800, 102.4},
      {"just at -16 stays", -15, 100, -1, -16, 102.4},
      {"on the right edge stays, past the bottom wraps", 800, 479, 0, 800, -16},
  };
  for (const Case& c : cases) {
    f.element->x = c.x + f.offsetX;
    f.element->y = c.y + f.offsetY;
    f.speed = c.speed;
    ticks(1);
    EXPECT_NEAR(snow.flakeX(f), c.wantX, 1e-9) << c.what;
    EXPECT_NEAR(snow.flakeY(f), c.wantY, 1e-9) << c.what;
  }
}

TEST_F(Snow, WindAndGravityGlideOver72TicksEachOnItsOwn) {
  SnowEffect& snow = place();
  snow.setWind(2);
  ticks(36);
  EXPECT_NEAR(snow.wind(), 1, 1e-9);
  EXPECT_NEAR(snow.gravity(), 0.4, 1e-12);
  // A second write restarts from the value reached so far.
  snow.setWind(-1);
  ticks(1);
  EXPECT_NEAR(snow.wind(), 1 + (-1 - 1) / 72.0, 1e-9);
  snow.setGravity(1.2);
  ticks(36);
  EXPECT_NEAR(snow.gravity(), 0.8, 1e-9);
  snow.setWind(0);  // leaves the gravity's glide alone
  ticks(36);
  EXPECT_NEAR(snow.gravity(), 1.2, 1e-9);
  ticks(35);
  EXPECT_LT(snow.wind(), -1e-5);
  ticks(1);
  EXPECT_NEAR(snow.wind(), 0, 1e-12);
  ticks(10);
  EXPECT_NEAR(snow.wind(), 0, 1e-12);
  EXPECT_NEAR(snow.gravity(), 1.2, 1e-12);
}

TEST_F(Snow, ANewAreaScalesEveryFlakeAtTheNextTick) {
  SnowEffect& snow = place();
  snow.setGravity(0);
  ticks(72);
  auto& f = snow.layer(20)[3];
  f.speed = 0;
  f.element->x = 600 + f.offsetX;
  f.element->y = 300 + f.offsetY;
  snow.setWidth(400);
  snow.setHeight(960);
  EXPECT_EQ(snow.width(), 800);
  ticks(1);
  EXPECT_EQ(snow.width(), 400);
  EXPECT_EQ(snow.height(), 960);
  // A far layer moves in that tick too, so none misses the new scale; a flake right of the new
  // width is scaled into it, not sent back to the left edge.
  EXPECT_NEAR(snow.flakeX(f), 300, 1e-9);
  EXPECT_NEAR(snow.flakeY(f), 600, 1e-9);
  auto& g = snow.layer(0)[0];
  g.speed = 0;
  g.element->x = 100 + g.offsetX;
  g.element->y = 900 + g.offsetY;
  snow.setWidth(800);
  snow.setHeight(480);
  ticks(1);
  EXPECT_NEAR(snow.flakeX(g), 200, 1e-9);
  EXPECT_NEAR(snow.flakeY(g), 450, 1e-9);
}

TEST_F(Snow, DurationsAndNumbersFromTheList) {
  struct Case {
    const char* duration;  // null: no attribute
    int loadCnt;
  } cases[] = {{nullptr, 600}, {"3", 600},     {"3.5", 210}, {"abc", 600},
               {"12s", 720},   {" 4e1", 2400}, {"-7", 600}};
  for (const Case& c : cases) {
    SlideEntry e{{"url", "a.png"}};
    if (c.duration) e["duration"] = c.duration;
    SnowEffect& snow = place();
    snow.load(std::vector<SlideEntry>{e});
    EXPECT_EQ(snow.loadCnt(), c.loadCnt) << (c.duration ? c.duration : "none");
  }
  EXPECT_EQ(leadingNumber("+.5x"), 0.5);
  EXPECT_EQ(leadingNumber("2e"), 2);
  EXPECT_EQ(leadingNumber("."), std::nullopt);
  EXPECT_EQ(leadingNumber(""), std::nullopt);
}

TEST_F(Snow, TheListIsReadFromXmlAttributes) {
  auto list = parseSlideList(
      "<?xml version=\"1.0\"?>\n<!-- winter -->\n<slides>\n"
      "  <pic url=\"one.jpg\" duration='6' wind=\"-0.5\"/>\n"
      "  <other url=\"two.jpg\" gravity=\"1\"></other>\n</slides>");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].empty());
  EXPECT_EQ(list[1].at("url"), "one.jpg");
  EXPECT_EQ(list[1].at("duration"), "6");
  EXPECT_EQ(list[1].at("wind"), "-0.5");
  EXPECT_EQ(list[2].at("gravity"), "1");
}

TEST_F(Snow, TheSlideshowFadesEachPictureInOverTheLastAndCoversTheArea) {
  SnowEffect& snow = place();
  snow.load(std::vector<SlideEntry>{
      {{"url", "wide.png"}, {"duration", "4"}, {"wind", "1.5"}, {"gravity", "x"}}});
  ASSERT_EQ(pictures.requests.size(), 1u);
  EXPECT_EQ(pictures.requests[0].address, "wide.png");
  pictures.arrive(1600, 600);
  Element* pic = snow.picture();
  ASSERT_NE(pic, nullptr);
  // Covers 800 x 480: the height decides, the width overflows equally on both sides.
  EXPECT_NEAR(pic->scaleX, 0.8, 1e-9);
  EXPECT_NEAR(pic->x, (800 - 1280) / 2.0, 1e-9);
  EXPECT_NEAR(pic->y, 0, 1e-9);
  EXPECT_EQ(pic->alpha, 0);
  EXPECT_EQ(snow.transitionCnt(), 120);
  ticks(60);
  EXPECT_NEAR(pic->alpha, 1 - 61 / 120.0, 1e-9);
  ticks(61);
  EXPECT_EQ(pic->alpha, 1);
  EXPECT_EQ(snow.transitionCnt(), -1);
  // The wind was written, the unreadable gravity was not.
  ticks(72);
  EXPECT_NEAR(snow.wind(), 1.5, 1e-9);
  EXPECT_NEAR(snow.gravity(), 0.4, 1e-12);
  // One entry: after its 4 s the same picture comes again, over a snapshot of itself.
  EXPECT_EQ(pictures.requests.size(), 1u);
  ticks(241 - 121 - 72);
  EXPECT_EQ(pictures.requests.size(), 1u);
  ticks(1);
  ASSERT_EQ(pictures.requests.size(), 2u);
  EXPECT_EQ(pictures.requests[1].address, "wide.png");
  EXPECT_EQ(pictures.unloaded, std::vector<std::string>{"wide.png"});
  Element* shot = snow.snapshot();
  EXPECT_TRUE(shot->visible);
  EXPECT_EQ(shot->text, "wide.png");
  EXPECT_NEAR(shot->scaleX, 0.8, 1e-9);
  pictures.arrive(1600, 600);
  EXPECT_EQ(snow.transitionCnt(), 120);
  EXPECT_EQ(snow.loadId(), 0u);
}

TEST_F(Snow, APictureThatFailsLeavesTheLastSnapshotAndTheShowGoesOn) {
  SnowEffect& snow = place();
  snow.load(std::vector<SlideEntry>{{{"url", "a.png"}, {"duration", "5"}},
                                    {{"url", "missing.png"}, {"duration", "5"}},
                                    {{"url", "c.png"}, {"duration", "5"}}});
  pictures.arrive(800, 480);
  ticks(301);
  EXPECT_EQ(pictures.requests.size(), 1u);
  ticks(1);
  ASSERT_EQ(pictures.requests.size(), 2u);
  EXPECT_EQ(snow.snapshot()->text, "a.png");
  pictures.fail();
  EXPECT_EQ(snow.transitionCnt(), -1);
  EXPECT_EQ(snow.snapshot()->text, "a.png");
  // A late answer to a request that has been given up counts for nothing.
  pictures.requests[1].done(10, 10);
  EXPECT_EQ(snow.transitionCnt(), -1);
  // From one entry to the next the show counts int(5 s x 60) + 1 ticks.
  ticks(300);
  EXPECT_EQ(pictures.requests.size(), 2u);
  ticks(1);
  ASSERT_EQ(pictures.requests.size(), 3u);
  EXPECT_EQ(pictures.requests[2].address, "c.png");
}

}  // namespace
}  // namespace mg::game::effects
