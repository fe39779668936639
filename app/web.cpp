// morrowgate in a browser: the desktop's SDL backend on the page's canvas, one frame per
// animation frame, the saved game in the browser's storage.

#include <SDL2/SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/ahead.h"
#include "app/bare_root.h"
#include "app/view.h"
#include "game/game.h"
#include "game/shell/screens.h"
#include "platform/headless/headless.h"
#include "platform/sdl/device.h"
#include "platform/sdl/window.h"
#include "platform/store/store_path.h"
#include "platform/web/browser.h"
#include "platform/web/save_copies.h"
#include "platform/web/save_file.h"
#include "platform/web/sound.h"
#include "runtime/content.h"
#include "runtime/text_io.h"

namespace {

// The game's log reaches the browser's console only when the address asks for it (`?log`).
class ConsoleLog : public mg::LogSink {
 public:
  void line(const std::string& text) override {
    if (on_) std::fprintf(stderr, "%s\n", text.c_str());
  }

 private:
  bool on_ = mg::web::loggingAsked();
};

// Everything the game runs on, alive for the page's lifetime (main() returns while it plays).
struct WebGame {
  ConsoleLog log;
  mg::Library first;  // the start-up screen's classes, for the first frame
  mg::Library library;
  bool libraryIn = false;
  mg::Scheduler clock{mg::game::kFrameRate};
  mg::sdl::SdlLifecycle lifecycle;
  mg::sdl::SdlUrls urls{log};
  std::unique_ptr<mg::web::SaveCopies> copies;
  std::unique_ptr<mg::web::SaveFile> saved;
  mg::web::BrowserNetwork network;
  std::unique_ptr<mg::headless::SimulatedAds> ads;
  mg::headless::SimulatedRating rating;
  std::unique_ptr<mg::headless::NoPictures> pictures;
  std::unique_ptr<mg::web::WebSound> sound;
  mg::Services services;
  std::unique_ptr<mg::game::Game> game;
  std::unique_ptr<mg::sdl::GameWindow> window;
  std::unique_ptr<mg::app::RoomsAhead> rooms;
  bool watching = false;
  std::unique_ptr<mg::app::BareRoot>
      bare;  // the first frame's, kept: looks are remembered by element
  int framesBeforeGame = 0;
  bool restIn = false;  // every picture is in the file system
  bool held = false;    // the game waits for them
};

WebGame* web = nullptr;

// While the page keeps a list in `Module.mgSteps` (a test measuring frames), every step adds
// [its ms, whether it drew, looks it painted, the game's ms after it].
EM_JS(void, mg_web_step, (double ms, int drew, double painted, double gameMs), {
  if (Module.mgSteps) Module.mgSteps.push([ ms, drew, painted, gameMs ]);
});

// While the page keeps a list in `Module.mgAhead` (a test measuring what follows a room change),
// every step adds [when it started (performance.now), its ms, whether it drew, whether all that
// may show next is painted ahead].
EM_JS(void, mg_web_ahead_step, (double started, double ms, int drew, int done), {
  if (Module.mgAhead) Module.mgAhead.push([ started, ms, drew, done ]);
});

std::uint64_t looksPainted() {
  const mg::render::Compositor* c = web->window->compositor();
  return c ? c->looksPainted() : 0;
}

// The page brings the pictures the start-up screen does not show while the splash plays. The
// game runs on the splash alone until its last tick, which hands over to the title: there it
// waits, its clock standing still, until they are in, and the page says it is still loading.
bool waitForPictures() {
  if (!web->restIn && mg::web::restArrived()) web->restIn = true;
  bool wait = false;
  if (!web->restIn) {
    const mg::Element* ads = web->game->ads();
    const mg::Element* splash = ads && ads->state() == 1 ? ads->child("splash") : nullptr;
    wait = !splash || splash->state() >= mg::game::shell::Splash::kLastState - 1;
  }
  if (wait != web->held) mg::web::showWaiting(wait);
  web->held = wait;
  return wait;
}

// Pictures are read when first drawn: a broken one ends the game with one line naming it, as a
// desktop refuses to start on it. It saves first, as on any ending.
bool pictureBroken() {
  const std::string& error = web->library.pictureError();
  if (error.empty()) return false;
  std::fprintf(stderr, "morrowgate: cannot load the game's content: %s\n", error.c_str());
  web->lifecycle.deactivate();
  emscripten_cancel_main_loop();
  mg::web::showBroken(error);
  return true;
}

void step() {
  double started = mg::web::nowMs();
  std::uint64_t drawn = web->window->framesDrawn();
  std::uint64_t painted = looksPainted();
  if (!web->window->frame()) {
    // The game asked to end. It hears the deactivation first, as a phone would tell it before
    // closing it, and so saves; then the page stops and says so.
    web->lifecycle.deactivate();
    emscripten_cancel_main_loop();
    mg::web::showEnded();
    return;
  }
  if (pictureBroken()) return;
  if (!web->watching) {
    // After the first frame the game is in front; from now on the page's visibility moves it.
    mg::web::followPageVisibility(web->lifecycle);
    web->watching = true;
  }
  double ms = mg::web::nowMs() - started;
  bool drew = web->window->framesDrawn() != drawn;
  if (drew) mg::web::recordFrame(ms);
  mg::web::showClock(web->clock.nowMs());
  // A renderer made anew (a restored WebGL context) counts from nothing again.
  std::uint64_t after = looksPainted();
  mg_web_step(ms, drew, double(after >= painted ? after - painted : after),
              double(web->clock.nowMs()));
  mg_web_ahead_step(started, ms, drew, web->window->aheadDone());
}

// The library files holding the start-up screen's classes, as the page's packer found them.
bool loadFirstScreen() {
  std::vector<std::string> names;
  if (std::optional<std::string> list = mg::readWholeFile("/content/first-screen.list"))
    for (std::string& name : mg::splitLines(*list))
      if (!name.empty()) names.push_back(std::move(name));
  return !names.empty() &&
         mg::loadLibraryPart("/content/library", names, web->first, mg::Pictures::OnFirstUse).ok;
}

// The whole library, checked; pictures other than the start-up screen's are read when first
// drawn (most arrive after the first frame).
bool loadWhole() {
  mg::LoadResult loaded =
      mg::loadLibrary("/content/library", web->library, mg::Pictures::OnFirstUse);
  web->libraryIn = loaded.ok;
  if (!loaded.ok) {
    std::fprintf(stderr, "morrowgate: cannot load the game's content: %s\n", loaded.error.c_str());
    mg::web::showBroken(loaded.error);
  }
  return loaded.ok;
}

// The window, with the start-up screen as it first shows: a bare copy of the root (no
// behaviours, so nothing runs and no time passes), so the page's first frame waits neither for
// the game to be made nor for its sound. The game's own first frame takes the same looks.
bool openWindow(const mg::Library& library) {
  // The canvas fills the page (shell.html); SDL follows its size through resizes and turns.
  mg::sdl::WindowOptions wo;
  wo.width = 800;
  wo.height = 480;
  web->window = std::make_unique<mg::sdl::GameWindow>(web->clock, web->lifecycle, web->log, wo);
  mg::web::preparePage();
  // SDL sends each copy to WebGL on its own once a renderer is asked for by name, as the page
  // asks for WebGL: batched, a frame's quads from one atlas page are one draw call.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  std::string error;
  if (!web->window->open(error)) {
    std::fprintf(stderr, "morrowgate: %s\n", error.c_str());
    return false;
  }
  web->bare = std::make_unique<mg::app::BareRoot>(library);
  web->window->show(web->bare->stage);
  double started = mg::web::nowMs();
  web->window->present();
  mg::web::recordFrame(mg::web::nowMs() - started);
  return true;
}

// The saved game, before the first frame as ever.
void openSaves() {
  // The newer of the two copies (IndexedDB's folder, the quick copy) is in the folder before
  // the save file reads it; every save then reaches both.
  web->copies =
      std::make_unique<mg::web::SaveCopies>(std::string(mg::web::kSaveDir) + "/morrowgate.save",
                                            mg::web::pageStorage(), &web->log, mg::store::utcStamp);
  web->copies->restore();
  auto saved = [] {
    web->copies->record();
    mg::web::persistSaves();
  };
  web->saved = std::make_unique<mg::web::SaveFile>(
      mg::web::SaveFileOptions{mg::web::kSaveDir, "morrowgate", &web->log, {}, saved});
  // A damaged file was set aside: both copies hear that there is no save now.
  if (!web->saved->movedAside().empty()) saved();
}

bool makeGame() {
  if (!web->libraryIn && !loadWhole()) return false;
  try {
    // No ad network or store is reachable from the page: adverts and rating are simulated.
    mg::Settings settings;
    web->ads = std::make_unique<mg::headless::SimulatedAds>(web->clock, settings);
    web->pictures = std::make_unique<mg::headless::NoPictures>(web->clock);
    mg::Services& s = web->services;
    s.log = &web->log;
    s.store = web->saved.get();
    s.network = &web->network;
    s.lifecycle = &web->lifecycle;
    s.urls = &web->urls;
    s.ads = web->ads.get();
    s.rating = &web->rating;
    s.pictures = web->pictures.get();
    s.settings = settings;
    // The browser plays the sounds on its audio thread; the page's frames never mix them.
    web->sound = std::make_unique<mg::web::WebSound>(web->log);
    s.sound = web->sound.get();
    web->game = std::make_unique<mg::game::Game>(web->library, web->clock, s);

    web->window->show(web->game->stage());
    web->window->beforeFrame = [] { web->network.poll(); };
    web->window->viewKey = [] { return mg::app::viewOf(*web->game); };
    // The rooms a player can walk to next are painted in frames where nothing moves, so walking
    // into one paints little: a slow phone would freeze for the pictures of a whole room.
    web->rooms = std::make_unique<mg::app::RoomsAhead>();
    web->window->ahead = [] {
      return web->restIn ? web->rooms->from(*web->game) : std::vector<const mg::Stage*>{};
    };
    web->window->hold = waitForPictures;
    web->game->start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morrowgate: cannot start the game: %s\n", e.what());
    mg::web::showBroken(e.what());
    return false;
  }
  return true;
}

// The page shows the first frame drawn in main() in the first animation frame; the game is made
// in the one after, so that picture is on the screen while it is.
void startThenStep() {
  if (!web->game) {
    if (++web->framesBeforeGame < 2) return;
    if (!makeGame()) {
      emscripten_cancel_main_loop();
      return;
    }
  }
  step();
}

}  // namespace

int main() {
  web = new WebGame;
  try {
    openSaves();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morrowgate: cannot start the game: %s\n", e.what());
    return 3;
  }
  // The first frame needs the start-up screen's classes alone: the whole library is read and
  // checked after it, before the game is made. Without their list it is read now.
  const mg::Library* first = &web->first;
  if (!loadFirstScreen()) {
    if (!loadWhole()) return 3;
    first = &web->library;
  }
  if (!openWindow(*first)) return 4;
  // Once per animation frame; main() returns and the page keeps the game running.
  emscripten_set_main_loop(startThenStep, 0, false);
  return 0;
}
