// Interim bodies of the controller's operations whose subsystems land later: the play clock,
// the saved game, lifecycle and connectivity. Each subsystem moves its operations into its own
// file and deletes them here. What is here is honest as far as it goes; nothing pretends.

#include "game/shell/ads.h"
#include "game/state/myvar.h"

namespace mg::game::shell {

// The play clock does not count yet.
void Ads::gametimer() {}

// The ad countdown does not count yet.
void Ads::timerFun() {}

void Ads::initAds() {
  timeCnt = 480;
  tInt.startRepeating(scheduler(), 1000, [this] { timerFun(); });
}

// Until the saved game lands, a save persists what the store holds: the room view's lastFrame.
void Ads::saveFun() {
  if (!once) return;
  if (KeyValueStore* so = myVar(*this).so) so->flush();
}

// Until the saved game lands, Continue brings back the room view only.
void Ads::loadFun() {
  MyVar& mv = myVar(*this);
  if (!mv.so) return;
  mv.put("lastFrame", mv.so->get("lastFrame").value_or(Value(0)));
}

// Connectivity and the device's lifecycle come with their own subsystem.
void Ads::isConnectionOn() {}
void Ads::subscribeNetwork() {}
void Ads::subscribeLifecycle() {}

}  // namespace mg::game::shell
