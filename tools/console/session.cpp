/*
 * Assembles the game with simulated devices around one virtual clock, and shows the state of those
 * devices as named Fields that scripts reach by path. The constructor only makes the bindings;
 * `start` must run before the clock, stage or devices are used. A restart destroys the game and
 * its per-run services and builds new ones, while the log, the recorded URLs, the in-memory
 * store's contents and the bindings last as long as the Session. The bindings look the services up
 * through the Session on each use, so they follow the new ones.
 */
#include "tools/console/session.h"

namespace mg::console {

// Lengths in milliseconds, handed to the recording sound on each build. Names are case-sensitive:
// "Button" lasts 180 and "button" 140.
std::map<std::string, double> soundLengthsMs() {
  return {{"bgSound", 16000}, {"Button", 180},   {"button", 140}, {"object", 450}, {"numtext", 120},
          {"wheel", 70},      {"dial", 200},     {"press", 140},  {"ratchet", 50}, {"tile", 120},
          {"slide", 400},     {"pour", 900},     {"whoosh", 300}, {"use", 160},    {"unlock", 600},
          {"door", 1500},     {"fanfare", 2200}, {"no", 240}};
}

// `library` is kept by reference and must outlive the Session. `log_` is built from `options_`, so
// `options_` has to stay declared before it. `durable_` is made once here and shared with each
// MemoryStore, which is how saved values survive a restart.
Session::Session(SessionOptions options, const Library& library)
    : options_(std::move(options)),
      library_(library),
      log_(options_.logOut),
      durable_(std::make_shared<std::map<std::string, Value>>()) {
  // Reads through `sound_` without a null check, so this field needs a started session; the store,
  // advert and rating fields do too.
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
  urlFields_.bind("opened", [this] {
    ValueList l;
    for (auto& a : urls_.opened) l.push_back(Value(a));
    return Value(std::move(l));
  });
  bindDevices();
}

// What the simulated ad network and rating facility show, and the player's part in them.
void Session::bindDevices() {
  Fields& a = advertFields_;
  a.bind("banner", [this] { return Value(ads_->bannerShown); });
  a.bind("smart", [this] { return Value(ads_->bannerSmart); });
  a.bind("interstitialReady", [this] { return Value(ads_->interstitialReady()); });
  a.bind("rewardedReady", [this] { return Value(ads_->rewardedReady()); });
  a.bind("rewardedShowing", [this] { return Value(ads_->rewardedShowing()); });
  a.bind("requests", [this] { return Value(ads_->requests); });
  // The one advert field with a setter: `set Adverts.fail true` writes failLoads. A restart makes
  // a new SimulatedAds, so a script must set it again afterwards.
  a.bind(
      "fail", [this] { return Value(ads_->failLoads); },
      [this](const Value& v) { ads_->failLoads = v.asBool(); });
  a.op("closeVideo", [this](const ValueList&) { ads_->closeRewardedEarly(); });
  Fields& r = ratingFields_;
  r.bind("appId", [this] { return Value(rating_->appId); });
  r.bind("launches", [this] { return Value(rating_->launches); });
  r.bind("pageOpened", [this] { return Value(rating_->pageOpened); });
  // `call Rating.answer rated|later|never|offline|shown`: the prompt's own news.
  r.op("answer", [this](const ValueList& args) {
    static const std::map<std::string, RatingEvent::Kind> kinds{
        {"rated", RatingEvent::Kind::Rated},
        {"later", RatingEvent::Kind::RemindLater},
        {"never", RatingEvent::Kind::Declined},
        {"offline", RatingEvent::Kind::Error},
        {"shown", RatingEvent::Kind::Launched}};
    // A missing or unknown answer emits nothing and raises no error, so the script goes on.
    auto it = args.empty() ? kinds.end() : kinds.find(args[0].asText());
    if (it != kinds.end()) rating_->emit({it->second, {}});
  });
}

Session::~Session() {
  tearDown();
}

// The clock comes first because the sound, adverts and pictures are built on it, and the game last
// because it takes the filled-in services.
void Session::build() {
  clock_ = std::make_unique<Scheduler>(game::kFrameRate);
  sound_ = std::make_unique<headless::RecordingSound>(*clock_, log_, soundLengthsMs());
  // Runs on each start, so a store from makeStore is opened anew every time; the default is a new
  // MemoryStore over the same shared map.
  store_ = options_.makeStore ? options_.makeStore(log_)
                              : std::make_unique<headless::MemoryStore>(durable_);
  lifecycle_ = std::make_unique<headless::FakeLifecycle>();
  ads_ = std::make_unique<headless::SimulatedAds>(*clock_, options_.settings);
  rating_ = std::make_unique<headless::SimulatedRating>(options_.settings);
  pictures_ = std::make_unique<headless::NoPictures>(*clock_);
  // Still holds pointers to the previous run's destroyed services after a restart, so it is
  // cleared before being filled.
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

// Users go before what they use: the game first, the clock last. Resetting an empty pointer does
// nothing, so this also works on a session that never started.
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
  // Done after tearDown, since the game works with a pointer to this same object.
  network_ = headless::FakeNetwork{};
  // Set before `start`, so the new game finds the network off from its first moment.
  if (!online) network_.setOnline(false);
  start();
}

// The names here win over the game's own. Before the first start there is no game to ask, and null
// makes the console report an unknown object.
Fields* Session::global(const std::string& name) {
  if (name == "Sound") return &soundFields_;
  if (name == "Store") return &storeFields_;
  if (name == "Urls") return &urlFields_;
  if (name == "Adverts") return &advertFields_;
  if (name == "Rating") return &ratingFields_;
  return game_ ? game_->global(name) : nullptr;
}

}  // namespace mg::console
