#pragma once
// The game in a desktop window, on the SDL services.

#include <functional>
#include <string>

#include "runtime/content.h"
#include "runtime/services.h"

namespace mg::sdl {
class GameWindow;
}

namespace mg::app {

struct DesktopOptions {
  std::string contentDir;  // the element library's folder
  std::string storeDir;
  LogSink* log = nullptr;  // where the game's log goes; the terminal when null
  int width = 1280, height = 768;
  // Asked after every step of the loop with the game's time in ms; false ends the run (the
  // benchmarks time a window this way). Unset, the game runs until the player closes it.
  std::function<bool(const sdl::GameWindow&, double nowMs)> keepRunning;
};

// Loads the content while the window opens, then runs until the player closes the window; the
// exit status for main(): 3 with one line on standard error when the content is refused.
int runDesktop(const DesktopOptions& options, const Settings& settings);

}  // namespace mg::app
