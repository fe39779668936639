#pragma once
// The game's screens (the title with its snow, the hall, a close-up, the examine panel, the dial
// lock), reached through the console as a player would. The lock is reached by replaying the
// play-through that ./check leaves behind (MORROWGATE_PLAYTHROUGH names another script).

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tools/console/console.h"

namespace mg::bench {

inline constexpr const char* kScreenNames[] = {"title", "room", "close-up", "examine", "lock"};

struct Screens {
  mg::Library library;
  std::unique_ptr<mg::console::Session> session;
  std::unique_ptr<mg::console::Console> console;
  std::string error;

  Screens() {
    mg::LoadResult r = mg::loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    if (!r.ok) {
      error = r.error;
      return;
    }
    session = std::make_unique<mg::console::Session>(mg::console::SessionOptions{}, library);
    session->start();
    console = std::make_unique<mg::console::Console>(*session);
  }
  bool run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    bool ok = console->run(in, out, err) == mg::console::Outcome::Ok;
    if (!ok) error = err.str();
    return ok;
  }
  // The play-through's lines up to the first that holds `marker`, and that line.
  static std::string playthroughUpTo(const std::string& marker) {
    const char* env = std::getenv("MORROWGATE_PLAYTHROUGH");
    std::ifstream in(env ? env : MORROWGATE_BUILD_ROOT "/build/check/tests/playthrough.mgs");
    std::string line, out;
    while (std::getline(in, line)) {
      out += line + "\n";
      if (line.find(marker) != std::string::npos) return out;
    }
    return "";
  }
  bool reach(int screen) {
    switch (screen) {
      case 0:  // the title with its snow
        return run("wait 8300\n");
      case 1:  // the hall
        return run("wait 8300\ntap Ads.play_btn\nwait 100\ntap Ads.next_btn\nwait 1500\n");
      case 2:  // a close-up
        return reach(1) && run("tap Ads.hall.hotspots.holder.dor.m2\nwait 1000\n");
      case 3:  // the examine panel
        return reach(1) && run("call Ads.subtakeInv 1\nwait 2500\ntap Ads.pannals.content.md1\n"
                               "wait 1500\n");
      default: {  // the dial lock, zoomed
        std::string lines = playthroughUpTo("dial_lock.cc");
        if (lines.empty()) {
          error = "no play-through script to reach the lock: run ./check first";
          return false;
        }
        return run(lines + "wait 1000\n");
      }
    }
  }
};
}  // namespace mg::bench
