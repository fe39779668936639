#pragma once
// What the game asks of the device, as interfaces. Backends (headless, desktop) implement them.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/callback.h"
#include "runtime/value.h"

namespace mg {

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void line(const std::string& text) = 0;  // one plain line per message
};

class SoundService {
 public:
  virtual ~SoundService() = default;
  virtual bool has(const std::string& name) const = 0;  // case-sensitive library names
  // Plays once (loops = 1) or `loops` times in a row; a missing name is a logged no-op.
  virtual void play(const std::string& name, int loops = 1) = 0;
  virtual void stopAll() = 0;
  virtual std::vector<std::string> playing() const = 0;
};

// The local key-value store: typed values in memory, made durable by flush.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual std::optional<Value> get(const std::string& key) const = 0;
  virtual void set(const std::string& key, const Value& value) = 0;
  virtual std::size_t size() const = 0;
  // Writes the data as one unit; false (and the previous save kept) when that fails.
  virtual bool flush() = 0;
  // Removes every key, in memory and on disk.
  virtual void clear() = 0;
  virtual std::vector<std::string> keys() const = 0;
};

// The part every store shares: the data lives in memory between saves, whatever `flush` writes
// it to.
class BufferedStore : public KeyValueStore {
 public:
  std::optional<Value> get(const std::string& key) const override {
    auto it = data_.find(key);
    if (it == data_.end()) return std::nullopt;
    return it->second;
  }
  void set(const std::string& key, const Value& value) override { data_[key] = value; }
  std::size_t size() const override { return data_.size(); }
  std::vector<std::string> keys() const override {
    std::vector<std::string> out;
    out.reserve(data_.size());
    for (const auto& entry : data_) out.push_back(entry.first);
    return out;
  }

 protected:
  std::map<std::string, Value> data_;
};

struct NetworkInterface {
  std::string name;
  bool active = false;
};

class NetworkService {
 public:
  virtual ~NetworkService() = default;
  virtual bool canList() const = 0;
  virtual std::vector<NetworkInterface> interfaces() const = 0;
  virtual void onChange(Callback<void()> fn) = 0;
};

enum class Key { Back, Menu, Other };

class LifecycleService {
 public:
  virtual ~LifecycleService() = default;
  virtual void onActivate(Callback<void()> fn) = 0;
  virtual void onDeactivate(Callback<void()> fn) = 0;
  virtual void onKey(Callback<void(Key)> fn) = 0;
  virtual void setKeepAwake(bool on) = 0;
  virtual void quit() = 0;
  virtual std::string architecture() const = 0;
};

class UrlService {
 public:
  virtual ~UrlService() = default;
  virtual void open(const std::string& address) = 0;
};

// Notifications of the ad client; each tells whether it concerns an interstitial or a
// rewarded video.
struct AdEvent {
  enum class Kind {
    FailedToReceive,
    Received,
    ScreenPresented,
    ScreenDismissed,
    LeftApplication,
    RewardedOpened,
    RewardedStarted,
    Rewarded,
    RewardedClosed
  };
  AdEvent(Kind k, bool inter = false, bool rew = false, std::string why = {}, std::string type = {},
          int w = 0, int h = 0)
      : kind(k),
        interstitial(inter),
        rewarded(rew),
        reason(std::move(why)),
        typeName(std::move(type)),
        width(w),
        height(h) {}
  Kind kind;
  bool interstitial = false;
  bool rewarded = false;
  std::string reason;  // FailedToReceive
  std::string typeName;
  int width = 0, height = 0;  // Received
};

class AdClient {
 public:
  virtual ~AdClient() = default;
  virtual bool supported() const = 0;
  virtual std::string version() const = 0;
  virtual void initialise(const std::string& bannerUnit) = 0;
  virtual void showBanner(bool smart, const std::string& hAlign, const std::string& vAlign) = 0;
  virtual void removeBanner() = 0;
  // False when the request fails at once (the previous advert of its kind not finished).
  virtual bool loadInterstitial(const std::string& unit, bool showOnLoad) = 0;
  virtual bool interstitialReady() const = 0;
  virtual void showInterstitial() = 0;
  virtual bool loadRewarded(const std::string& unit, bool showOnLoad) = 0;
  virtual bool rewardedReady() const = 0;
  virtual void showRewarded() = 0;
  virtual void onEvent(Callback<void(const AdEvent&)> fn) = 0;
};

struct RatingEvent {
  enum class Kind { Launched, Rated, Declined, RemindLater, Error } kind;
  std::string detail;
};

class RatingService {
 public:
  virtual ~RatingService() = default;
  virtual bool supported() const = 0;
  virtual std::string version() const = 0;
  virtual void create(const std::string& appId, const std::map<std::string, std::string>& texts,
                      int daysUntilPrompt, int launchesUntilPrompt, int eventsUntilPrompt) = 0;
  virtual void reportLaunch() = 0;
  virtual void openRatingPage() = 0;
  virtual void onEvent(Callback<void(const RatingEvent&)> fn) = 0;
};

class PictureLoader {
 public:
  virtual ~PictureLoader() = default;
  // Exactly one of the two callbacks runs, later, on the game's thread.
  virtual void load(const std::string& address, Callback<void(int w, int h)> done,
                    Callback<void(const std::string& error)> failed) = 0;
  virtual void unload(const std::string& address) = 0;
};

// The settings file: unit identifiers, link addresses, simulated failure modes.
struct Settings {
  std::map<std::string, std::string> values;
  std::string get(const std::string& key, const std::string& fallback = "") const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
};
// "key = value" lines, '#' comments. False with a message naming the line on a bad line.
bool parseSettings(const std::string& text, Settings& out, std::string& error);

struct Services {
  LogSink* log = nullptr;
  SoundService* sound = nullptr;
  KeyValueStore* store = nullptr;
  NetworkService* network = nullptr;
  LifecycleService* lifecycle = nullptr;
  UrlService* urls = nullptr;
  AdClient* ads = nullptr;
  RatingService* rating = nullptr;
  PictureLoader* pictures = nullptr;
  Settings settings;
};

}  // namespace mg
