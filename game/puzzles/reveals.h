#pragma once
// Staged reveals: elements that move on one recorded step at a time (the staged machine, the tap
// reveals), the bottle-pour target with its pour animations, and the wheel animation.

#include <memory>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::puzzles {

void registerReveals(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);

}  // namespace mg::game::puzzles
