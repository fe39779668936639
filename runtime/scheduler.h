#pragma once
// Virtual time for the whole game: one-shot and repeating timers and the display tick.
// Nothing here reads a wall clock; the desktop loop feeds real elapsed time, tests feed their own.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "runtime/callback.h"

namespace mg {

using TimerId = std::uint64_t;

// Something whose death cancels the callbacks it owns (an element being discarded).
using Owner = std::weak_ptr<const void>;

class Scheduler {
 public:
  // The display rate: frame ticks are spread evenly over each second.
  explicit Scheduler(int frameRate = 60);
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  int frameRate() const { return frameRate_; }
  std::int64_t nowUs() const { return nowUs_; }
  double nowMs() const { return static_cast<double>(nowUs_) / 1000.0; }
  std::uint64_t tickCount() const { return ticks_; }

  // Callbacks due at the same moment run in the order they were scheduled.
  TimerId after(double ms, Callback<void()> fn, Owner owner = {}, bool owned = false);
  TimerId every(double ms, Callback<void()> fn, Owner owner = {}, bool owned = false);
  void cancel(TimerId id);
  bool pending(TimerId id) const { return index_.count(id) != 0; }

  // Called once per display tick, before the timers due at the same moment.
  void setTickHandler(Callback<void()> fn) { onTick_ = std::move(fn); }

  // Runs everything due up to now + ms, in time order.
  void advanceMs(double ms) { advanceUs(static_cast<std::int64_t>(ms * 1000.0 + 0.5)); }
  void advanceUs(std::int64_t us);

  // When the next display tick is due.
  std::int64_t nextTickUs() const { return tickTimeUs(ticks_ + 1); }
  // When the next timer is due (not counting display ticks); -1 when none is.
  std::int64_t nextTimerUs() const;
  std::size_t timerCount() const { return index_.size(); }

 private:
  struct Entry {
    TimerId id;
    std::int64_t periodUs;  // 0 for one-shot
    Callback<void()> fn;
    Owner owner;
    bool owned;
  };
  using Key = std::pair<std::int64_t, std::uint64_t>;  // due time, scheduling order

  TimerId schedule(std::int64_t dueUs, std::int64_t periodUs, Callback<void()> fn, Owner owner,
                   bool owned, TimerId reuse = 0);
  std::int64_t tickTimeUs(std::uint64_t tick) const;

  int frameRate_;
  std::int64_t nowUs_ = 0;
  std::uint64_t ticks_ = 0;  // ticks run so far; tick k is due at tickTimeUs(k + 1)
  std::uint64_t seq_ = 0;
  TimerId nextId_ = 1;
  std::map<Key, Entry> queue_;
  std::unordered_map<TimerId, Key> index_;
  Callback<void()> onTick_;
};

// A named timer slot: starting it again stops the timer it held, so one handle never runs two.
class TimerHandle {
 public:
  TimerHandle() = default;
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  ~TimerHandle() { stop(); }

  void startRepeating(Scheduler& s, double ms, Callback<void()> fn);
  void startOnce(Scheduler& s, double ms, Callback<void()> fn);
  void stop();
  bool running() const { return scheduler_ && scheduler_->pending(id_); }

 private:
  Scheduler* scheduler_ = nullptr;
  TimerId id_ = 0;
};

}  // namespace mg
