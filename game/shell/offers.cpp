// Outside links and the walkthrough offer.
//
// The walkthrough is locked until the player has sat through one rewarded video; closing the
// video early counts too. The offer pauses play (`Hint_clicked`) and silences the music while it
// asks; No brings the music back, Yes hands over to the video.

#include "game/shell/offers.h"

#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"

namespace mg::game::shell {

namespace {

struct LinkSetting {
  const char* key;
  const char* fallback;
};

// Our own pages; a settings file can point them elsewhere (or at nothing, with an empty value).
constexpr LinkSetting kLinks[] = {
    {"link.maker", "https://store.example/developer?id=morrowgate-studio"},
    {"link.walkthrough", "https://video.example/watch?v=morrowgate-walkthrough"},
    {"link.promotion", "https://store.example/app?id=morrowgate.lanternhill"},
};

Element* offer(const Ads& ads) {
  return ads.el("watch_vid");
}

}  // namespace

std::string Ads::linkAddress(Link link) const {
  const LinkSetting& s = kLinks[link];
  return stage().services().settings.get(s.key, s.fallback);
}

void Ads::openLink(Link link) {
  UrlService* urls = stage().services().urls;
  const std::string address = linkAddress(link);
  if (urls && !address.empty()) urls->open(address);
}

void Ads::inst_fun() {
  openLink(kMakerLink);
}

void Ads::walk_fun() {
  MyVar& mv = myVar(*this);
  if (mv.flag("screenDismiss")) {
    openLink(kWalkthroughLink);
    return;
  }
  mv.setFlag("Hint_clicked", true);
  if (SoundService* sound = stage().services().sound) sound->stopAll();
  if (Element* o = offer(*this)) o->visible = true;
}

void Ads::playVideo() {
  MyVar& mv = myVar(*this);
  if (mv.flag("yes_Clicked")) {
    mv.setFlag("yes_Clicked", false);
    mv.setFlag("no_Clicked", false);
    if (Element* o = offer(*this)) o->visible = false;
    mv.setFlag("Hint_clicked", false);
    if (!mv.flag("screenDismiss")) showPendingRewardedVideo();
  } else if (mv.flag("no_Clicked")) {
    mv.setFlag("no_Clicked", false);
    if (Element* o = offer(*this)) o->visible = false;
    mv.setFlag("Hint_clicked", false);
    soundFun_new();
  }
}

void Ads::playnofun() {
  MyVar& mv = myVar(*this);
  mv.setFlag("no_Clicked", false);
  if (Element* o = offer(*this)) o->visible = false;
  mv.setFlag("Hint_clicked", false);
}

void Ads::bindOffers() {
  auto op = [this](const std::string& name, void (Ads::*fn)()) {
    fields.op(name, [this, fn](const ValueList&) { (this->*fn)(); });
  };
  op("inst_fun", &Ads::inst_fun);
  op("walk_fun", &Ads::walk_fun);
  op("playVideo", &Ads::playVideo);
  op("playnofun", &Ads::playnofun);
}

// --- The offer and the promotion card ----------------------------------------------------------

void WalkthroughOffer::onEnter(int state) {
  if (state != 1) return;
  self().stop();
  auto answer = [this](const char* button, const char* flag) {
    Element* b = self().child(button);
    if (!b) return;
    b->arm(PointerKind::Tap, flag, [this, flag](const PointerEvent&) {
      Ads& ads = Ads::of(*this);
      myVar(ads).setFlag(flag, true);
      ads.playVideo();
    });
  };
  answer("vid_Btn", "yes_Clicked");
  answer("vidNo_Btn", "no_Clicked");
}

void Promotion::onEnter(int state) {
  if (state != 1) return;
  Element* store = self().child("store");
  if (!store) return;
  store->arm(PointerKind::Press, "store",
             [this](const PointerEvent&) { Ads::of(*this).openLink(Ads::kPromotionLink); });
}

void registerOffers(BehaviourRegistry& registry) {
  registry.add<WalkthroughOffer>("Symbol2copy14_459");
  registry.add<Promotion>("darf_451");
}

}  // namespace mg::game::shell
