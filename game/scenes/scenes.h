#pragma once
// The scenes: hotspot sets, close-up holders, pick-up spots, state views and locking animations.

#include <memory>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::scenes {

// Registers the scene behaviours; the sets and spots take their tables from `house` (none is
// registered without it).
void registerScenes(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);

}  // namespace mg::game::scenes
