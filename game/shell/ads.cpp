#include "game/shell/ads.h"

namespace mg::game::shell {

void Ads::onEnter(int) {
  // The controller never plays from one screen into the next by itself.
  self().stop();
}

void registerShell(BehaviourRegistry& registry) {
  registry.add<Ads>("Ads");
}

}  // namespace mg::game::shell
