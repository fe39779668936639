/*
 * Fakes sound, storage, network state, lifecycle signals and adverts in memory, so that a caller
 * decides what happens. Sounds and adverts take their time from the shared Scheduler: an advert's
 * arrival or the end of a video is queued there and reported to listeners later. Those queued
 * callbacks hold `this`, so the object has to outlive them. Notifiers loop over a copy of their
 * listener list, which lets a callback subscribe another.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <cmath>

namespace mg::headless {

RecordingSound::RecordingSound(Scheduler& clock, LogSink& log,
                               std::map<std::string, double> lengths)
    : clock_(clock), log_(log), lengths_(std::move(lengths)) {}

void RecordingSound::play(const std::string& name, int loops) {
  auto it = lengths_.find(name);
  if (it == lengths_.end()) {
    log_.line("no sound named '" + name + "'");
    return;
  }
  started.push_back(name);
  double total = it->second * std::max(loops, 1);
  // Lengths are in milliseconds and the clock in microseconds. Above 9e15 ms the product would
  // near the top of int64 (about 9.22e18), so such a sound never ends.
  std::int64_t end = total > 9e15 ? INT64_MAX : clock_.nowUs() + std::llround(total * 1000);
  playing_.push_back({name, end});
}

void RecordingSound::stopAll() {
  playing_.clear();
}

// Ended sounds are skipped here, not erased; their entries stay until stopAll().
std::vector<std::string> RecordingSound::playing() const {
  std::vector<std::string> out;
  for (const auto& p : playing_)
    if (p.endUs > clock_.nowUs()) out.push_back(p.name);
  return out;
}

MemoryStore::MemoryStore(std::shared_ptr<std::map<std::string, Value>> durable)
    : durable_(std::move(durable)) {
  // A new store on the same map starts from the last flush, so unflushed changes are gone.
  data_ = *durable_;
}

bool MemoryStore::flush() {
  *durable_ = data_;
  ++flushes;
  return true;
}

void MemoryStore::clear() {
  data_.clear();
  durable_->clear();
}

std::vector<NetworkInterface> FakeNetwork::interfaces() const {
  std::vector<NetworkInterface> out{{"lo", false}};
  out.push_back({"eth0", online_});
  return out;
}

void FakeNetwork::setOnline(bool on) {
  online_ = on;
  // The new state is already set, so a listener that asks for it sees it. Listeners run even when
  // the state did not change.
  auto fns = listeners_;
  for (auto& fn : fns) fn();
}

void FakeLifecycle::activate() {
  auto fns = activate_;
  for (auto& fn : fns) fn();
}
void FakeLifecycle::deactivate() {
  auto fns = deactivate_;
  for (auto& fn : fns) fn();
}
void FakeLifecycle::key(Key k) {
  auto fns = keys_;
  for (auto& fn : fns) fn(k);
}

SimulatedAds::SimulatedAds(Scheduler& clock, const Settings& settings) : clock_(clock) {
  supported_ = settings.get("ads.supported", "true") != "false";
  failLoads = settings.get("ads.fail", "false") == "true";
  try {
    loadMs_ = std::stod(settings.get("ads.load_ms", "500"));
  } catch (...) {
    loadMs_ = 500;
  }
}

void SimulatedAds::emit(const AdEvent& e) {
  auto fns = listeners_;
  for (auto& fn : fns) fn(e);
}

void SimulatedAds::send(Kind& kind, Callback<void(bool failed)> answer) {
  kind.loading = true;
  ++requests;
  double retryMs = 0;
  // One failure waits 500 ms, two 1000, seven 32000; the eighth would give 64000 and is held to
  // 60000.
  if (kind.failures > 0)
    retryMs =
        std::min(kLongestRetryMs, kFirstRetryMs * std::ldexp(1.0, std::min(kind.failures - 1, 30)));
  clock_.after(loadMs_ + retryMs, [this, &kind, answer = std::move(answer)] {
    // Cleared before the answer goes out, so a listener may request the same kind again from
    // inside its callback.
    kind.loading = false;
    // Read when the answer is due, so a pending load follows the latest setting.
    bool failed = failLoads;
    kind.failures = failed ? kind.failures + 1 : 0;
    answer(failed);
  });
}

void SimulatedAds::showBanner(bool smart, const std::string&, const std::string&) {
  bannerShown = true;
  bannerSmart = smart;
  if (banner_.loading) return;  // the pending load brings this banner too
  send(banner_, [this](bool failed) {
    if (failed)
      emit({AdEvent::Kind::FailedToReceive, false, false, "No fill", "FAILED_TO_RECEIVE_AD"});
    else
      emit({AdEvent::Kind::Received, false, false, "", "banner", 320, 50});
  });
}

bool SimulatedAds::loadInterstitial(const std::string&, bool showOnLoad) {
  if (interstitial_.loading) return false;
  send(interstitial_, [this, showOnLoad](bool failed) {
    if (failed) {
      emit({AdEvent::Kind::FailedToReceive, true, false, "No fill", "FAILED_TO_RECEIVE_AD"});
      return;
    }
    // Set before the event, so a listener may show the advert at once; the call below then finds
    // the flag cleared and returns.
    interstitialReady_ = true;
    emit({AdEvent::Kind::Received, true, false, "", "interstitial", 1280, 768});
    if (showOnLoad) showInterstitial();
  });
  return true;
}

void SimulatedAds::showInterstitial() {
  if (!interstitialReady_) return;
  interstitialReady_ = false;
  emit({AdEvent::Kind::ScreenPresented, true, false});
  clock_.after(100, [this] { emit({AdEvent::Kind::ScreenDismissed, true, false}); });
}

bool SimulatedAds::loadRewarded(const std::string&, bool showOnLoad) {
  if (rewarded_.loading) return false;
  send(rewarded_, [this, showOnLoad](bool failed) {
    if (failed) {
      emit({AdEvent::Kind::FailedToReceive, false, true, "No fill", "FAILED_TO_RECEIVE_AD"});
      return;
    }
    rewardedReady_ = true;
    emit({AdEvent::Kind::Received, false, true, "", "rewarded", 1280, 768});
    if (showOnLoad) showRewarded();
  });
  return true;
}

void SimulatedAds::showRewarded() {
  if (!rewardedReady_) return;
  rewardedReady_ = false;
  emit({AdEvent::Kind::RewardedOpened, false, true});
  emit({AdEvent::Kind::RewardedStarted, false, true});
  // The timer id doubles as the sign that a video is showing, so it goes back to zero before the
  // closing events.
  rewardedEnd_ = clock_.after(5000, [this] {
    rewardedEnd_ = 0;
    emit({AdEvent::Kind::Rewarded, false, true});
    emit({AdEvent::Kind::RewardedClosed, false, true});
  });
}

void SimulatedAds::closeRewardedEarly() {
  if (!rewardedEnd_) return;
  // The reward is emitted only by this timer, so cancelling it is what withholds the reward.
  clock_.cancel(rewardedEnd_);
  rewardedEnd_ = 0;
  emit({AdEvent::Kind::RewardedClosed, false, true});
}

}  // namespace mg::headless
