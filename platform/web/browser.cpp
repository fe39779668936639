#include "platform/web/browser.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

// clang-format off
EM_JS(void, mg_web_persist, (), {
  if (Module.mgSyncing) {
    Module.mgSyncAgain = true;
    return;
  }
  Module.mgSyncing = true;
  var run = function() {
    FS.syncfs(false, function(err) {
      if (err) console.warn("morrowgate: the saved game did not reach the browser's storage: " + err);
      else Module.mgSaves = (Module.mgSaves || 0) + 1;
      if (Module.mgSyncAgain) {
        Module.mgSyncAgain = false;
        run();
      } else {
        Module.mgSyncing = false;
      }
    });
  };
  run();
});

EM_JS(void, mg_web_frame, (double ms), {
  var f = Module.mgFrames || (Module.mgFrames = {count: 0, totalMs: 0, worstMs: 0});
  f.count += 1;
  f.totalMs += ms;
  if (ms > f.worstMs) f.worstMs = ms;
});

EM_JS(void, mg_web_ended, (), {
  if (Module.setStatus) Module.setStatus("Morrowgate has closed. Reload the page to play again.");
});

EM_JS(int, mg_web_online, (), { return navigator.onLine ? 1 : 0; });
// clang-format on

namespace mg::web {

namespace {

int watchPage(void* data, SDL_Event* ev) {
  auto* lifecycle = static_cast<sdl::SdlLifecycle*>(data);
  if (ev->type == SDL_WINDOWEVENT && ev->window.event == SDL_WINDOWEVENT_HIDDEN)
    lifecycle->deactivate();
  else if (ev->type == SDL_WINDOWEVENT && ev->window.event == SDL_WINDOWEVENT_SHOWN)
    lifecycle->activate();
  else if (ev->type == SDL_APP_TERMINATING)
    lifecycle->deactivate();
  return 1;
}

int dropBackKey(void*, SDL_Event* ev) {
  if (ev->type != SDL_KEYDOWN && ev->type != SDL_KEYUP) return 1;
  SDL_Keycode k = ev->key.keysym.sym;
  // Escape would end the game for good, and a page cannot close itself: leaving is the
  // browser's own back button.
  return k == SDLK_ESCAPE || k == SDLK_AC_BACK ? 0 : 1;
}

}  // namespace

BrowserNetwork::BrowserNetwork() : online_(mg_web_online() != 0) {}

void BrowserNetwork::poll() {
  bool now = mg_web_online() != 0;
  if (now == online_) return;
  online_ = now;
  auto fns = listeners_;
  for (auto& fn : fns) fn();
}

void preparePage() {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  SDL_SetEventFilter(dropBackKey, nullptr);
}

void persistSaves() {
  mg_web_persist();
}

void followPageVisibility(sdl::SdlLifecycle& lifecycle) {
  SDL_AddEventWatch(watchPage, &lifecycle);
}

void recordFrame(double ms) {
  mg_web_frame(ms);
}

void showEnded() {
  mg_web_ended();
}

double nowMs() {
  return emscripten_get_now();
}

}  // namespace mg::web
