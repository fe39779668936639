// The controller's calls into the ad client and the rating facility, with their log lines.

#include <string>

#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"

namespace mg::game::shell {

namespace {
// How long the ad service's rewarded video plays, counted down on its card.
constexpr int kRewardedVideoSeconds = 5;
}  // namespace

// Puts one fixed prefix on the line and hands it to log(), so the ad and rating messages of these
// methods can be picked out of the game's other output.
void Ads::adLog(const std::string& line) const {
  log("[AdMobExample] " + line);
}

// Sets up the ad client and routes its notifications to the on... handlers below. With no client,
// or an unsupported one, it returns before anything is initialised or subscribed, so none of those
// handlers is registered.
void Ads::AdMobExample() {
  AdClient* ad = stage().services().ads;
  // The client may be null here, as its check comes only further down; the version then stays
  // empty.
  const std::string version = ad ? ad->version() : "";
  adLog("AdMob v" + version + " Initialized!");
  if (!ad || !ad->supported()) {
    adLog("AdMob is not supported on this platform.");
    return;
  }
  adLog("AdMob supported on this platform.");
  adLog("initializing AdMob...");
  ad->initialise(bta);
  adLog("AdMob v" + version + " Initialized!");
  // One listener receives every notification and picks the handler by kind. A kind without a case
  // falls through the switch and is ignored, so a new one needs its own line here.
  ad->onEvent([this](const AdEvent& e) {
    switch (e.kind) {
      case AdEvent::Kind::FailedToReceive:
        return onFailedReceiveAd(e);
      case AdEvent::Kind::Received:
        return onReceiveAd(e);
      case AdEvent::Kind::ScreenPresented:
        return onScreenPresented(e);
      case AdEvent::Kind::ScreenDismissed:
        return onScreenDismissed(e);
      case AdEvent::Kind::LeftApplication:
        return onLeaveApplication(e);
      case AdEvent::Kind::RewardedOpened:
        return onRewardedVideoOpened(e);
      case AdEvent::Kind::RewardedStarted:
        return onRewardedVideoStarted(e);
      case AdEvent::Kind::Rewarded:
        return onRewardedVideoRewarded(e);
      case AdEvent::Kind::RewardedClosed:
        return onRewardedVideoClosed(e);
    }
  });
}

// --- Notifications of the ad client ------------------------------------------------------------

static bool walkthroughUnlocked(const Ads& ads) {
  // The flag is set when a rewarded video closes. Once it is set, the handlers below stop
  // preloading rewarded videos and walk_fun opens the link without making the offer.
  return myVar(ads).flag("screenDismiss");
}

// Requests a replacement for whichever format failed; a rewarded video is requested again only
// while the walkthrough is locked. The banner request also needs gametimeStart, so a failure
// before play begins puts no banner up.
void Ads::onFailedReceiveAd(const AdEvent& e) {
  adLog("ERROR receiving ad, reason: '" + e.reason + "'");
  if (e.interstitial) preloadInterstitialAd();
  if (!walkthroughUnlocked(*this) && e.rewarded) preloadRewardedVideoAd();
  if (e.typeName == "FAILED_TO_RECEIVE_AD" && gametimeStart) showAdBottomCenter();
}

void Ads::onReceiveAd(const AdEvent& e) {
  // A 320 by 50 ad that is no interstitial logs "Received ad:false:320x50".
  adLog("Received ad:" + std::string(e.interstitial ? "true" : "false") + ":" +
        std::to_string(e.width) + "x" + std::to_string(e.height));
}

void Ads::onScreenPresented(const AdEvent&) {
  adLog("Screen Presented.");
}

void Ads::onScreenDismissed(const AdEvent& e) {
  adLog("Screen Dismissed.");
  preloadInterstitialAd();
  if (!walkthroughUnlocked(*this) && e.rewarded) preloadRewardedVideoAd();
}

void Ads::onLeaveApplication(const AdEvent&) {
  adLog("Leave Application.");
}

void Ads::onRewardedVideoOpened(const AdEvent&) {
  adLog("Rewarded video opened.");
}

void Ads::onRewardedVideoStarted(const AdEvent&) {
  adLog("Rewarded video started.");
  // A new number makes any tick still pending from an earlier video stale before this countdown
  // starts.
  ++videoShowing_;
  showVideoCard(kRewardedVideoSeconds);
}

// The card over the game while the video plays: "Video" and the seconds left, a tick a second.
void Ads::showVideoCard(int secondsLeft) {
  Element* card = el("videoCard");
  if (!card) return;
  card->visible = true;
  card->text = std::to_string(secondsLeft);
  // The countdown stops at 1 and the card stays up; onRewardedVideoClosed hides it. From 5, the
  // card reads 5, 4, 3, 2, 1, with the last text set four seconds after the start.
  if (secondsLeft <= 1) return;
  // The tick keeps the number current when it was scheduled. If a video starts as 1 and closes,
  // the counter is 2, so the waiting tick does nothing and cannot bring the card back.
  after(1000, [this, showing = videoShowing_, secondsLeft] {
    if (showing == videoShowing_) showVideoCard(secondsLeft - 1);
  });
}

// The reward itself unlocks nothing: closing the video does, watched to the end or not.
void Ads::onRewardedVideoRewarded(const AdEvent&) {}

void Ads::onRewardedVideoClosed(const AdEvent& e) {
  adLog("Rewarded video closed.");
  ++videoShowing_;
  if (Element* card = el("videoCard")) card->visible = false;
  if (!walkthroughUnlocked(*this) && e.rewarded) preloadRewardedVideoAd();
  // Past this point runs only for the close that unlocks the walkthrough; later closes neither
  // touch the offer nor open the link.
  if (walkthroughUnlocked(*this)) return;
  // Hides the offer and clears Hint_clicked, which playCounts checks, so the offer no longer holds
  // the play clock.
  playnofun();
  myVar(*this).setFlag("screenDismiss", true);
  openLink(kWalkthroughLink);
}

// Gives the client only if it exists and supports the platform, otherwise null. The banner and
// full-screen ad methods below use it, so on other platforms they make no client call.
static AdClient* supportedClient(const Ads& ads) {
  AdClient* ad = ads.stage().services().ads;
  return ad && ad->supported() ? ad : nullptr;
}

void Ads::showSmartBanner() {
  AdClient* ad = supportedClient(*this);
  if (!ad) return;
  adLog("->display smart banner.");
  ad->showBanner(true, "center", "bottom");
  adLog("Requested show smart banner.");
}

void Ads::showAdBottomCenter() {
  AdClient* ad = supportedClient(*this);
  if (!ad) return;
  adLog("->display ad bottom center...");
  ad->showBanner(false, "center", "bottom");
  adLog("Requested show ad bottom center.");
}

// goOnline calls this before banner_new, so the old banner is removed before a new one is
// requested.
void Ads::destroyAd() {
  AdClient* ad = supportedClient(*this);
  if (!ad) return;
  adLog("Destroying ad.");
  ad->removeBanner();
  adLog("->ad destroyed");
}

void Ads::preloadInterstitialAd() {
  AdClient* ad = supportedClient(*this);
  if (!ad) return;
  adLog("Preoading interstitial..");
  // False asks for loading without showing; showPendingInterstitial presents the result later. A
  // refused request is only logged, not repeated here.
  if (!ad->loadInterstitial(ita, false)) {
    adLog("Can't load right now- did you wait for the old interstitial to finish?");
    return;
  }
  adLog("Waiting for interstitial to preload.");
}

void Ads::showInterstitialAd() {
  AdClient* ad = supportedClient(*this);
  if (!ad) return;
  adLog("Loading interstitial..");
  // True lets the interstitial show itself once loaded, so no later call is needed. The ad-break
  // animation calls this on its last state.
  if (!ad->loadInterstitial(ita, true)) {
    adLog("Can't load right now- did you wait for the old interstitial to finish?");
    return;
  }
  adLog("Waiting for interstitial to auto-show.");
}

void Ads::showPendingInterstitial() {
  AdClient* ad = supportedClient(*this);
  if (!ad) return;
  // Shows only what is already loaded and starts no load of its own. The ad break calls this on
  // entering "ends", and play goes on without an ad if none is ready.
  if (!ad->interstitialReady()) {
    adLog("The interstitial is not yet preloaded!");
    return;
  }
  adLog("Showing preloaded interstitial.");
  ad->showInterstitial();
}

void Ads::preloadRewardedVideoAd() {
  if (AdClient* ad = supportedClient(*this)) {
    adLog("Preloading rewarded video..");
    if (!ad->loadRewarded(mta, false)) {
      adLog("Can't load right now- did you wait for the old rewarded video to finish?");
      return;
    }
  }
  adLog("Waiting for rewarded video to preload.");
}

// playVideo calls this after a Yes while the walkthrough is locked. It returns without waiting for
// playback; the card and the unlocking follow from the started and closed notifications.
void Ads::showPendingRewardedVideo() {
  AdClient* ad = supportedClient(*this);
  if (!ad) return;
  if (!ad->rewardedReady()) {
    adLog("The rewarded video is not yet preloaded!");
    return;
  }
  adLog("Showing preloaded rewarded video.");
  ad->showRewarded();
  adLog("Waiting for rewarded video display...");
}

void Ads::RateBoxExample() {
  RatingService* rating = stage().services().rating;
  if (!rating || !rating->supported()) {
    adLog("Rating prompts are available on phones only.");
    return;
  }
  rating->create("574735",
                 {{"title", "Rate This App"},
                  {"message", "If you like this app, please rate it!"},
                  {"rate", "Rate Now"},
                  {"later", "Ask Me Later"},
                  {"never", "Don't ask again"}},
                 0, 3, 0);
  rating->reportLaunch();
  // The player's answers are only logged; none of them changes game state.
  rating->onEvent([this](const RatingEvent& e) {
    switch (e.kind) {
      case RatingEvent::Kind::Rated:
        adLog("User did rate!");
        break;
      case RatingEvent::Kind::RemindLater:
        adLog("user declined to rate.");
        break;
      case RatingEvent::Kind::Declined:
        adLog("user will never rate!");
        break;
      case RatingEvent::Kind::Error:
        adLog("Prompt could not be shown (internet connection?)");
        break;
      case RatingEvent::Kind::Launched:
        adLog("Prompt is showing");
        break;
    }
  });
  adLog("RateBox v" + rating->version());
}

void Ads::rateBoxFun() {
  showRatingsPageNow();
}

// Needs only the rating service to exist, not a prompt set up by RateBoxExample first.
void Ads::showRatingsPageNow() {
  adLog("Showing ratings page now...");
  if (RatingService* rating = stage().services().rating) rating->openRatingPage();
}

}  // namespace mg::game::shell
