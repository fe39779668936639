// Background and foreground, keys, and the network: the game pauses, saves and goes quiet when
// it leaves the front, and waits behind the offline notice while a game has no connection.
//
// The notice is shown 2000 ms after the connection went, and only if the connection is still
// gone then: a connection back within those two seconds never shows a player the notice.

#include <memory>

#include "game/shell/ads.h"
#include "game/shell/shell_parts.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"

namespace mg::game::shell {

namespace {

constexpr double kOfflineNoticeDelayMs = 2000;

// Services outlive no game of ours in the console, but a desktop backend may keep its
// listeners: a notification that arrives after the game has gone must find nothing to call.
template <class Fn>
auto whileAlive(Element& root, Fn fn) {
  return [alive = std::weak_ptr<Element>(root.shared_from_this()), fn](auto&&... args) {
    if (!alive.expired()) fn(args...);
  };
}

Element* adBreakAnimation(const Ads& ads) {
  Element* brk = ads.adBreak();
  return brk ? brk->child("ins") : nullptr;
}

}  // namespace

// --- Connectivity ------------------------------------------------------------------------------

bool Ads::walkInterfaces() {
  NetworkService* net = stage().services().network;
  std::vector<NetworkInterface> list;
  if (net && net->canList()) list = net->interfaces();
  // An empty list leaves the last answer standing.
  for (const auto& i : list) {
    if (i.active) {
      log("Came" + i.name);
      hasWifi = true;
      return true;
    }
    hasWifi = false;
  }
  return hasWifi;
}

void Ads::isConnectionOn() {
  MyVar& mv = myVar(*this);
  if (walkInterfaces()) {
    goOnline();
    return;
  }
  // Offline before any game of this run: nothing to pause, nothing to show.
  if (!once && !mv.flag("monopen")) return;
  mv.setFlag("monVal", true);
  after(kOfflineNoticeDelayMs, [this] {
    if (walkInterfaces())
      goOnline();
    else
      showOfflineNotice();
  });
}

void Ads::goOnline() {
  if (Element* notice = el("popUp")) notice->visible = false;
  MyVar& mv = myVar(*this);
  if (!(once || mv.flag("monopen")) || !mv.flag("monVal")) return;
  mv.setFlag("monVal", false);
  if (!gametimeStart) return;
  destroyAd();
  banner_new();
  soundFun_new();
}

void Ads::showOfflineNotice() {
  if (SoundService* sound = stage().services().sound) sound->stopAll();
  if (Element* notice = el("popUp")) notice->visible = true;
}

void Ads::banner_new() {
  log("..banner.....");
  log("..banner...11..");
  showSmartBanner();
}

void Ads::subscribeNetwork() {
  NetworkService* net = stage().services().network;
  if (!net) return;
  // onNetwork_ChangeHandler: every change means a fresh check.
  net->onChange(whileAlive(self(), [this] { isConnectionOn(); }));
}

// --- Lifecycle ---------------------------------------------------------------------------------

void Ads::subscribeLifecycle() {
  LifecycleService* lc = stage().services().lifecycle;
  if (!lc) return;
  // Every build listens, not only the phone's: a desktop close must save as a phone does.
  lc->onActivate(whileAlive(self(), [this] {
    handleActivate();
    onResume();
  }));
  lc->onDeactivate(whileAlive(self(), [this] { handleDeactivate(); }));
  lc->onKey(whileAlive(self(), [this](Key key) { handleKeys(key); }));
}

void Ads::handleActivate() {
  if (LifecycleService* lc = stage().services().lifecycle) lc->setKeepAwake(true);
}

void Ads::onResume() {
  if (Element* brk = adBreak(); brk && brk->label() == "adv" && adStatus) {
    adStatus = false;
    if (Element* ins = adBreakAnimation(*this)) ins->play();
  }
  timedeactive = false;
  soundFun_new();
}

void Ads::handleDeactivate() {
  if (SoundService* sound = stage().services().sound) sound->stopAll();
  if (Element* brk = adBreak(); brk && brk->label() == "adv") {
    Element* ins = adBreakAnimation(*this);
    if (ins && ins->state() >= AdBreakAnimation::kPausableFrom &&
        ins->state() <= AdBreakAnimation::kPausableTo) {
      adStatus = true;
      ins->stop();
    }
  }
  if (gametimeStart) timedeactive = true;
  if (once) saveFun();
}

void Ads::handleKeys(Key key) {
  // The Back key is the platform's: it leaves the game, and the deactivation that follows saves.
  (void)key;
  log("exit................");
}

// --- The notice's button and the probe -----------------------------------------------------

void OfflineOkButton::onEnter(int state) {
  if (state != 1) return;
  self().arm(PointerKind::Tap, "okBtn", [this](const PointerEvent&) {
    if (LifecycleService* lc = stage().services().lifecycle) lc->quit();
  });
}

void ConnectivityProbe::onEnter(int state) {
  if (state != 1) return;
  self().stop();
  Ads::of(*this).isConnectionOn();
}

// --- Console and registration ------------------------------------------------------------------

void Ads::bindShellServices() {
  auto op = [this](const std::string& name, void (Ads::*fn)()) {
    fields.op(name, [this, fn](const ValueList&) { (this->*fn)(); });
  };
  op("soundFun_new", &Ads::soundFun_new);
  op("BgonFun", &Ads::BgonFun);
  op("banner_new", &Ads::banner_new);
  op("handleActivate", &Ads::handleActivate);
  op("onResume", &Ads::onResume);
  op("handleDeactivate", &Ads::handleDeactivate);
  fields.op("handleKeys", [this](const ValueList&) { handleKeys(Key::Other); });
  fields.op("onNetwork_ChangeHandler", [this](const ValueList&) { isConnectionOn(); });
}

void registerShellParts(BehaviourRegistry& registry) {
  registry.add<ClockReadout>("ClockText");
  registry.add<CountdownReadout>("CountdownText");
  registry.add<AdBreak>("Symbol70copy3_28");
  registry.add<AdBreakAnimation>("Symbol69copy4_29");
  registry.add<SoundToggle>("SoundToggle");
  registry.add<OfflineOkButton>("Symbol1copy41_35");
  registry.add<ConnectivityProbe>("Symbol6copy7_474");
}

}  // namespace mg::game::shell
