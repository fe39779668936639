#pragma once
// The house plan as the running game sees it: loaded once when the game is built, from the
// `plan` folder beside the element library, and shared by every scene behaviour. The hotspot
// conditions and the pick-ups come from here, so the scenes and the finishing check read one
// table.

#include <memory>
#include <string>

#include "game/plan/plan.h"
#include "runtime/content.h"
#include "runtime/services.h"

namespace mg::game::scenes {

// The plan beside `library` (its folder's sibling `plan`); null when the library names no folder
// (built in code). Throws PlanError when the plan cannot be read, or names classes the library
// lacks, or the library lacks the root `Ads`.
std::shared_ptr<const plan::Plan> loadHousePlan(const Library& library, LogSink* log);

}  // namespace mg::game::scenes
