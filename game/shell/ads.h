#pragma once
// The document controller `Ads`: the root element and its nine document states.

#include "runtime/behaviour.h"

namespace mg::game::shell {

// Document states of the controller.
enum DocState { kStartup = 1, kTitle, kInstructions, kMain, kF1, kF2, kF3, kF4, kEnd };

class Ads : public Behaviour {
 public:
  void onEnter(int state) override;
};

void registerShell(BehaviourRegistry& registry);

}  // namespace mg::game::shell
