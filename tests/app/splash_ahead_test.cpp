// What the start-up screen paints ahead while its splash stands still is all the splash and the
// title it ends in show: the frames lighting the candle, widening its glow and raising the name,
// and the frame that shows the title with its snow, paint nothing.

#include "app/splash_ahead.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/render/compositor.h"
#include "tools/console/session.h"

namespace mg::app {
namespace {

TEST(SplashAhead, LeavesNothingToPaintWhileTheSplashPlaysOrWhenTheTitleShows) {
  Library library;
  LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
  ASSERT_TRUE(r.ok) << r.error;
  console::Session session(console::SessionOptions{}, library);
  session.start();
  constexpr int w = 800, h = 480;
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(screen, nullptr);
  SDL_Renderer* target = SDL_CreateSoftwareRenderer(screen);
  ASSERT_NE(target, nullptr);
  {
    render::Compositor c(target);
    const Stage& stage = session.stage();
    c.prepare(stage, w, h);
    c.draw();
    SplashAhead ahead(library);
    for (const Stage* next : ahead.stages()) {
      double budget = 1e12;
      EXPECT_TRUE(c.paintAhead(*next, w, h, budget));
    }
    const Element* ads = stage.root();
    const std::uint64_t before = c.looksPainted();
    int frames = 0;
    for (bool title = false; !title && frames < 60 * 10; ++frames) {
      Scheduler& clock = session.clock();
      clock.advanceUs(clock.nextTickUs() - clock.nowUs());
      title = ads->state() != 1;
      c.prepare(stage, w, h);
      c.draw();
      EXPECT_EQ(c.looksPainted(), before) << "frame " << frames << ", splash state "
                                          << (title ? -1 : ads->child("splash")->state());
      if (c.looksPainted() != before) break;
    }
    EXPECT_EQ(ads->state(), 2) << "the title shows";
  }
  SDL_DestroyRenderer(target);
  SDL_FreeSurface(screen);
}

}  // namespace
}  // namespace mg::app
