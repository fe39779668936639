#pragma once
// The game as a whole: its behaviours, its stage and the root controller `Ads`.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/state/myvar.h"
#include "runtime/behaviour.h"
#include "runtime/content.h"
#include "runtime/scheduler.h"
#include "runtime/services.h"
#include "runtime/stage.h"

namespace mg::game {

// The design area every screen is drawn in; the display stretches it to fill the window.
inline constexpr double kDesignWidth = 800;
inline constexpr double kDesignHeight = 480;
// Display ticks per second: what playing elements step at.
inline constexpr int kFrameRate = 60;

// The scenes read the house plan found beside `library`.
void registerBehaviours(BehaviourRegistry& registry, const Library& library, LogSink* log);

class Game {
 public:
  Game(const Library& library, Scheduler& scheduler, Services& services);
  // Another game of the same house as `sameHouse`, on its own clock and services: its
  // behaviours are shared, the house plan is not read again.
  Game(const Game& sameHouse, Scheduler& scheduler, Services& services);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Builds `Ads` and enters its first state.
  void start();
  Stage& stage() { return *stage_; }
  // The one game-state store of this run.
  MyVar& myVar() { return *myVar_; }
  Element* ads() const { return stage_->root(); }
  // The saved game the next room view will be built from, into `to` (the game itself
  // untouched): what a save would write now while a game runs, before one the store's own (what
  // Continue would load; nothing once Play has cleared it).
  void copySaved(KeyValueStore& to) const;
  // Continue from the saved game in this game's own store, into room view `room` (4 to 8),
  // its close-ups as its counters say, whatever the screen on show.
  void continueInto(int room);
  // Play, then Next on the instructions screen it opens: a new game (this game's own store
  // cleared, as Play clears it) into the hall, whatever the screen on show.
  void playThenNext();
  // Takes the room view on show down to the instructions screen (little to build): continuing
  // into that room then builds it without taking it down first. The two halves of building
  // again the view a game shows, for a caller that spreads them over two frames.
  void leaveRoom();
  // The hotspots that a tap would open now: of the room view's outer hotspot set, or with one of
  // its close-ups open, of the inner set inside it (none while an inner close-up is open).
  std::vector<int> closeUpsToOpen() const;
  // Named objects the console can reach besides `Ads` (the game-state store, ...).
  Fields* global(const std::string& name);
  void addGlobal(const std::string& name, Fields* fields) { globals_[name] = fields; }

 private:
  std::shared_ptr<const BehaviourRegistry> registry_;
  std::unique_ptr<MyVar> myVar_;
  std::unique_ptr<Stage> stage_;
  std::map<std::string, Fields*> globals_;
};

// The game a behaviour belongs to.
Game& gameOf(const Behaviour& b);

}  // namespace mg::game
