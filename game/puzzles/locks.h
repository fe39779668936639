#pragma once
// The number-code locks: one mechanism, a row per lock. Each lock steps its wheels `d1`..`dN` on
// taps and opens once every wheel shows the solution and every gate flag holds, tested at the tap
// (or, for the rotation lock, at its check button). Solutions, gate flags, done flags, rewards and
// the items a lock drops come from the house plan; the rows say only how each lock behaves.

#include <memory>
#include <string>
#include <vector>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::puzzles {

enum class LockKind {
  Common,    // small view 1, zoomed 2, open 4
  Symbol,    // as Common, but its small view keeps the book and opens to 4 once solved
  Rotation,  // closed 1 (an item goes in), prepared 2, zoomed 4, open 5; tested on `btn`
  Counter,   // one wheel, no Down button of its own; open is only a flag
};

struct LockRow {
  const char* className;
  LockKind kind;
  double openDelayMs;  // input stays locked this long after the lock opens
};

// The seven rows.
const std::vector<LockRow>& lockRows();

// Registers every row whose element the plan holds with a row of wheels.
void registerLocks(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);

}  // namespace mg::game::puzzles
