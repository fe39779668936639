// Effects, the background loop and the mute toggle.
//
// A player who mutes expects silence until he unmutes: the set-up's loop and every automatic
// restart (`soundFun_new`) look at `ef_mut` as well as `bg_mut`. Only an unmute brings the loop
// back, and then from its start.

#include "game/shell/ads.h"
#include "game/shell/shell_parts.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"

namespace mg::game::shell {

namespace {

constexpr const char* kBackgroundLoop = "bgSound";
// The loop repeats for as long as a signed 32-bit count allows: for the whole game.
constexpr int kLoopForever = 2147483647;

SoundService* soundOf(const Ads& ads) {
  return ads.stage().services().sound;
}

}  // namespace

void Ads::playSound(const std::string& name) {
  if (ef_mut) return;
  SoundService* sound = soundOf(*this);
  if (!sound) return;
  sound->play(name, 1);
  subSoundObj = name;
  subSoundChannel = name;
}

void Ads::startBackgroundLoop() {
  bgSndObj = kBackgroundLoop;
  bgChannel.clear();
  if (ef_mut || bg_mut) return;
  BgonFun();
}

void Ads::soundFun_new() {
  MyVar& mv = myVar(*this);
  if (!gametimeStart || timedeactive || mv.flag("monVal") || mv.flag("Hint_clicked") || bg_mut ||
      ef_mut)
    return;
  SoundService* sound = soundOf(*this);
  if (!sound) return;
  sound->stopAll();
  BgonFun();
}

void Ads::BgonFun() {
  // A Continue straight into a muted game has made no loop yet: the unmute makes it.
  if (bgSndObj.empty()) bgSndObj = kBackgroundLoop;
  if (SoundService* sound = soundOf(*this)) sound->play(bgSndObj, kLoopForever);
  bgChannel = bgSndObj;
}

// --- The toggle --------------------------------------------------------------------------------

void SoundToggle::onEnter(int state) {
  self().stop();
  if (state != 1) return;
  Ads& ads = Ads::of(*this);
  self().arm(PointerKind::Tap, "bg_snd", [this](const PointerEvent&) { tapped(); });
  // Before any game has been set up there is no loop to unmute, so the toggle shows muted.
  if (!ads.once || ads.ef_mut) self().gotoAndStop(2);
}

void SoundToggle::tapped() {
  Ads& ads = Ads::of(*this);
  if (!ads.ef_mut) {
    ads.ef_mut = true;
    if (SoundService* sound = soundOf(ads)) sound->stopAll();
    self().gotoAndStop(2);
    return;
  }
  if (!ads.once) return;
  ads.ef_mut = false;
  self().gotoAndStop(1);
  // On the title after Home no game runs: the next game's set-up starts the loop, and only one.
  if (ads.gametimeStart) ads.BgonFun();
}

}  // namespace mg::game::shell
