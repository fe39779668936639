#pragma once
// The root as it first shows, built bare from the library: no behaviours (or only those
// `behaviours` registers), so nothing of the game runs in it and no time passes. The first frame is
// painted from it while the game is not made yet; the game's own first frame takes the same looks.

#include "game/game.h"
#include "runtime/stage.h"

namespace mg::app {

struct BareRoot {
  explicit BareRoot(const Library& library, LogSink* log = nullptr,
                    void (*behaviours)(BehaviourRegistry&) = nullptr)
      : registry(with(behaviours)),
        stage(library, registry, clock, withLog(services, log), game::kDesignWidth,
              game::kDesignHeight) {
    stage.setRoot(stage.create("Ads", "Ads"));
  }

  BehaviourRegistry registry;
  Scheduler clock{game::kFrameRate};
  Services services;
  Stage stage;

 private:
  static BehaviourRegistry with(void (*behaviours)(BehaviourRegistry&)) {
    BehaviourRegistry r;
    if (behaviours) behaviours(r);
    return r;
  }
  static Services& withLog(Services& s, LogSink* log) {
    s.log = log;
    return s;
  }
};

}  // namespace mg::app
