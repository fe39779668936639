#include "tools/console/session.h"

namespace mg::console {

std::map<std::string, double> soundLengthsMs() {
  return {{"bgSound", 16000}, {"Button", 180}, {"button", 140}, {"object", 450}, {"numtext", 120}};
}

Session::Session(SessionOptions options, const Library& library)
    : options_(std::move(options)),
      library_(library),
      log_(options_.logOut),
      durable_(std::make_shared<std::map<std::string, Value>>()) {
  soundFields_.bind("playing", [this] {
    ValueList l;
    for (auto& n : sound_->playing()) l.push_back(Value(n));
    return Value(std::move(l));
  });
  soundFields_.bind("started", [this] {
    ValueList l;
    for (auto& n : sound_->started) l.push_back(Value(n));
    return Value(std::move(l));
  });
  // What the store holds in memory: what a save wrote, or would write on the next flush.
  storeFields_.bind("size", [this] { return Value(static_cast<std::int64_t>(store_->size())); });
  storeFields_.bind("keys", [this] {
    ValueList l;
    for (auto& k : store_->keys()) l.push_back(Value(k));
    return Value(std::move(l));
  });
}

Session::~Session() {
  tearDown();
}

void Session::build() {
  clock_ = std::make_unique<Scheduler>(game::kFrameRate);
  sound_ = std::make_unique<headless::RecordingSound>(*clock_, log_, soundLengthsMs());
  store_ = options_.makeStore ? options_.makeStore(log_)
                              : std::make_unique<headless::MemoryStore>(durable_);
  lifecycle_ = std::make_unique<headless::FakeLifecycle>();
  ads_ = std::make_unique<headless::SimulatedAds>(*clock_, options_.settings);
  rating_ = std::make_unique<headless::SimulatedRating>();
  pictures_ = std::make_unique<headless::NoPictures>(*clock_);
  services_ = Services{};
  services_.log = &log_;
  services_.sound = sound_.get();
  services_.store = store_.get();
  services_.network = &network_;
  services_.lifecycle = lifecycle_.get();
  services_.urls = &urls_;
  services_.ads = ads_.get();
  services_.rating = rating_.get();
  services_.pictures = pictures_.get();
  services_.settings = options_.settings;
  game_ = std::make_unique<game::Game>(library_, *clock_, services_);
}

void Session::tearDown() {
  game_.reset();
  pictures_.reset();
  rating_.reset();
  ads_.reset();
  lifecycle_.reset();
  store_.reset();
  sound_.reset();
  clock_.reset();
}

void Session::start() {
  build();
  game_->start();
}

void Session::restart() {
  // A kill: whatever was not flushed is lost with the process.
  tearDown();
  // The network keeps its state; only the old game's subscriptions go.
  bool online = network_.online();
  network_ = headless::FakeNetwork{};
  if (!online) network_.setOnline(false);
  start();
}

Fields* Session::global(const std::string& name) {
  if (name == "Sound") return &soundFields_;
  if (name == "Store") return &storeFields_;
  return game_ ? game_->global(name) : nullptr;
}

}  // namespace mg::console
