#include "app/desktop.h"

#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "app/ahead.h"
#include "app/bare_root.h"
#include "app/view.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/network/linux_network.h"
#include "platform/render/compositor.h"
#include "platform/sdl/device.h"
#include "platform/sdl/sound.h"
#include "platform/sdl/window.h"
#include "platform/store/sqlite_store.h"

namespace mg::app {

namespace {

class StderrLog : public LogSink {
 public:
  void line(const std::string& text) override { std::cerr << text << "\n"; }
};

// The sound device opens after the first frame, or at the first sound if one comes sooner:
// opening it and starting the worker that makes the sounds are nothing the first frame needs.
class SoundAfterFirstFrame : public SoundService {
 public:
  explicit SoundAfterFirstFrame(LogSink& log) : log_(log), names_(sdl::soundNames()) {}
  void open() {
    if (!sound_) sound_.emplace(log_);
  }
  bool has(const std::string& name) const override { return names_.count(name) != 0; }
  void play(const std::string& name, int loops) override {
    open();
    sound_->play(name, loops);
  }
  void stopAll() override {
    if (sound_) sound_->stopAll();
  }
  std::vector<std::string> playing() const override {
    return sound_ ? sound_->playing() : std::vector<std::string>{};
  }

 private:
  LogSink& log_;
  std::set<std::string> names_;
  std::optional<sdl::MixerSound> sound_;
};

struct Loaded {
  LoadResult result;
  std::unique_ptr<render::Compositor> firstFrame;  // its looks painted, not yet uploaded
};

// The content, then the looks of the first screen as it first shows at the window's size,
// painted on the CPU from a bare copy of the root (no behaviours: nothing runs). The game's
// own first frame takes whichever of them it shows; the rest age out.
Loaded load(const std::string& dir, Library& library, int w, int h, LogSink* log) {
  Loaded out;
  out.result = loadLibrary(dir, library);
  if (!out.result.ok) return out;
  BareRoot bare(library, log);
  out.firstFrame = std::make_unique<render::Compositor>(nullptr, log);
  out.firstFrame->prepare(bare.stage, w, h);
  return out;
}

}  // namespace

int runDesktop(const DesktopOptions& options, const Settings& settings) {
  // The content is read and checked on a worker while the display, the window and its
  // renderer start, which takes longer; nothing is shown until it has passed.
  StderrLog terminal;
  LogSink& log = options.log ? *options.log : terminal;
  Library library;
  std::future<Loaded> loading;
  for (auto how : {std::launch::async, std::launch::deferred}) {
    try {
      loading = std::async(how, load, options.contentDir, std::ref(library), options.width,
                           options.height, &log);
      break;
    } catch (const std::system_error&) {
      // No threads: loaded in turn.
    }
  }

  Scheduler clock(game::kFrameRate);
  sdl::SdlLifecycle lifecycle;
  sdl::WindowOptions wo;
  wo.width = options.width;
  wo.height = options.height;
  sdl::GameWindow window(clock, lifecycle, log, wo);
  std::string error;
  bool opened = window.open(error, true);

  Loaded loaded = loading.get();
  if (!loaded.result.ok) {
    std::cerr << "morrowgate: cannot load the game's content: " << loaded.result.error << "\n";
    return 3;
  }
  if (!opened) {
    std::cerr << "morrowgate: " << error
              << "\nmorrowgate: without a display, run with --headless --script FILE\n";
    return 4;
  }

  sdl::SdlUrls urls(log);
  std::string storeDir = options.storeDir.empty() ? store::defaultStoreDir() : options.storeDir;
  store::SqliteStore saved(store::StoreOptions{storeDir, "morrowgate", &log, {}});
  network::LinuxNetwork network(&log);
  // No ad network or store is reachable from here: adverts and rating are simulated.
  headless::SimulatedAds ads(clock, settings);
  headless::SimulatedRating rating;
  headless::NoPictures pictures(clock);
  SoundAfterFirstFrame sound(log);

  Services services;
  services.log = &log;
  services.store = &saved;
  services.network = &network;
  services.lifecycle = &lifecycle;
  services.urls = &urls;
  services.ads = &ads;
  services.rating = &rating;
  services.pictures = &pictures;
  services.sound = &sound;
  services.settings = settings;

  game::Game game(library, clock, services);
  window.beforeFrame = [&network, &sound, &window] {
    network.poll();
    if (window.framesDrawn() > 0) sound.open();
  };
  window.viewKey = [&game] { return viewOf(game); };
  RoomsAhead rooms;
  window.ahead = [&rooms, &game] { return rooms.from(game); };
  window.adopt(std::move(loaded.firstFrame));
  window.show(game.stage());
  game.start();
  if (options.keepRunning)
    window.run([&] { return options.keepRunning(window, clock.nowMs()); });
  else
    window.run();
  return 0;
}

}  // namespace mg::app
