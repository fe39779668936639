#pragma once
// The document controller `Ads`: the root element, its nine document states and everything that
// outlives one screen. Scene elements reach it with `Ads::of(*this)` and call its operations and
// fields by name; the console reaches the same names through `fields` (`call Ads.nxtpage`).
//
// Subsystems built in their own folders attach themselves here with one line each in ads.cpp
// (see `Ads::onCreate`): they own a class that Ads holds and bind their operations into `fields`.

#include <memory>
#include <string>
#include <vector>

#include "runtime/behaviour.h"
#include "runtime/scheduler.h"
#include "runtime/services.h"
#include "runtime/value.h"

namespace mg::game::inventory {
class Inventory;
}

namespace mg::game::shell {

// Document states of the controller.
enum DocState { kStartup = 1, kTitle, kInstructions, kMain, kF1, kF2, kF3, kF4, kEnd };

// One room view: where its arrows lead and which of them show on entry.
struct RoomView {
  int state;
  const char* label;
  const char* pframe;
  bool leftShown, rightShown, upShown;
  const char* left;   // Tstr
  const char* right;  // Rstr
  const char* up;     // Ustr, or null to leave it as it is
};
// The five room views, states 4 to 8; null for any other state.
const RoomView* roomView(int state);

// Seconds of play between two ad breaks.
inline constexpr double kBreakEverySeconds = 480;

class Ads : public Behaviour {
  MG_BEHAVIOUR_KIND(Ads, Behaviour)

  Ads();
  ~Ads() override;

  // The root's controller, for scene elements that call upward.
  static Ads& of(const Behaviour& anyElementBehaviour);

  void onCreate() override;
  void onEnter(int state) override;

  // --- Screen flow --------------------------------------------------------------------------
  bool gametimeStart = false;  // a game is running
  bool gametimePause = false;  // the in-game menu is open
  bool gameStatus = false;     // the play-through has ended
  bool timedeactive = false;   // in the background while a game runs
  bool once = false;           // the once-per-game set-up has run for this game
  int score = 0;
  int timerunss = 0;       // seconds of play
  double timeCnt = 0;      // seconds left to the next ad break (of kBreakEverySeconds)
  std::string min, sec;    // the two halves of the clock text
  std::vector<int> array;  // the inventory order list, newest first
  bool bg_mut = false, ef_mut = false;
  std::string Tstr, Rstr, Ustr;  // arrow targets (labels)
  int zm = 0;                    // join counter of the take animation
  TimerHandle tInt;              // the ad countdown
  TimerHandle gid;               // the game clock
  int total = 63;                // item ids run from 1 to total

  // --- Ad break, lifecycle, sound objects ---------------------------------------------------
  bool adStatus = false;
  bool hasWifi = false;
  std::string bgSndObj, bgChannel;           // the library sound of the background loop
  std::string subSoundObj, subSoundChannel;  // the effect played last
  std::string bta, ita, mta;                 // ad-unit identifiers, from the settings

  // --- Values that only travel into the saved game -----------------------------------------
  ValueList backArray, puzzlearry, arr, dummyarry;
  ValueList clueArr{Value(std::string())};
  int objectTaken = 0, ans = 0, gesec = 0, sub = 0, mm = 0, ksk = 0;
  std::string pFrame;
  TimerHandle cleartimer;
  std::weak_ptr<Element> anothermov, dummymovieclip, sizingMc;

  // --- Input lock: one switch over the whole game, not a count -------------------------------
  void DisabledFunc();
  void EnabledFunc();

  // --- Sound (sound.cpp) ----------------------------------------------------------------------
  void playSound(const std::string& name);  // an effect, once, unless effects are muted
  void startBackgroundLoop();               // the set-up's new `bgSound` loop, unless muted
  void soundFun_new();                      // restart the loop if nothing forbids it
  void BgonFun();                           // the loop from its start, no questions asked

  // --- Screens --------------------------------------------------------------------------------
  void play_fun();    // Play pressed: asks first over a game in progress
  void newGameYes();  // the question's Yes: as Play
  void newGameNo();   // the question's No: everything as it was
  bool savedGameInProgress() const;
  void playNow1();         // Play: new game, instructions page
  void loadbtn_fun();      // Continue
  void nxtpage();          // Next: into "main"
  void playNow();          // Play again, after the end screen
  void menubtnFun1();      // title menu panel open
  void hm_fun();           // Home on the title menu panel
  void menubtnFun();       // in-game menu open (pauses the clock)
  void menuTween();        // in-game menu closed
  void mg_btn();           // Home from the in-game menu
  void coomonfunscalls();  // the once-per-game set-up
  void resetvaribl();      // the play-through variables back to their start values
  void deselect();         // every icon to state 1, the held slots' markers to state 1

  // --- Room views -----------------------------------------------------------------------------
  void Left_btnFun();
  void Right_btnFun();
  void Up_btnFun();
  void Down_btnFun();

  // --- Play clock and ad break (clock.cpp) ---------------------------------------------------
  void gametimer();
  void timerFun();
  void initAds();
  bool playCounts() const;  // the pause conditions the clock and the countdown share
  Element* adBreak() const { return el("nMc"); }

  // --- Saved game (game/state/saved_game.cpp) -------------------------------------------------
  void saveFun();
  void loadFun();
  // What a save writes, into `to`, and nothing else: no flush, no log, no timer.
  void saveTo(KeyValueStore& to) const;

  // --- Lifecycle and connectivity (lifecycle.cpp) ---------------------------------------------
  void isConnectionOn();
  void banner_new();          // the banner again after a reconnection
  void subscribeNetwork();    // start-up: network-change notifications
  void subscribeLifecycle();  // start-up: activation, deactivation, keys
  void handleActivate();
  void onResume();
  void handleDeactivate();
  void handleKeys(Key key);

  // --- Adverts, rating and links (adverts.cpp) ----------------------------------------------
  void AdMobExample();
  void showSmartBanner();
  void showAdBottomCenter();
  void destroyAd();
  void preloadInterstitialAd();
  void showInterstitialAd();
  void showPendingInterstitial();
  void preloadRewardedVideoAd();
  void showPendingRewardedVideo();
  // Notifications of the ad client.
  void onFailedReceiveAd(const AdEvent& e);
  void onReceiveAd(const AdEvent& e);
  void onScreenPresented(const AdEvent& e);
  void onScreenDismissed(const AdEvent& e);
  void onLeaveApplication(const AdEvent& e);
  void onRewardedVideoOpened(const AdEvent& e);
  void onRewardedVideoStarted(const AdEvent& e);
  void onRewardedVideoRewarded(const AdEvent& e);
  void onRewardedVideoClosed(const AdEvent& e);
  void showVideoCard(int secondsLeft);
  void RateBoxExample();
  void rateBoxFun();
  void showRatingsPageNow();

  // --- Outside links and the walkthrough offer (offers.cpp) ---------------------------------
  enum Link { kMakerLink, kWalkthroughLink, kPromotionLink };
  // The address a link opens, from the settings or our own default; empty opens nothing.
  std::string linkAddress(Link link) const;
  void openLink(Link link);
  void inst_fun();    // the maker's page in the store
  void walk_fun();    // the walkthrough button
  void playVideo();   // Yes or No on the offer
  void playnofun();   // the offer closed once the rewarded video has
  void bindOffers();  // the operations above, for the console

  // --- Subsystems owned by the controller --------------------------------------------------
  inventory::Inventory& inventory();

  // Helpers for scene code.
  Element* el(std::string_view path) const { return self().find(path); }
  int videoShowing_ = 0;  // which showing of the rewarded video the card's ticks belong to
  void gotoLabel(const std::string& label) { self().gotoAndStop(label); }
  void log(const std::string& line) const;
  // "[AdMobExample] " + line, the prefix of the ad and rating log.
  void adLog(const std::string& line) const;

 private:
  void bindFields();
  void bindShellServices();  // sound, clock, lifecycle and saved-game operations for the console
  // One walk over the interface list: updates `hasWifi` and tells whether any was active.
  bool walkInterfaces();
  void goOnline();
  void showOfflineNotice();
  void enterStartup();
  void enterTitle();
  void enterInstructions();
  void enterRoom(int state);
  void enterEnd();
  // Arms a child control with one of the controller's operations.
  void armChild(Element* control, PointerKind kind, const std::string& op, void (Ads::*fn)());

  std::unique_ptr<inventory::Inventory> inventory_;
};

void registerShell(BehaviourRegistry& registry);

}  // namespace mg::game::shell
