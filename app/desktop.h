#pragma once
// The game in a desktop window, on the SDL services.

#include <string>

#include "runtime/content.h"
#include "runtime/services.h"

namespace mg::app {

struct DesktopOptions {
  std::string storeDir;
  LogSink* log = nullptr;  // where the game's log goes; the terminal when null
  int width = 1280, height = 768;
};

// Runs until the player closes the window; the exit status for main().
int runDesktop(const DesktopOptions& options, const Library& library, const Settings& settings);

}  // namespace mg::app
