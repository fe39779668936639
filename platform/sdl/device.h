#pragma once
// The application's side of the desktop: activation, keys, keep-awake, quitting, links.

#include <functional>
#include <string>
#include <vector>

#include "runtime/services.h"

namespace mg::sdl {

// Notifications go out only on a real change: losing focus and then being minimised is one
// deactivation. The window (or a test) drives it.
class SdlLifecycle : public LifecycleService {
 public:
  void onActivate(Callback<void()> fn) override { activate_.push_back(std::move(fn)); }
  void onDeactivate(Callback<void()> fn) override { deactivate_.push_back(std::move(fn)); }
  void onKey(Callback<void(Key)> fn) override { keys_.push_back(std::move(fn)); }
  // Holds the screen saver off while the game is in front.
  void setKeepAwake(bool on) override;
  void quit() override { quitRequested_ = true; }
  std::string architecture() const override;

  void activate();
  void deactivate();
  void key(Key k);
  bool active() const { return active_; }
  bool quitRequested() const { return quitRequested_; }
  bool keepAwake() const { return keepAwake_; }

 private:
  void applyKeepAwake();
  bool active_ = false;  // the first activation comes when the window is up
  bool keepAwake_ = false;
  bool quitRequested_ = false;
  std::vector<Callback<void()>> activate_, deactivate_;
  std::vector<Callback<void(Key)>> keys_;
};

// Opens web addresses in the user's browser; anything but http(s) is refused and logged.
class SdlUrls : public UrlService {
 public:
  explicit SdlUrls(LogSink& log) : log_(log) {}
  void open(const std::string& address) override;

 private:
  LogSink& log_;
};

}  // namespace mg::sdl
