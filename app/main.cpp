// morrowgate: starts the game in a window, or headless under the automation console.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/desktop.h"
#include "platform/render/compositor.h"
#include "platform/store/sqlite_store.h"
#include "runtime/content.h"
#include "tools/console/console.h"
#include "tools/console/session.h"

#ifndef MORROWGATE_CONTENT_DIR
#define MORROWGATE_CONTENT_DIR "content"
#endif

namespace {

struct Options {
  bool headless = false;
  std::string script;
  std::string storeDir;
  std::string settingsFile;
  std::string contentDir;
};

void usage(std::ostream& out) {
  out << "usage: morrowgate [--headless --script FILE|-] [--store DIR] [--settings FILE]"
         " [--content DIR]\n";
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        std::cerr << "morrowgate: " << a << " needs a value\n";
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (a == "--headless")
      o.headless = true;
    else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--store") {
      if (!value(o.storeDir)) return false;
    } else if (a == "--settings") {
      if (!value(o.settingsFile)) return false;
    } else if (a == "--content") {
      if (!value(o.contentDir)) return false;
    } else if (a == "--help" || a == "-h") {
      usage(std::cout);
      std::exit(0);
    } else {
      std::cerr << "morrowgate: unknown argument '" << a << "'\n";
      usage(std::cerr);
      return false;
    }
  }
  return true;
}

std::string contentDir(const Options& o) {
  if (!o.contentDir.empty()) return o.contentDir;
  if (const char* env = std::getenv("MORROWGATE_CONTENT")) return env;
  return std::string(MORROWGATE_CONTENT_DIR) + "/library";
}

int runHeadless(const Options& o, const mg::Library& library, const mg::Settings& settings) {
  if (o.script.empty()) {
    std::cerr << "morrowgate: --headless needs --script FILE (or - for standard input)\n";
    return 2;
  }
  std::ifstream file;
  std::istream* in = &std::cin;
  if (o.script != "-") {
    file.open(o.script);
    if (!file) {
      std::cerr << "morrowgate: cannot read script " << o.script << "\n";
      return 2;
    }
    in = &file;
  }
  mg::console::SessionOptions so;
  so.contentDir = contentDir(o);
  // Headless runs are throwaway unless told where to keep the saved game.
  if (!o.storeDir.empty()) {
    so.makeStore = [dir = o.storeDir](mg::LogSink& log) -> std::unique_ptr<mg::KeyValueStore> {
      return std::make_unique<mg::store::SqliteStore>(
          mg::store::StoreOptions{dir, "morrowgate", &log, {}});
    };
  }
  so.settings = settings;
  so.logOut = [](const std::string& line) { std::cerr << line << "\n"; };
  mg::console::Session session(so, library);
  session.start();
  mg::console::Console console(session);
  // Screenshots compose the current stage as the window does, on a software surface: no
  // display needed.
  console.screenshot = [&](const std::string& file, std::string& error) {
    return mg::render::screenshot(session.stage(), file, error, 800, 480, &session.log());
  };
  return static_cast<int>(console.run(*in, std::cout, std::cerr));
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return 2;

  mg::Library library;
  mg::LoadResult loaded = mg::loadLibrary(contentDir(o), library);
  if (!loaded.ok) {
    std::cerr << "morrowgate: cannot load the game's content: " << loaded.error << "\n";
    return 3;
  }
  mg::Settings settings;
  if (!o.settingsFile.empty()) {
    std::ifstream in(o.settingsFile);
    if (!in) {
      std::cerr << "morrowgate: cannot read settings " << o.settingsFile << "\n";
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!mg::parseSettings(text.str(), settings, error)) {
      std::cerr << "morrowgate: " << o.settingsFile << ": " << error << "\n";
      return 2;
    }
  }
  try {
    if (o.headless) return runHeadless(o, library, settings);
    mg::app::DesktopOptions desktop;
    desktop.storeDir = o.storeDir;
    return mg::app::runDesktop(desktop, library, settings);
  } catch (const std::exception& e) {
    std::cerr << "morrowgate: cannot start the game: " << e.what() << "\n";
    return 3;
  }
}
