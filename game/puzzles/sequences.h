#pragma once
// The tap-sequence panels and the ending. Each tap appends the tapped button's name to the
// entry; the panel opens on the tap after which the whole entry equals the answer and its gate
// flags hold. Button names, answers, gates, done flags, drops and rewards come from the house
// plan. The ending panel (`dsfSymbol118_701`) carries its sequence inside a longer run: two
// items, the sequence, the final control `tt`, then the end screen.

#include <memory>
#include <string>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::puzzles {

// The entry of one showing of a panel: it only grows, and a wrong tap is never taken back.
class SequenceEntry {
 public:
  void reset(std::string answer) {
    entry_.clear();
    answer_ = std::move(answer);
  }
  void append(const std::string& name) { entry_ += name; }
  const std::string& text() const { return entry_; }
  // How many positions differ from the answer, counted only once the entry is as long as it
  // (each one is a "fail=" line); 0 otherwise.
  int failures() const;
  bool matches() const { return entry_ == answer_; }

 private:
  std::string entry_, answer_;
};

void registerSequences(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);

}  // namespace mg::game::puzzles
