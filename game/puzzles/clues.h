#pragma once
// Clue marks and the clue pages: showing a clue records in MyVar that the player has seen it.

#include <memory>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::puzzles {

// The marks take their flags from the house plan (an element that only shows a clue).
void registerClues(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);

}  // namespace mg::game::puzzles
