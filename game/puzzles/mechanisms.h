#pragma once
// The mechanical puzzles: turning tiles and dials, cranks, the token throw, the swap box and
// the staged reveals. Solutions and reward spots come from the house plan.

#include <memory>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::puzzles {

void registerMechanisms(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);

// One per kind, each in its own unit.
void registerTiles(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);
void registerDials(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);

}  // namespace mg::game::puzzles
