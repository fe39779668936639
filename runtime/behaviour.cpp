/*
 * Reaches the stage's services through the owning element, so a behaviour's constructor, running
 * before self_ is set, cannot use them.
 */
#include "runtime/behaviour.h"

#include "runtime/stage.h"

namespace mg {

Stage& Behaviour::stage() const {
  return self_->stage();
}
Scheduler& Behaviour::scheduler() const {
  return self_->stage().scheduler();
}
Tweens& Behaviour::tweens() const {
  return self_->stage().tweens();
}

void Behaviour::after(double ms, Callback<void()> fn) {
  scheduler().after(ms, std::move(fn), self_->weak_from_this(), true);
}

}  // namespace mg
