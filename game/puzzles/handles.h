#pragma once
// Turning handles: the pin crank and the handle crank, turned by circling a finger round them,
// the pin box that holds the pin crank, the zoom box round the gun cabinet and the axe-blade view.

#include <memory>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::puzzles {

void registerHandles(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);

}  // namespace mg::game::puzzles
