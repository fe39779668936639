#pragma once
// Scene-object state views (they show, from the flags, what was done elsewhere) and the three
// input-locking animations.

#include "runtime/behaviour.h"

namespace mg::game::scenes {

void registerViews(BehaviourRegistry& registry);

}  // namespace mg::game::scenes
