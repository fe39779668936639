// The ad and rating log the console cannot see, the settings behind the links and unit
// identifiers, and the walkthrough's lock against late notifications.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/ads.h"
#include "tools/console/console.h"

namespace mg {
namespace {

// Starts a session with chosen settings, drives it by console scripts or by calling the advert
// handlers directly, and judges the result mostly by counting log lines. The library is a member
// declared before the session, so it outlives the session that was given it.
class Offers : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
  }
  // Separate from SetUp because the settings have to be in the options before the session is
  // built. Each test calls this before anything that reads the session.
  void start(std::map<std::string, std::string> settings = {}) {
    console::SessionOptions o;
    o.settings.values = std::move(settings);
    session = std::make_unique<console::Session>(std::move(o), library);
    session->start();
  }
  // Each script gets a console of its own over the same session, so game state and clock carry on
  // from one call to the next.
  void run(const std::string& script) {
    console::Console c(*session);
    std::istringstream in(script);
    std::ostringstream out, err;
    ASSERT_EQ(c.run(in, out, err), console::Outcome::Ok) << err.str();
  }
  // Looks the screen up from the stage's root at each call. It dereferences the result unchecked,
  // so the root must be the Ads screen.
  game::shell::Ads& ads() { return *session->stage().root()->as<game::shell::Ads>(); }
  const std::deque<std::string>& lines() { return session->log().lines; }
  // Compares whole lines after adding the tag, so a longer line that merely contains the text is
  // not counted. Only lines still kept in the log can be found.
  long count(const std::string& line) {
    return std::count(lines().begin(), lines().end(), "[AdMobExample] " + line);
  }
  // Takes a mark, which is the log's size before an action, and counts only what was written after
  // it.
  long countFrom(std::size_t from, const std::string& line) {
    return std::count(lines().begin() + static_cast<long>(from), lines().end(),
                      "[AdMobExample] " + line);
  }
  static constexpr const char* kIntoTheGame =
      "wait 8300\npress Ads.play_btn\nrelease\npress Ads.next_btn\nrelease\n";

  Library library;
  std::unique_ptr<console::Session> session;
};

TEST_F(Offers, AFailedAdvertBringsUpTheStandardBannerOnlyWhileAGameRuns) {
  start({{"ads.fail", "true"}});
  run("wait 8300\n");
  // Failures on the title preload again but show no banner.
  EXPECT_GE(count("ERROR receiving ad, reason: 'No fill'"), 2);
  EXPECT_EQ(count("->display ad bottom center..."), 0);
  EXPECT_GE(count("Preoading interstitial.."), 2);
  EXPECT_GE(count("Preloading rewarded video.."), 2);
  run("press Ads.play_btn\nrelease\npress Ads.next_btn\nrelease\nwait 600\n");
  EXPECT_GE(count("->display ad bottom center..."), 1);
  EXPECT_GE(count("Requested show ad bottom center."), 1);
  // A failure whose type the client names otherwise is only logged.
  std::size_t mark = lines().size();
  ads().onFailedReceiveAd({AdEvent::Kind::FailedToReceive, false, false, "Network", "OTHER"});
  EXPECT_EQ(countFrom(mark, "ERROR receiving ad, reason: 'Network'"), 1);
  EXPECT_EQ(countFrom(mark, "->display ad bottom center..."), 0);
}

// With no fill at all the game keeps asking, gently: one pending load per kind, and waits
// that double from half a second up to a minute between the failures of a kind.
TEST_F(Offers, WithEveryAdvertFailingRequestsAndTheKeptLogStayFlatOverTwentyMinutes) {
  start({{"ads.fail", "true"}});
  run(kIntoTheGame);
  // Reads a running total, so the requests of one minute are the difference between two readings.
  auto requests = [&] { return session->global("Adverts")->get("requests")->asInt(); };
  std::vector<std::int64_t> perMinute;
  std::int64_t before = requests();
  // With waits doubling from half a second, and load time left out, a kind tries at 0, 0.5, 1.5,
  // 3.5, 7.5, 15.5, 31.5 and 63.5 seconds. One minute therefore holds seven tries, within the
  // eight allowed per kind.
  for (int minute = 1; minute <= 20; ++minute) {
    run("wait 60000\n");
    perMinute.push_back(requests() - before);
    before = requests();
    // Three kinds; a kind's eighth try in a row already waits over half a minute.
    ASSERT_LE(perMinute.back(), 3 * 8) << "minute " << minute;
  }
  // Once each kind waits a minute between tries: at most two tries of each in any minute.
  for (int minute = 11; minute <= 20; ++minute)
    EXPECT_LE(perMinute[minute - 1], 3 * 2) << "minute " << minute;
  EXPECT_GE(count("->display ad bottom center..."), 20);
  EXPECT_LE(lines().size(), headless::StreamLog::kKept);
  std::int64_t total = 0;
  for (auto n : perMinute) total += n;
  std::cout << "requests in 20 minutes of play with every advert failing: " << total
            << "; log lines kept " << lines().size() << "\n";
}

TEST_F(Offers, ARequestJoinsThePendingOneAndAnAdvertThatArrivesEndsTheWaiting) {
  start({{"ads.fail", "true"}});
  run(kIntoTheGame);
  run("wait 120000\n");
  auto requests = [&] { return session->global("Adverts")->get("requests")->asInt(); };
  // A banner asked for while one is pending is the same load.
  std::int64_t before = requests();
  // Both calls ask for a banner, yet the total may rise by one at most: by one if no banner load
  // was pending, by none if one was.
  ads().showAdBottomCenter();
  ads().showSmartBanner();
  EXPECT_LE(requests() - before, 1);
  // Fill comes back: within the longest wait every kind has arrived, and then no more retries.
  run("set Adverts.fail false\nwait 61000\n");
  before = requests();
  // This minute is as long as the longest wait between tries, so a retry still scheduled would
  // fall inside it and raise the total.
  run("wait 60000\n");
  EXPECT_EQ(requests(), before);
  EXPECT_EQ(session->global("Adverts")->get("interstitialReady"), Value(true));
  EXPECT_EQ(session->global("Adverts")->get("rewardedReady"), Value(true));
}

TEST_F(Offers, ADismissedAdvertPreloadsTheNextInterstitialAndARewardedVideoOnlyWhileLocked) {
  start();
  run(kIntoTheGame);
  struct Case {
    const char* what;
    bool unlocked;
    AdEvent event;
    // How many preload lines of each sort the handler must write. The two flags in the event mark
    // an interstitial and a rewarded video, in that order.
    long interstitials, rewarded;
  } cases[] = {
      {"interstitial dismissed", false, {AdEvent::Kind::ScreenDismissed, true, false}, 1, 0},
      {"rewarded dismissed, locked", false, {AdEvent::Kind::ScreenDismissed, false, true}, 1, 1},
      {"rewarded dismissed, unlocked", true, {AdEvent::Kind::ScreenDismissed, false, true}, 1, 0},
      {"rewarded failed, locked",
       false,
       {AdEvent::Kind::FailedToReceive, false, true, "x", "FAILED_TO_RECEIVE_AD"},
       0,
       1},
      {"rewarded failed, unlocked",
       true,
       {AdEvent::Kind::FailedToReceive, false, true, "x", "FAILED_TO_RECEIVE_AD"},
       0,
       0},
      {"rewarded closed, unlocked", true, {AdEvent::Kind::RewardedClosed, false, true}, 0, 0},
      {"reward alone", false, {AdEvent::Kind::Rewarded, false, true}, 0, 0},
  };
  for (const Case& c : cases) {
    // Sets the lock directly instead of playing a video, so each case starts from a known state
    // whatever the one before it did.
    game::myVar(ads()).setFlag("screenDismiss", c.unlocked);
    run("wait 1000\n");  // whatever the last case asked for has arrived
    std::size_t mark = lines().size();
    auto& a = ads();
    switch (c.event.kind) {
      case AdEvent::Kind::ScreenDismissed:
        a.onScreenDismissed(c.event);
        break;
      case AdEvent::Kind::FailedToReceive:
        a.onFailedReceiveAd(c.event);
        break;
      case AdEvent::Kind::RewardedClosed:
        a.onRewardedVideoClosed(c.event);
        break;
      default:
        a.onRewardedVideoRewarded(c.event);
        break;
    }
    // No time passes between the handler call and these counts, so the lines come from the handler
    // itself and not from a later retry.
    EXPECT_EQ(countFrom(mark, "Preoading interstitial.."), c.interstitials) << c.what;
    EXPECT_EQ(countFrom(mark, "Preloading rewarded video.."), c.rewarded) << c.what;
  }
  // The reward alone unlocks nothing.
  EXPECT_FALSE(game::myVar(ads()).flag("screenDismiss"));
  // Calling the handlers directly, even the closing one with the lock open, must not open the
  // walkthrough's link.
  EXPECT_TRUE(session->urls().opened.empty());
}

TEST_F(Offers, OnceUnlockedNoRewardedVideoIsPreloadedAgainInThatRun) {
  start();
  run(kIntoTheGame);
  // Accepts the offer and gives the video five seconds to play and close, which opens the lock the
  // rest of the test relies on.
  run("tap Ads.walk_btn\ntap Ads.watch_vid.vid_Btn\nwait 5000\n");
  ASSERT_TRUE(game::myVar(ads()).flag("screenDismiss"));
  EXPECT_EQ(count("Showing preloaded rewarded video."), 1);
  EXPECT_EQ(count("Waiting for rewarded video display..."), 1);
  EXPECT_EQ(count("Rewarded video closed."), 1);
  // The closing itself asked for the next video before the lock opened; after that, none.
  std::size_t mark = lines().size();
  run("wait 1000\n");
  // The three notifications that asked for a rewarded video while locked, or followed one, are
  // repeated with the lock open. The wait after them leaves time for a delayed preload to show up
  // in the log.
  ads().onScreenDismissed({AdEvent::Kind::ScreenDismissed, false, true});
  ads().onFailedReceiveAd(
      {AdEvent::Kind::FailedToReceive, true, true, "x", "FAILED_TO_RECEIVE_AD"});
  ads().onRewardedVideoClosed({AdEvent::Kind::RewardedClosed, false, true});
  run("wait 3000\n");
  EXPECT_EQ(countFrom(mark, "Preloading rewarded video.."), 0);
  // A late closing opens the walkthrough no second time.
  EXPECT_EQ(session->urls().opened.size(), 1u);
}

TEST_F(Offers, YesWithoutAVideoLogsItAndLeavesTheWalkthroughLocked) {
  start({{"ads.fail", "true"}});
  run(kIntoTheGame);
  run("tap Ads.walk_btn\ntap Ads.watch_vid.vid_Btn\n");
  // With every load failing there is no video to show, so Yes is answered by this line alone. No
  // wait is needed before checking, as the answer is logged at once.
  EXPECT_EQ(count("The rewarded video is not yet preloaded!"), 1);
  EXPECT_EQ(count("Showing preloaded rewarded video."), 0);
  EXPECT_FALSE(game::myVar(ads()).flag("screenDismiss"));
}

TEST_F(Offers, OnADeviceWithoutTheAdClientTheOfferOnlyCloses) {
  start({{"ads.supported", "false"}});
  run(kIntoTheGame);
  run("tap Ads.walk_btn\ntap Ads.watch_vid.vid_Btn\nwait 6000\n");
  // Gathers the advert lines in order and leaves out the rating ones, which share the same tag.
  // The list is compared as a whole, so a single request or preload line would fail the test.
  std::vector<std::string> ad;
  for (const auto& l : lines())
    if (l.starts_with("[AdMobExample] ") && !l.starts_with("[AdMobExample] RateBox"))
      ad.push_back(l);
  const std::vector<std::string> expected{
      "[AdMobExample] AdMob v7.0-sim Initialized!",
      "[AdMobExample] AdMob is not supported on this platform.",
      "[AdMobExample] Waiting for rewarded video to preload.",
  };
  EXPECT_EQ(ad, expected);
  EXPECT_FALSE(game::myVar(ads()).flag("screenDismiss"));
  // The offer has to be fully put away: its flag is cleared and its window hidden, though no video
  // was shown and the lock stays closed.
  EXPECT_FALSE(game::myVar(ads()).flag("Hint_clicked"));
  EXPECT_FALSE(ads().self().child("watch_vid")->visible);
}

TEST_F(Offers, LinksAndUnitIdentifiersComeFromTheSettingsAndUnitsAreNeverLogged) {
  start({{"bta", "ca-app-pub-1111/banner-secret"},
         {"ita", "ca-app-pub-2222/inter-secret"},
         {"mta", "ca-app-pub-3333/reward-secret"},
         {"link.maker", "https://example.org/maker"},
         {"link.walkthrough", "https://example.org/walk"},
         {"link.promotion", ""}});
  // Each unit identifier must reach its own field; the three values differ, so a mix-up would be
  // noticed.
  EXPECT_EQ(ads().bta, "ca-app-pub-1111/banner-secret");
  EXPECT_EQ(ads().ita, "ca-app-pub-2222/inter-secret");
  EXPECT_EQ(ads().mta, "ca-app-pub-3333/reward-secret");
  run("wait 8300\ntap Ads.menubg1.more_btn\npress Ads.promo.store\nrelease\n");
  run("press Ads.play_btn\nrelease\npress Ads.next_btn\nrelease\n");
  // The walkthrough opens twice here: once as the reward for the video, and once straight from the
  // second tap because the lock is open by then. That is why its address stands twice in the
  // expected list.
  run("tap Ads.walk_btn\ntap Ads.watch_vid.vid_Btn\nwait 5000\ntap Ads.walk_btn\n");
  // An empty address opens nothing.
  const std::vector<std::string> expected{"https://example.org/maker", "https://example.org/walk",
                                          "https://example.org/walk"};
  EXPECT_EQ(session->urls().opened, expected);
  // Every unit identifier set above contains this word, so one search of each line covers all
  // three.
  for (const auto& l : lines()) EXPECT_EQ(l.find("secret"), std::string::npos) << l;
}

TEST_F(Offers, TheRatingPromptIsMadeOnceAndLogsItsNews) {
  start();
  EXPECT_EQ(count("RateBox v2.1-sim"), 1);
  struct Case {
    const char* answer;
    const char* line;
  } cases[] = {{"rated", "User did rate!"},
               {"later", "user declined to rate."},
               {"never", "user will never rate!"},
               {"offline", "Prompt could not be shown (internet connection?)"},
               {"shown", "Prompt is showing"}};
  for (const Case& c : cases) {
    std::size_t mark = lines().size();
    run(std::string("call Rating.answer ") + c.answer + "\n");
    EXPECT_EQ(countFrom(mark, c.line), 1) << c.answer;
    // The log must grow by exactly one line, so an answer that also wrote something else would
    // fail even if its own line were right.
    EXPECT_EQ(lines().size(), mark + 1) << c.answer;
  }
}

TEST_F(Offers, WithoutTheRatingFacilityThereIsNoPromptButRateStillAsks) {
  start({{"rating.supported", "false"}});
  EXPECT_EQ(count("Rating prompts are available on phones only."), 1);
  EXPECT_EQ(count("RateBox v2.1-sim"), 0);
  // The button is pressed on the title screen, after the opening has passed; the ratings page is
  // asked for even though the prompt is unavailable.
  run("wait 8300\npress Ads.rateBtn\nrelease\n");
  EXPECT_EQ(count("Showing ratings page now..."), 1);
}

}  // namespace
}  // namespace mg
