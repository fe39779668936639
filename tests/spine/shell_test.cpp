// What the console scripts cannot reach: the store's own content at the title screen, the
// splash's ad calls at their states, a device without the ad client.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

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
  // Replaces the session, so pointers and references taken from an earlier one end here; the tests
  // fetch the store and the elements after it.
  void start(Settings settings = {}) {
    console::SessionOptions o;
    o.settings = std::move(settings);
    session = std::make_unique<console::Session>(std::move(o), library);
    session->start();
  }
  Element* ads() { return session->stage().root(); }
  // Null once the splash has left the scene, as it has when the title is up.
  Element* splash() { return ads()->child("splash"); }
  bool logged(const std::string& line) {
    const auto& l = session->log().lines;
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // Moves the clock one millisecond at a time so that a state is not stepped over. The splash is
  // looked up anew on each turn because it goes away at the title; that ends the loop too, and
  // 100000 turns are the limit if the state does not come.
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
  // One state short of the ad call, to show that it comes at 245 and not earlier.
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
  // The wait is announced although no preload was begun.
  EXPECT_FALSE(logged("[AdMobExample] Preloading rewarded video.."));
  session->clock().advanceMs(8300);
  EXPECT_EQ(ads()->label(), "playpage");
  EXPECT_FALSE(logged("[AdMobExample] The interstitial is not yet preloaded!"));
}

TEST_F(ShellTest, ContinueFollowsTheStoredLastFrame) {
  // Continue is offered on lastFrame alone: other keys in the store make no difference, and 0
  // counts as no room view.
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
    // The store is filled before the clock moves, so the title finds it in place when it comes up.
    if (c.otherKey) store.set("score", Value(14));
    if (c.lastFrame) store.set("lastFrame", *c.lastFrame);
    session->clock().advanceMs(8300);
    Element* load = ads()->child("loadbtn");
    ASSERT_NE(load, nullptr) << c.what;
    EXPECT_EQ(load->state(), c.buttonState) << c.what;
    EXPECT_EQ(load->listens(PointerKind::Tap, "loadbtn_fun"), c.armed) << c.what;
  }
}

// A saved number the game cannot have written reads as its start value, with one line saying so;
// a saved game that lost its room view goes on in the hall.
TEST_F(ShellTest, ContinueReadsOutOfRangeSavedNumbersAsTheirStartValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* key;
    Value stored;
    int room;     // the room view Continue enters
    Value reads;  // what the field then holds (empty: not checked, the room rewrites it)
  } cases[] = {
      {"lastFrame", Value(1), kMain, {}},
      {"lastFrame", Value(9), kMain, {}},
      {"lastFrame", Value(INT64_MAX), kMain, {}},
      {"lastFrame", Value(-1e300), kMain, {}},
      {"TopCount", Value(INT64_MAX), kF2, Value(0)},
      {"TopCount1", Value(-1), kF2, Value(0)},
      {"IconCount", Value(nan), kF2, Value(0.0)},
      {"score", Value(1e300), kF2, Value(0)},
      {"timerunss", Value(INT64_MAX), kF2, Value(0)},
      {"timeCnt", Value(nan), kF2, Value(0.0)},
      {"timeCnt", Value(-3), kF2, Value(0.0)},
      {"array", Value(ValueList{Value(12), Value(999), Value(12), Value(-1), Value(3)}), kF2,
       Value(ValueList{Value(12), Value(3)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + format(c.stored));
    start();
    KeyValueStore& store = session->store();
    store.set("lastFrame", Value(kF2));
    // For the lastFrame rows this overwrites the kF2 set just above; the other rows keep it and so
    // should land in kF2.
    store.set(c.key, c.stored);
    session->clock().advanceMs(8300);
    // Lines from here on come from Continue and the time after it; what was logged up to the title
    // is left out.
    const std::size_t before = session->log().lines.size();
    ads()->as<Ads>()->loadbtn_fun();
    session->clock().advanceMs(100);
    EXPECT_EQ(ads()->state(), c.room);
    // A key belongs either to MyVar or to the fields of the Ads controller, as score and array do;
    // MyVar is asked first.
    Fields* fields = session->global("MyVar");
    if (!fields->hasField(c.key)) fields = &ads()->behaviour()->fields;
    if (!c.reads.isEmpty()) {
      // In the array row 12, 999, 12, -1, 3 comes back as 12, 3: 999, -1 and the second 12 are
      // gone.
      EXPECT_EQ(fields->get(c.key), c.reads);
    }
    std::size_t said = 0;
    for (std::size_t k = before; k < session->log().lines.size(); ++k) {
      const std::string& l = session->log().lines[k];
      // Adds 1 for a line that names the key and has either wording. The key is matched as a part
      // of the line, so a TopCount row would also count a line about TopCount1.
      said += l.find(c.key) != std::string::npos && (l.find("out of range") != std::string::npos ||
                                                     l.find("dropped") != std::string::npos);
    }
    // One line for the key, even when several elements of the array go.
    EXPECT_EQ(said, 1u);
  }
}

TEST_F(ShellTest, ARoomViewRecordsItselfInTheStoreWithoutFlushing) {
  start();
  session->clock().advanceMs(8300);
  Ads& a = *ads()->as<Ads>();
  a.playNow1();
  a.nxtpage();
  // Entering a view writes its number into the store at once, with no save asked for.
  EXPECT_EQ(session->store().get("lastFrame"), Value(kMain));
  a.Left_btnFun();
  EXPECT_EQ(session->store().get("lastFrame"), Value(kF1));
  // The restart is the check that nothing was flushed: the recorded view is gone with the old
  // store.
  session->restart();
  EXPECT_EQ(session->store().size(), 0u);
}

}  // namespace
}  // namespace mg::game::shell
