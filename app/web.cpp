// morrowgate in a browser: the desktop's SDL backend on the page's canvas, one frame per
// animation frame, the saved game in the browser's storage.

#include <SDL2/SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ahead.h"
#include "app/bare_root.h"
#include "app/splash_ahead.h"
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
  // The start-up screen's files first (the first frame is painted from them), then the rest,
  // read into the same library: the game's first frame finds the looks of those classes painted.
  mg::Library library;
  std::vector<std::string> firstFiles, toRead;  // read for the first frame; still to read
  std::size_t filesRead = 0;
  bool listed = false, libraryIn = false, started = false, failed = false;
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
  std::unique_ptr<mg::app::SplashAhead> splashAhead;  // what the start-up screen shows next
  int framesBeforeGame = 0;
  double firstOnScreenMs = -1;  // the page's clock when its first frame went to the screen
  double headStartMs = 0;       // the game's clock catches up this much in its first frame
  bool restIn = false;          // every picture is in the file system
  bool held = false;            // the game waits for them
};

WebGame* web = nullptr;

// While the page keeps a list in `Module.mgSteps` (a test measuring frames), every step adds
// [its ms, whether it drew, looks it painted, the game's ms after it, the page's time it ended].
EM_JS(void, mg_web_step, (double ms, int drew, double painted, double gameMs), {
  if (Module.mgSteps) Module.mgSteps.push([ ms, drew, painted, gameMs, performance.now() ]);
});

// While the page keeps a list in `Module.mgSoundSteps`, every step that made sounds adds its ms.
EM_JS(void, mg_web_sound_step, (double ms), {
  if (Module.mgSoundSteps) Module.mgSoundSteps.push(ms);
});

// A step of the start-up, marked on the page's clock with its files (the slow-line test prints
// them).
EM_JS(void, mg_web_mark, (const char* what), {
  if (Module.mgMark) Module.mgMark(UTF8ToString(what));
});

// The game has started, its virtual clock at zero: the page marks the moment.
EM_JS(void, mg_web_started, (), {
  if (Module.mgStarted) Module.mgStarted();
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

// The start-up splash while the start-up screen shows, else null.
const mg::Element* splashShown() {
  const mg::Element* ads = web->game->ads();
  return ads && ads->state() == 1 ? ads->child("splash") : nullptr;
}

// The page brings the pictures the start-up screen does not show while the splash plays. The
// game runs on the splash alone until its last tick, which hands over to the title: there it
// waits, its clock standing still, until they are in, and the page says it is still loading.
bool waitForPictures() {
  if (!web->restIn && mg::web::restArrived()) web->restIn = true;
  bool wait = false;
  if (!web->restIn) {
    const mg::Element* splash = splashShown();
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

// The sounds are made ahead in what a frame leaves of its time, so no tap waits for all of them
// at once (a slowed phone takes most of a second for the loop alone): at most 6 ms a frame, and
// none past 10 ms into it.
void makeSoundsAhead(double started) {
  if (!web->sound || web->sound->allMade()) return;
  const double now = mg::web::nowMs(), until = std::min(started + 10, now + 6);
  if (now >= until) return;
  web->sound->makeAhead(until);
  mg_web_sound_step(mg::web::nowMs() - now);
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
  makeSoundsAhead(started);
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

constexpr const char* kLibraryDir = "/content/library";

void contentBroken(const std::string& error) {
  web->failed = true;
  std::fprintf(stderr, "morrowgate: cannot load the game's content: %s\n", error.c_str());
  mg::web::showBroken(error);
}

// The library files holding the start-up screen's classes, as the page's packer found them.
// Pictures are read when first drawn: most arrive after the first frame.
bool loadFirstScreen() {
  if (std::optional<std::string> list = mg::readWholeFile("/content/first-screen.list"))
    for (std::string& name : mg::splitLines(*list))
      if (!name.empty()) web->firstFiles.push_back(std::move(name));
  if (web->firstFiles.empty()) {
    contentBroken("/content/first-screen.list: missing or empty");
    return false;
  }
  mg::LoadResult r =
      mg::loadLibraryPart(kLibraryDir, web->firstFiles, web->library, mg::Pictures::OnFirstUse);
  if (!r.ok) contentBroken(r.error);
  return r.ok;
}

// The rest of the library, read into the same one a slice of a frame at a time (the page has
// nothing else to do meanwhile, but a frame of half a second would keep its input and the
// browser waiting), then the whole checked. True once it has passed.
bool readLibrary() {
  if (!web->listed) {
    std::vector<std::string> all;
    if (mg::LoadResult r = mg::libraryFiles(kLibraryDir, all); !r.ok) {
      contentBroken(r.error);
      return false;
    }
    for (std::string& name : all)
      if (std::find(web->firstFiles.begin(), web->firstFiles.end(), name) == web->firstFiles.end())
        web->toRead.push_back(std::move(name));
    web->listed = true;
  }
  constexpr double kSliceMs = 80;
  const double started = mg::web::nowMs();
  while (web->filesRead < web->toRead.size()) {
    mg::LoadResult r =
        mg::loadLibraryFile(kLibraryDir, web->toRead[web->filesRead++], web->library);
    if (!r.ok) {
      contentBroken(r.error);
      return false;
    }
    if (mg::web::nowMs() - started >= kSliceMs) return false;
  }
  mg::LoadResult whole = mg::validateLibrary(web->library);
  if (!whole.ok) contentBroken(whole.error);
  web->libraryIn = whole.ok;
  return whole.ok;
}

// The window, with the start-up screen as it first shows: a bare copy of the root (no
// behaviours, so nothing runs and no time passes), so the page's first frame waits neither for
// the game to be made nor for its sound. The game's own first frame takes the same looks.
bool openWindow(const mg::Library& library) {
  // The canvas fills the page (shell.html); SDL follows its size through resizes and turns.
  mg::sdl::WindowOptions wo;
  wo.width = 800;
  wo.height = 480;
  // The page composes through WebGL: SDL would otherwise make the window again for it.
  wo.flags = SDL_WINDOW_OPENGL;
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
  mg_web_mark("window open");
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

void gameBroken(const std::string& what) {
  web->failed = true;
  std::fprintf(stderr, "morrowgate: cannot start the game: %s\n", what.c_str());
  mg::web::showBroken(what);
}

// The game, made from the whole library: its services and house first, in a frame of their own.
bool buildGame() {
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
  } catch (const std::exception& e) {
    gameBroken(e.what());
    return false;
  }
  return true;
}

// What the window paints in frames where nothing moves, once every picture is in: while the
// start-up screen shows (its splash stands still for its first four seconds) what its splash
// lights as it plays on and the title it ends in (`SplashAhead`: the glow's picture alone was a
// tenth of a second of a slow phone's frame, the title's whole-screen pictures half a second),
// then what `RoomsAhead` names: the screen Play opens, the rooms.
std::vector<const mg::Stage*> paintNext() {
  if (!web->restIn) return {nullptr};  // more to come once they are
  std::vector<const mg::Stage*> next;
  const mg::Element* ads = web->game->ads();
  if (ads && ads->state() == 1) {
    if (!web->splashAhead) web->splashAhead = std::make_unique<mg::app::SplashAhead>(web->library);
    next = web->splashAhead->stages();
  } else {
    web->splashAhead.reset();  // the title has shown: its looks are the game's own now
  }
  for (const mg::Stage* room : web->rooms->from(*web->game)) next.push_back(room);
  return next;
}

// While the splash stands still (its first four seconds) nothing moves and a tap only starts the
// sound: frames paint ahead longer there, for all the splash and the title it ends in must be
// painted by then (at 8 ms a frame a loaded machine slowed 4x left the title half painted, a
// frame of a tenth of a second when it showed).
constexpr double kSplashAheadMs = 14;
bool splashStill() {
  const mg::Element* splash = splashShown();
  return splash && splash->state() == 1 && !splash->playing();
}

// While the splash lights its candle its lowest layers settle only for moments (the line under
// the room goes, the glow stops widening, the name rising): the window makes no picture of them
// then, each a stall of a frame's length on a software GPU. It is made once the title shows.
bool splashPlaying() {
  const mg::Element* splash = splashShown();
  return splash && splash->playing();
}

// The page has shown the start-up screen since its first frame, and the splash stands still on
// that same picture for its first seconds: the game's clock counts from that frame, so the splash
// ends as long after it as it lasts, however long the game took to be made. At most half the
// still part: a game made very late still lights its candle from the start.
double headStart() {
  const double since = mg::web::nowMs() - web->firstOnScreenMs;
  if (web->firstOnScreenMs < 0 || since <= 0) return 0;
  return std::min(since, mg::game::shell::Splash::kWaitMs / 2);
}

// In the game's first frame, once it has been activated at its start as anywhere else: the
// ticks of the head start run one by one, as they would have.
void catchUpFirstFrame() {
  if (web->headStartMs <= 0) return;
  web->clock.advanceMs(web->headStartMs);
  web->headStartMs = 0;
}

// The game takes the window and starts, its virtual clock counting from the page's first frame.
bool startGame() {
  try {
    // Up to the moment the window's own count of the game's time starts.
    const double headStartMs = headStart();
    web->window->show(web->game->stage());
    web->window->beforeFrame = [] {
      catchUpFirstFrame();
      web->network.poll();
      web->window->aheadMs = splashStill() ? kSplashAheadMs : mg::sdl::GameWindow::kAheadMs;
    };
    web->window->viewKey = [] { return mg::app::viewOf(*web->game); };
    // The rooms a player can walk to next are painted in frames where nothing moves, so walking
    // into one paints little: a slow phone would freeze for the pictures of a whole room.
    web->rooms = std::make_unique<mg::app::RoomsAhead>();
    web->window->ahead = paintNext;
    web->window->hold = waitForPictures;
    web->window->unsettled = splashPlaying;
    web->game->start();
    web->headStartMs = headStartMs;
    mg_web_started();
  } catch (const std::exception& e) {
    gameBroken(e.what());
    return false;
  }
  return true;
}

// One step of making the game a frame, none of them long: the page shows the first frame drawn
// in main() in the first animation frame, and the making starts in the one after, so that
// picture is on the screen meanwhile; it reads the rest of the library once it has arrived,
// then builds the game, then starts it. True once it runs.
bool makeGameStep() {
  if (web->framesBeforeGame < 2) {
    ++web->framesBeforeGame;
    return false;
  }
  if (!mg::web::gameArrived()) return false;
  if (!web->libraryIn)
    readLibrary();
  else if (!web->game)
    buildGame();
  else
    web->started = startGame();
  return web->started;
}

void startThenStep() {
  // The first animation frame after main() puts its picture on the screen.
  if (web->firstOnScreenMs < 0) web->firstOnScreenMs = mg::web::nowMs();
  if (!web->started && !makeGameStep()) {
    if (web->failed) emscripten_cancel_main_loop();
    return;
  }
  step();
}

}  // namespace

int main() {
  mg_web_mark("main");
  web = new WebGame;
  try {
    openSaves();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morrowgate: cannot start the game: %s\n", e.what());
    return 3;
  }
  // The first frame needs the start-up screen's classes alone: the rest of the library is read
  // and the whole checked after it, before the game is made.
  if (!loadFirstScreen()) return 3;
  mg_web_mark("first screen read");
  if (!openWindow(web->library)) return 4;
  // Once per animation frame; main() returns and the page keeps the game running.
  emscripten_set_main_loop(startThenStep, 0, false);
  return 0;
}
