#pragma once
// The mechanical puzzles: turning tiles and dials, the token throw and the swap box. Solutions
// and reward spots come from the house plan.

#include <memory>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::puzzles {

void registerMechanisms(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);

// One per kind, each in its own unit.
void registerTiles(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);
void registerDials(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);
void registerTokens(BehaviourRegistry& registry);
void registerSwap(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);

}  // namespace mg::game::puzzles
