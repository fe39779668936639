/*
 * Runs timers and display ticks in order of due time as the caller moves a virtual clock forward.
 * queue_ holds timers sorted by due time and then by scheduling order, while index_ maps each id
 * to its queue key so that a timer can be cancelled; the two must change together. advanceUs()
 * steps nowUs_ to each due moment before running its callback, and TimerHandle keeps one timer id
 * and cancels it when restarted or destroyed.
 */
#include "runtime/scheduler.h"

#include <cmath>

namespace mg {

Scheduler::Scheduler(int frameRate) : frameRate_(frameRate > 0 ? frameRate : 60) {}

// Worked out from the tick number, not by adding a rounded step, so errors do not build up: at 60
// per second, 16666, 33333, 50000.
std::int64_t Scheduler::tickTimeUs(std::uint64_t tick) const {
  return static_cast<std::int64_t>(tick * 1000000ULL / static_cast<std::uint64_t>(frameRate_));
}

TimerId Scheduler::schedule(std::int64_t dueUs, std::int64_t periodUs, Callback<void()> fn,
                            Owner owner, bool owned, TimerId reuse) {
  // Id 0 means "none", which is why nextId_ starts at 1. A repeating timer keeps its id through
  // `reuse`, but gets a new place in the order.
  TimerId id = reuse ? reuse : nextId_++;
  Key key{dueUs, seq_++};
  queue_.emplace(key, Entry{id, periodUs, std::move(fn), std::move(owner), owned});
  index_[id] = key;
  return id;
}

static std::int64_t toUs(double ms) {
  if (!(ms > 0)) return 0;  // also catches NaN
  return static_cast<std::int64_t>(std::llround(ms * 1000.0));
}

TimerId Scheduler::after(double ms, Callback<void()> fn, Owner owner, bool owned) {
  return schedule(nowUs_ + toUs(ms), 0, std::move(fn), std::move(owner), owned);
}

TimerId Scheduler::every(double ms, Callback<void()> fn, Owner owner, bool owned) {
  // A zero period would spin forever inside one advance: one millisecond is the floor.
  std::int64_t period = std::max<std::int64_t>(toUs(ms), 1000);
  return schedule(nowUs_ + period, period, std::move(fn), std::move(owner), owned);
}

// An unknown id, or that of a one-shot already run, does nothing.
void Scheduler::cancel(TimerId id) {
  auto it = index_.find(id);
  if (it == index_.end()) return;
  queue_.erase(it->second);
  index_.erase(it);
}

std::int64_t Scheduler::nextTimerUs() const {
  return queue_.empty() ? -1 : queue_.begin()->first.first;
}

void Scheduler::advanceUs(std::int64_t us) {
  const std::int64_t target = nowUs_ + std::max<std::int64_t>(us, 0);
  // The queue is looked at afresh each round, so a timer that a callback adds at or before
  // `target` still runs in this call.
  for (;;) {
    std::int64_t nextTick = tickTimeUs(ticks_ + 1);
    bool haveTimer = !queue_.empty() && queue_.begin()->first.first <= target;
    bool haveTick = nextTick <= target;
    if (!haveTimer && !haveTick) break;
    if (haveTick && (!haveTimer || nextTick <= queue_.begin()->first.first)) {
      nowUs_ = nextTick;
      ++ticks_;
      if (onTick_) onTick_();
      continue;
    }
    // Taken out before it runs, so pending() is already false inside a one-shot's callback.
    auto node = queue_.extract(queue_.begin());
    Entry entry = std::move(node.mapped());
    index_.erase(entry.id);
    nowUs_ = node.key().first;
    // An empty Owner also counts as expired, so `owned` has to tell a timer without an owner from
    // one whose owner died.
    if (entry.owned && entry.owner.expired()) continue;
    if (entry.periodUs > 0) {
      // Re-arm before running, so the callback can cancel its own timer.
      auto fn = entry.fn;
      // Counted from the due time, not from `target`: with a 10 ms period, advancing 35 ms from 0
      // runs it at 10, 20 and 30 and leaves it due at 40.
      schedule(nowUs_ + entry.periodUs, entry.periodUs, std::move(entry.fn), entry.owner,
               entry.owned, entry.id);
      fn();
    } else {
      entry.fn();
    }
  }
  nowUs_ = target;
}

void TimerHandle::startRepeating(Scheduler& s, double ms, Callback<void()> fn) {
  stop();
  scheduler_ = &s;
  id_ = s.every(ms, std::move(fn));
}

void TimerHandle::startOnce(Scheduler& s, double ms, Callback<void()> fn) {
  stop();
  scheduler_ = &s;
  id_ = s.after(ms, std::move(fn));
}

// scheduler_ is kept after stopping and used again by the destructor, so the scheduler must
// outlive a handle that was ever started.
void TimerHandle::stop() {
  if (scheduler_) scheduler_->cancel(id_);
  id_ = 0;
}

}  // namespace mg
