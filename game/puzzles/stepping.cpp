#include "game/puzzles/stepping.h"

#include "game/shell/ads.h"
#include "runtime/stage.h"

namespace mg::game::puzzles {

void LockingBehaviour::lockInput() {
  holding_ = true;
  shell::Ads::of(*this).DisabledFunc();
}

void LockingBehaviour::unlockInput() {
  holding_ = false;
  shell::Ads::of(*this).EnabledFunc();
}

void LockingBehaviour::onRemoved() {
  if (!holding_) return;
  holding_ = false;
  // The whole stage may be going: only a controller still in place is told.
  if (Element* root = stage().root())
    if (auto* ads = root->as<shell::Ads>()) ads->EnabledFunc();
}

}  // namespace mg::game::puzzles
