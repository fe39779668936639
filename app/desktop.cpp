#include "app/desktop.h"

#include <iostream>
#include <map>
#include <memory>

#include "app/view.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/network/linux_network.h"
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

}  // namespace

int runDesktop(const DesktopOptions& options, const Library& library, const Settings& settings) {
  StderrLog terminal;
  LogSink& log = options.log ? *options.log : terminal;
  Scheduler clock(game::kFrameRate);
  sdl::SdlLifecycle lifecycle;
  sdl::SdlUrls urls(log);
  std::string storeDir = options.storeDir.empty() ? store::defaultStoreDir() : options.storeDir;
  store::SqliteStore saved(store::StoreOptions{storeDir, "morrowgate", &log, {}});
  network::LinuxNetwork network(&log);
  // No ad network or store is reachable from here: adverts and rating are simulated.
  headless::SimulatedAds ads(clock, settings);
  headless::SimulatedRating rating;
  headless::NoPictures pictures(clock);

  sdl::WindowOptions wo;
  wo.width = options.width;
  wo.height = options.height;
  Services services;
  services.log = &log;
  services.store = &saved;
  services.network = &network;
  services.lifecycle = &lifecycle;
  services.urls = &urls;
  services.ads = &ads;
  services.rating = &rating;
  services.pictures = &pictures;
  services.settings = settings;

  sdl::MixerSound sound(log);
  services.sound = &sound;
  game::Game game(library, clock, services);
  sdl::GameWindow window(game.stage(), clock, lifecycle, log, wo);
  window.beforeFrame = [&network] { network.poll(); };
  window.viewKey = [&game] { return viewOf(game); };
  std::string error;
  if (!window.open(error)) {
    std::cerr << "morrowgate: " << error
              << "\nmorrowgate: without a display, run with --headless --script FILE\n";
    return 4;
  }
  game.start();
  if (options.keepRunning)
    window.run([&] { return options.keepRunning(window, clock.nowMs()); });
  else
    window.run();
  return 0;
}

}  // namespace mg::app
