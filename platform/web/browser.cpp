#include "platform/web/browser.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

#include <cstdlib>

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
  if (!Module.mgShown) {
    Module.mgShown = true;
    if (Module.mgFirstFrame) Module.mgFirstFrame();
  }
  f.count += 1;
  f.totalMs += ms;
  if (ms > f.worstMs) f.worstMs = ms;
});

EM_JS(void, mg_web_ended, (), {
  if (Module.mgClosed) Module.mgClosed();
});

EM_JS(void, mg_web_broken, (const char* what), {
  if (Module.mgBroken) Module.mgBroken(UTF8ToString(what));
});

EM_JS(int, mg_web_game_in, (), { return Module.mgGameIn ? 1 : 0; });

EM_JS(int, mg_web_rest_in, (), { return Module.mgRestIn ? 1 : 0; });

EM_JS(void, mg_web_waiting, (int on), {
  Module.mgHeld = !!on;
  if (Module.mgWaiting) Module.mgWaiting(!!on);
});

EM_JS(void, mg_web_in_front, (int on), { Module.mgInFront = !!on; });

EM_JS(void, mg_web_clock, (double ms), { Module.mgGameMs = ms; });

EM_JS(int, mg_web_is_upright, (), {
  return window.matchMedia('(orientation: portrait)').matches ? 1 : 0;
});

EM_JS(int, mg_web_online, (), { return navigator.onLine ? 1 : 0; });

// The quick copy of the saved game: localStorage is written before the call returns, so a page
// closing right after a save keeps it. A browser without it (or a full one) answers null/false.
EM_JS(char*, mg_web_quick_get, (const char* key), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, mg_web_quick_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, mg_web_quick_remove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});

// A page going away (closed, reloaded, followed a link) may fire pagehide without hiding first.
EM_JS(void, mg_web_on_leave, (), {
  window.addEventListener('pagehide', function() { _mg_web_leaving(); });
});

EM_JS(int, mg_web_logging, (), {
  try {
    return new URLSearchParams(window.location.search).has('log') ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
// clang-format on

namespace mg::web {

namespace {

// The game is in front while the page is shown and held sideways; hidden, closing or held
// upright (under the card asking to turn the phone) it is in the background.
struct PageState {
  sdl::SdlLifecycle* lifecycle = nullptr;
  bool hidden = false;
  bool upright = false;
  bool leaving = false;
  void apply() const {
    if (hidden || upright || leaving)
      lifecycle->deactivate();
    else
      lifecycle->activate();
    mg_web_in_front(lifecycle->active());
  }
};

PageState page;

int watchPage(void*, SDL_Event* ev) {
  if (ev->type == SDL_WINDOWEVENT && ev->window.event == SDL_WINDOWEVENT_HIDDEN)
    page.hidden = true;
  else if (ev->type == SDL_WINDOWEVENT && ev->window.event == SDL_WINDOWEVENT_SHOWN)
    page.hidden = page.leaving = false;
  else if (ev->type == SDL_APP_TERMINATING)
    page.leaving = true;
  else
    return 1;
  page.apply();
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

// The page's own events, called from its script.
extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_leaving() {
  if (!page.lifecycle) return;
  page.leaving = true;
  page.apply();
}

extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_upright(int upright) {
  if (!page.lifecycle) return;
  page.upright = upright != 0;
  page.apply();
}

// The WebGL context is back after a loss (the page kept it restorable): everything the renderer
// held on the GPU is gone, so it hears that its device was reset.
extern "C" EMSCRIPTEN_KEEPALIVE void mg_web_context_restored() {
  SDL_Event ev{};
  ev.type = SDL_RENDER_DEVICE_RESET;
  SDL_PushEvent(&ev);
}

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

QuickStore pageStorage() {
  return QuickStore{[](const std::string& key) -> std::optional<std::string> {
                      char* v = mg_web_quick_get(key.c_str());
                      if (!v) return std::nullopt;
                      std::string text(v);
                      std::free(v);
                      return text;
                    },
                    [](const std::string& key, const std::string& value) {
                      return mg_web_quick_set(key.c_str(), value.c_str()) != 0;
                    },
                    [](const std::string& key) { mg_web_quick_remove(key.c_str()); }};
}

bool loggingAsked() {
  return mg_web_logging() != 0;
}

void persistSaves() {
  mg_web_persist();
}

void followPageVisibility(sdl::SdlLifecycle& lifecycle) {
  page.lifecycle = &lifecycle;
  SDL_AddEventWatch(watchPage, nullptr);
  mg_web_on_leave();
  page.upright = mg_web_is_upright() != 0;
  page.apply();
}

void recordFrame(double ms) {
  mg_web_frame(ms);
}

void showClock(double gameMs) {
  mg_web_clock(gameMs);
}

void showEnded() {
  mg_web_ended();
}

void showBroken(const std::string& what) {
  mg_web_broken(what.c_str());
}

bool gameArrived() {
  return mg_web_game_in() != 0;
}

bool restArrived() {
  return mg_web_rest_in() != 0;
}

void showWaiting(bool on) {
  mg_web_waiting(on ? 1 : 0);
}

double nowMs() {
  return emscripten_get_now();
}

}  // namespace mg::web
