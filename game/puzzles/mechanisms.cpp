/*
 * Passes the registry to four puzzle registrars in turn; without a plan none runs, not even the
 * tokens, which take no plan.
 */
#include "game/puzzles/mechanisms.h"

namespace mg::game::puzzles {

void registerMechanisms(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house) {
  if (!house) return;
  registerTiles(registry, house);
  registerDials(registry, house);
  registerTokens(registry);
  registerSwap(registry, house);
}

}  // namespace mg::game::puzzles
