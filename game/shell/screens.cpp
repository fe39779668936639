/*
 * Runs the small screen elements by state: each behaviour sets itself up on entering state 1, and
 * taps then move panels found by name through `Ads` or run its menu tween. The splash alone acts
 * on later states too, ending at the title.
 */
#include "game/shell/screens.h"

#include "game/shell/ads.h"

namespace mg::game::shell {

void Splash::onEnter(int state) {
  if (state == 1) {
    self().stop();
    Ads& ads = Ads::of(*this);
    ads.preloadRewardedVideoAd();
    ads.preloadInterstitialAd();
    // Going on at 2, not 1, keeps the wait and both preloads from starting again.
    after(kWaitMs, [this] { self().gotoAndPlay(2); });
  } else if (state == kShowInterstitialState) {
    Ads::of(*this).showPendingInterstitial();
  } else if (state == kLastState) {
    self().stop();
    Ads::of(*this).gotoLabel("playpage");
  }
}

void SideMenu::onEnter(int state) {
  if (state != 1) return;
  const bool title = self().name == "menubg1";
  if (Element* c = self().child("closeTitle")) c->visible = title;
  if (Element* c = self().child("closeGame")) c->visible = !title;
}

void TitleMenuClose::onEnter(int state) {
  if (state != 1) return;
  self().arm(PointerKind::Tap, "closeTitleMenu", [this](const PointerEvent&) {
    if (Element* panel = Ads::of(*this).el("menubg1")) panel->y = -700;
  });
}

void GameMenuClose::onEnter(int state) {
  if (state != 1) return;
  self().arm(PointerKind::Tap, "menuTween",
             [this](const PointerEvent&) { Ads::of(*this).menuTween(); });
}

// The handler keeps `b` by reference, so the behaviour must live as long as `mc` can be tapped. A
// `y` of 0 shows the overlay, -700 parks it.
static void armOverlay(Behaviour& b, double y) {
  Element* mc = b.self().child("mc");
  if (!mc) return;
  mc->arm(PointerKind::Tap, "insbg", [&b, y](const PointerEvent&) {
    if (Element* overlay = Ads::of(b).el("insbg")) overlay->y = y;
  });
}

void OverlayOpener::onEnter(int state) {
  if (state == 1) armOverlay(*this, 0);
}

void OverlayCloser::onEnter(int state) {
  if (state == 1) armOverlay(*this, -700);
}

void PassThrough::onEnter(int state) {
  if (state != 1) return;
  // Both switches are needed: the second keeps the element's children from taking the taps.
  self().mouseEnabled = false;
  self().mouseChildren = false;
}

void registerScreens(BehaviourRegistry& registry) {
  registry.add<Splash>("Symbol1copy13_27");
  registry.add<SideMenu>("Symbol199copy2_462");
  registry.add<TitleMenuClose>("sytrhujcopy_93");
  registry.add<GameMenuClose>("sytrhujcopy4_473");
  registry.add<OverlayOpener>("Symbol66_102");
  registry.add<OverlayCloser>("Symbol68copy_106");
  registry.add<PassThrough>("Symbol247copy_610");
  registry.add<PassThrough>("qwDS");
}

}  // namespace mg::game::shell
