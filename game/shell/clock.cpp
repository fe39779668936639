// The play clock, the score and the ad countdown with its break.
//
// Both timers tick every second for as long as they run; whether a tick counts is decided at
// the tick itself, so a pause never touches a timer.

#include <string>

#include "game/shell/ads.h"
#include "game/shell/shell_parts.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"

namespace mg::game::shell {

namespace {

constexpr double kTickMs = 1000;

// At least two digits; longer stays as it is (100 minutes show as "100").
std::string twoDigits(long long n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

bool Ads::playCounts() const {
  const MyVar& mv = myVar(*this);
  if (!gametimeStart || timedeactive || gametimePause) return false;
  if (mv.flag("monVal") || mv.flag("Hint_clicked")) return false;
  Element* brk = adBreak();
  return !(brk && brk->label() == "adv");
}

void Ads::gametimer() {
  if (!playCounts()) return;
  ++timerunss;
  min = twoDigits(timerunss / 60);
  sec = twoDigits(timerunss % 60);
  score += 7;
  if (Element* t = el("timer_txt")) t->text = min + ":" + sec;
}

void Ads::timerFun() {
  if (gameStatus || !playCounts()) return;
  timeCnt -= 1;
  const std::string left = formatReal(timeCnt);
  log(left);
  if (Element* t = el("txt1")) t->text = left;
  if (timeCnt > 0) return;
  timeCnt = kBreakEverySeconds;
  if (Element* brk = adBreak()) brk->gotoAndStop("adv");
  tInt.startRepeating(scheduler(), kTickMs, [this] { timerFun(); });
}

void Ads::initAds() {
  timeCnt = kBreakEverySeconds;
  tInt.startRepeating(scheduler(), kTickMs, [this] { timerFun(); });
}

// --- The two texts ----------------------------------------------------------------------------

void ClockReadout::onEnter(int state) {
  if (state != 1) return;
  const Ads& ads = Ads::of(*this);
  self().text = twoDigits(ads.timerunss / 60) + ":" + twoDigits(ads.timerunss % 60);
}

void CountdownReadout::onEnter(int state) {
  if (state != 1) return;
  const Ads& ads = Ads::of(*this);
  self().text = ads.timeCnt > 0 ? formatReal(ads.timeCnt) : "";
}

// --- The ad-break element and its animation ---------------------------------------------------

void AdBreak::onEnter(int state) {
  self().stop();
  if (state == 1) {
    // Idle between breaks: it must never catch a tap meant for the room below.
    self().mouseEnabled = false;
    self().mouseChildren = false;
  } else if (self().label() == "ends") {
    Ads::of(*this).showPendingInterstitial();
  }
}

void AdBreakAnimation::onEnter(int state) {
  if (state == 1) {
    self().play();
    return;
  }
  if (state != kLastState) return;
  self().stop();
  Ads& ads = Ads::of(*this);
  ads.showInterstitialAd();
  ads.tInt.startRepeating(ads.scheduler(), kTickMs, [&ads] { ads.timerFun(); });
  // Ending the break discards this animation; the element keeps itself alive meanwhile.
  if (Element* brk = ads.adBreak()) brk->gotoAndStop("ends");
}

}  // namespace mg::game::shell
