#pragma once
// An input lock that an element holds while a step of its own runs (a fade, an animation).

#include "runtime/behaviour.h"

namespace mg::game::puzzles {

// Should the element leave the tree while it holds the lock (its view rebuilt mid-animation),
// the lock goes with it: nothing else would ever lift it.
class LockingBehaviour : public Behaviour {
 public:
  void onRemoved() override;

 protected:
  void lockInput();
  void unlockInput();
  bool holdsLock() const { return holding_; }

 private:
  bool holding_ = false;
};

}  // namespace mg::game::puzzles
