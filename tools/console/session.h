#pragma once
// One run of the game on headless services and the virtual clock: what the console drives.
// `restart` ends the game as a kill would and starts it anew on the same store.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/game.h"
#include "platform/headless/headless.h"

namespace mg::console {

struct SessionOptions {
  std::string contentDir;
  Settings settings;
  std::function<void(const std::string&)> logOut;  // where the game's log lines go
  // Opens the durable store for each (re)start, logging to the session's log; the default
  // keeps it in memory, surviving `restart`.
  std::function<std::unique_ptr<KeyValueStore>(LogSink& log)> makeStore;
};

class Session {
 public:
  explicit Session(SessionOptions options, const Library& library);
  ~Session();

  void start();
  void restart();

  Scheduler& clock() { return *clock_; }
  game::Game& game() { return *game_; }
  Stage& stage() { return game_->stage(); }
  headless::FakeNetwork& network() { return network_; }
  headless::FakeLifecycle& lifecycle() { return *lifecycle_; }
  headless::RecordingSound& sound() { return *sound_; }
  headless::RecordingUrls& urls() { return urls_; }
  headless::StreamLog& log() { return log_; }
  KeyValueStore& store() { return *store_; }
  Fields* global(const std::string& name);

 private:
  void build();
  void tearDown();
  void bindDevices();

  SessionOptions options_;
  const Library& library_;
  headless::StreamLog log_;
  headless::FakeNetwork network_;
  headless::RecordingUrls urls_;
  std::shared_ptr<std::map<std::string, Value>> durable_;
  // Rebuilt on every (re)start, in this order; torn down in reverse.
  std::unique_ptr<Scheduler> clock_;
  std::unique_ptr<headless::RecordingSound> sound_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<headless::FakeLifecycle> lifecycle_;
  std::unique_ptr<headless::SimulatedAds> ads_;
  std::unique_ptr<headless::SimulatedRating> rating_;
  std::unique_ptr<headless::NoPictures> pictures_;
  Services services_;
  std::unique_ptr<game::Game> game_;
  Fields soundFields_;
  Fields storeFields_;
  Fields urlFields_, advertFields_, ratingFields_;
};

// Nominal lengths of the library sounds, for knowing what is still playing.
std::map<std::string, double> soundLengthsMs();

}  // namespace mg::console
