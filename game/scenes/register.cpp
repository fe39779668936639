#include <set>
#include <string>

#include "game/scenes/hotspots.h"
#include "game/scenes/pickups.h"
#include "game/scenes/scenes.h"
#include "game/scenes/views.h"

namespace mg::game::scenes {

namespace {

// Pick-up spots whose items lie in a later state than their first; the first has no step, so
// the spot plays on into it unless its holder keeps it back.
int itemsStateOf(const std::string& className) {
  return className == "Symbol89_624" ? 2 : 1;
}

}  // namespace

void registerScenes(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house) {
  registerViews(registry);
  if (!house) return;
  std::set<std::string> holders;
  for (const plan::HotspotSet& s : house->sets) {
    registry.add(s.className, [house, &s] { return std::make_unique<HotspotSet>(house, s); });
    holders.insert(s.holderClass);
  }
  for (const std::string& h : holders)
    registry.add(h, [house] { return std::make_unique<CloseUpHolder>(house); });
  for (const plan::Element& e : house->elements) {
    if (e.family != "pickup") continue;
    registry.add(e.className, [house, &e, state = itemsStateOf(e.className)] {
      return std::make_unique<PickupSpot>(house, e, state);
    });
  }
}

}  // namespace mg::game::scenes
