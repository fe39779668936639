/*
 * Passes activation changes and keys on to registered callbacks, and recomputes the screen saver's
 * state whenever the keep-awake wish or the active flag is set.
 */
#include "platform/sdl/device.h"

#include <SDL2/SDL.h>

namespace mg::sdl {

void SdlLifecycle::setKeepAwake(bool on) {
  keepAwake_ = on;
  applyKeepAwake();
}

void SdlLifecycle::applyKeepAwake() {
  // Before video is up the wish just stays in keepAwake_; a later activate() applies it.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (keepAwake_ && active_)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

std::string SdlLifecycle::architecture() const {
#if defined(__aarch64__)
  return "arm64";
#elif defined(__arm__)
  return "arm";
#elif defined(__x86_64__)
  return "x86_64";
#elif defined(__i386__)
  return "x86";
#elif defined(__wasm__)
  return "wasm32";
#else
  return "unknown";
#endif
}

void SdlLifecycle::activate() {
  if (active_) return;
  // Set before the callbacks run, so a nested activate() returns at once.
  active_ = true;
  applyKeepAwake();
  auto fns = activate_;
  for (auto& fn : fns) fn();
}

void SdlLifecycle::deactivate() {
  if (!active_) return;
  active_ = false;
  applyKeepAwake();
  auto fns = deactivate_;
  for (auto& fn : fns) fn();
}

void SdlLifecycle::key(Key k) {
  // A copy, since a callback that registers another would invalidate the loop's iterators.
  auto fns = keys_;
  for (auto& fn : fns) fn(k);
}

void SdlUrls::open(const std::string& address) {
  if (!address.starts_with("https://") && !address.starts_with("http://")) {
    log_.line("not opening '" + address + "': only web addresses open from here");
    return;
  }
  if (SDL_OpenURL(address.c_str()) != 0)
    log_.line("cannot open " + address + ": " + SDL_GetError());
}

}  // namespace mg::sdl
