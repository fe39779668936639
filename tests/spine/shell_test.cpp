// What the console scripts cannot reach: the store's own content at the title screen, the
// splash's ad calls at their states, a device without the ad client.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/shell/ads.h"
#include "tools/console/session.h"

namespace mg::game::shell {
namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
  }
  void start(Settings settings = {}) {
    console::SessionOptions o;
    o.settings = std::move(settings);
    session = std::make_unique<console::Session>(std::move(o), library);
    session->start();
  }
  Element* ads() { return session->stage().root(); }
  Element* splash() { return ads()->child("splash"); }
  bool logged(const std::string& line) {
    const auto& l = session->log().lines;
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  void untilSplashState(int state) {
    for (int guard = 0; guard < 100000 && splash() && splash()->state() < state; ++guard)
      session->clock().advanceMs(1);
  }
  Library library;
  std::unique_ptr<console::Session> session;
};

TEST_F(ShellTest, TheSplashShowsThePendingInterstitialAtState245ThenTheTitleAt250) {
  start();
  EXPECT_TRUE(logged("[AdMobExample] Waiting for rewarded video to preload."));
  EXPECT_TRUE(logged("[AdMobExample] Waiting for interstitial to preload."));
  ASSERT_NE(splash(), nullptr);
  // The splash reaches its controller the way every scene element does.
  EXPECT_EQ(&Ads::of(*splash()->behaviour()), ads()->as<Ads>());
  untilSplashState(244);
  ASSERT_NE(splash(), nullptr);
  EXPECT_FALSE(logged("[AdMobExample] Showing preloaded interstitial."));
  untilSplashState(245);
  ASSERT_NE(splash(), nullptr);
  EXPECT_EQ(splash()->state(), 245);
  EXPECT_TRUE(logged("[AdMobExample] Showing preloaded interstitial."));
  EXPECT_EQ(ads()->state(), kStartup);
  untilSplashState(250);
  EXPECT_EQ(ads()->label(), "playpage");
  EXPECT_EQ(splash(), nullptr);
}

TEST_F(ShellTest, WithoutAnAdClientTheSplashStillWaitsForARewardedVideoAndReachesTheTitle) {
  Settings s;
  s.values["ads.supported"] = "false";
  start(s);
  EXPECT_TRUE(logged("[AdMobExample] AdMob is not supported on this platform."));
  EXPECT_TRUE(logged("[AdMobExample] Waiting for rewarded video to preload."));
  EXPECT_FALSE(logged("[AdMobExample] Preloading rewarded video.."));
  session->clock().advanceMs(8300);
  EXPECT_EQ(ads()->label(), "playpage");
  EXPECT_FALSE(logged("[AdMobExample] The interstitial is not yet preloaded!"));
}

TEST_F(ShellTest, ContinueFollowsTheStoredLastFrame) {
  struct Case {
    const char* what;
    std::optional<Value> lastFrame;  // none: an empty store
    bool otherKey;
    int buttonState;
    bool armed;
  } cases[] = {
      {"empty store", std::nullopt, false, 1, false},
      {"a room view recorded", Value(6), false, 2, true},
      {"keys but lastFrame 0", Value(0), true, 1, false},
      {"keys but no lastFrame", std::nullopt, true, 1, false},
  };
  for (const auto& c : cases) {
    start();
    KeyValueStore& store = session->store();
    store.clear();
    if (c.otherKey) store.set("score", Value(14));
    if (c.lastFrame) store.set("lastFrame", *c.lastFrame);
    session->clock().advanceMs(8300);
    Element* load = ads()->child("loadbtn");
    ASSERT_NE(load, nullptr) << c.what;
    EXPECT_EQ(load->state(), c.buttonState) << c.what;
    EXPECT_EQ(load->listens(PointerKind::Tap, "loadbtn_fun"), c.armed) << c.what;
  }
}

TEST_F(ShellTest, ARoomViewRecordsItselfInTheStoreWithoutFlushing) {
  start();
  session->clock().advanceMs(8300);
  Ads& a = *ads()->as<Ads>();
  a.playNow1();
  a.nxtpage();
  EXPECT_EQ(session->store().get("lastFrame"), Value(kMain));
  a.Left_btnFun();
  EXPECT_EQ(session->store().get("lastFrame"), Value(kF1));
  session->restart();
  EXPECT_EQ(session->store().size(), 0u);
}

}  // namespace
}  // namespace mg::game::shell
