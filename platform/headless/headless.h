#pragma once
// Device services for tests and the console: everything controllable, nothing real.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/scheduler.h"
#include "runtime/services.h"

namespace mg::headless {

// Passes each line on and keeps the latest `kKept` of them for tests to read; older lines are
// dropped, so a long run's memory stays flat.
class StreamLog : public LogSink {
 public:
  static constexpr std::size_t kKept = 10000;
  explicit StreamLog(std::function<void(const std::string&)> out) : out_(std::move(out)) {}
  void line(const std::string& text) override {
    if (lines.size() == kKept) {
      lines.pop_front();
      ++dropped;
    }
    lines.push_back(text);
    if (out_) out_(text);
  }
  std::deque<std::string> lines;
  std::size_t dropped = 0;  // lines no longer kept

 private:
  std::function<void(const std::string&)> out_;
};

// Records what plays instead of playing it; a sound ends after its nominal length.
class RecordingSound : public SoundService {
 public:
  RecordingSound(Scheduler& clock, LogSink& log, std::map<std::string, double> lengthsMs);
  bool has(const std::string& name) const override { return lengths_.count(name) != 0; }
  void play(const std::string& name, int loops) override;
  void stopAll() override;
  std::vector<std::string> playing() const override;
  std::vector<std::string> started;  // every name ever started, in order

 private:
  struct Playing {
    std::string name;
    std::int64_t endUs;
  };
  Scheduler& clock_;
  LogSink& log_;
  std::map<std::string, double> lengths_;
  std::vector<Playing> playing_;
};

// Keeps the data in memory; `flush` copies it to the durable part, which survives `restart`.
class MemoryStore : public BufferedStore {
 public:
  explicit MemoryStore(std::shared_ptr<std::map<std::string, Value>> durable);
  bool flush() override;
  void clear() override;
  int flushes = 0;

 private:
  std::shared_ptr<std::map<std::string, Value>> durable_;
};

class FakeNetwork : public NetworkService {
 public:
  bool canList() const override { return true; }
  std::vector<NetworkInterface> interfaces() const override;
  void onChange(Callback<void()> fn) override { listeners_.push_back(std::move(fn)); }
  void setOnline(bool on);  // one active interface, or none; notifies
  bool online() const { return online_; }

 private:
  bool online_ = true;
  std::vector<Callback<void()>> listeners_;
};

class FakeLifecycle : public LifecycleService {
 public:
  void onActivate(Callback<void()> fn) override { activate_.push_back(std::move(fn)); }
  void onDeactivate(Callback<void()> fn) override { deactivate_.push_back(std::move(fn)); }
  void onKey(Callback<void(Key)> fn) override { keys_.push_back(std::move(fn)); }
  void setKeepAwake(bool on) override { keepAwake = on; }
  void quit() override { quitRequested = true; }
  std::string architecture() const override { return "x86_64"; }

  void activate();
  void deactivate();
  void key(Key k);
  bool keepAwake = false;
  bool quitRequested = false;

 private:
  std::vector<Callback<void()>> activate_, deactivate_;
  std::vector<Callback<void(Key)>> keys_;
};

class RecordingUrls : public UrlService {
 public:
  void open(const std::string& address) override { opened.push_back(address); }
  std::vector<std::string> opened;
};

// A simulated ad network: adverts arrive `loadMs` after a request, unless told to fail.
// Like a real client it holds at most one pending load per kind (a banner asked for again joins
// the pending one; an interstitial or video asked for again fails at once), and after a failure
// it waits before it asks the network again: 0.5 s, doubling with each failure in a row up to a
// minute, back to none once an advert of that kind arrives.
class SimulatedAds : public AdClient {
 public:
  SimulatedAds(Scheduler& clock, const Settings& settings);
  bool supported() const override { return supported_; }
  std::string version() const override { return "7.0-sim"; }
  void initialise(const std::string& unit) override { bannerUnit = unit; }
  void showBanner(bool smart, const std::string& h, const std::string& v) override;
  void removeBanner() override { bannerShown = false; }
  bool loadInterstitial(const std::string& unit, bool showOnLoad) override;
  bool interstitialReady() const override { return interstitialReady_; }
  void showInterstitial() override;
  bool loadRewarded(const std::string& unit, bool showOnLoad) override;
  bool rewardedReady() const override { return rewardedReady_; }
  void showRewarded() override;
  void onEvent(Callback<void(const AdEvent&)> fn) override { listeners_.push_back(std::move(fn)); }
  // Closes the full-screen advert on show (the player taps its close control at once).
  void emit(const AdEvent& e);
  // The player closes the rewarded video before its end: no reward, only the closing.
  void closeRewardedEarly();
  bool rewardedShowing() const { return rewardedEnd_ != 0; }

  std::string bannerUnit;
  bool bannerShown = false;
  bool bannerSmart = false;
  bool failLoads = false;  // every request from now on fails, as with no fill
  int requests = 0;        // loads sent to the network, all kinds

  static constexpr double kFirstRetryMs = 500, kLongestRetryMs = 60000;

 private:
  // One kind of advert: its pending load and how many loads in a row have failed.
  struct Kind {
    bool loading = false;
    int failures = 0;
  };
  // Sends the load of one kind, answered by `answer(failed)` after the load time and the wait
  // its failures in a row call for.
  void send(Kind& kind, Callback<void(bool failed)> answer);

  Scheduler& clock_;
  bool supported_ = true;
  TimerId rewardedEnd_ = 0;
  double loadMs_ = 500;
  Kind banner_, interstitial_, rewarded_;
  bool interstitialReady_ = false, rewardedReady_ = false;
  std::vector<Callback<void(const AdEvent&)>> listeners_;
};

class SimulatedRating : public RatingService {
 public:
  explicit SimulatedRating(const Settings& settings = {})
      : supported_(settings.get("rating.supported", "true") != "false") {}
  bool supported() const override { return supported_; }
  std::string version() const override { return "2.1-sim"; }
  void create(const std::string& appId, const std::map<std::string, std::string>&, int, int,
              int) override {
    this->appId = appId;
  }
  void reportLaunch() override { ++launches; }
  void openRatingPage() override { ++pageOpened; }
  void onEvent(Callback<void(const RatingEvent&)> fn) override {
    listeners_.push_back(std::move(fn));
  }
  void emit(const RatingEvent& e) {
    auto fns = listeners_;
    for (auto& fn : fns) fn(e);
  }
  std::string appId;
  int launches = 0, pageOpened = 0;

 private:
  bool supported_ = true;
  std::vector<Callback<void(const RatingEvent&)>> listeners_;
};

class NoPictures : public PictureLoader {
 public:
  explicit NoPictures(Scheduler& clock) : clock_(clock) {}
  void load(const std::string& address, Callback<void(int, int)>,
            Callback<void(const std::string&)> failed) override {
    clock_.after(0, [failed, address] { failed("no picture source for " + address); });
  }
  void unload(const std::string&) override {}

 private:
  Scheduler& clock_;
};

}  // namespace mg::headless
