// morrowgate: starts the game in a window, or headless under the automation console.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "app/desktop.h"
#include "app/log_file.h"
#include "platform/render/compositor.h"
#include "platform/store/sqlite_store.h"
#include "runtime/content.h"
#include "tools/console/console.h"
#include "tools/console/session.h"

#ifndef MORROWGATE_CONTENT_DIR
// Used when the build names no folder. It is relative, so it is resolved against the directory the
// program is started from.
#define MORROWGATE_CONTENT_DIR "content"
#endif

namespace {

// An empty string here means the flag was not given. parse() can rely on that because it refuses
// empty values.
struct Options {
  bool headless = false;
  bool verbose = false;
  std::string script;
  std::string storeDir;
  std::string settingsFile;
  std::string contentDir;
};

// One line for every flag, setting and environment variable the game reads.
void usage(std::ostream& out) {
  // The limit is formatted from the console's own constant, so the help text follows it when it
  // changes.
  out << "usage: morrowgate [FLAG...]\n"
         "flags:\n"
         "  --headless         no window: run the automation console on the game (needs --script)\n"
         "  --script FILE|-    console commands to run, one a line; - reads standard input;\n"
         "                     `wait MS` takes at most "
      << mg::formatReal(mg::console::kMaxWaitMs) << " ms (one virtual hour) a line\n"
      << "  --store DIR        keep the saved game in DIR/morrowgate.db (and the log in DIR)\n"
         "  --settings FILE    read settings from FILE, one 'key = value' a line\n"
         "  --content DIR      load the game's element library from DIR\n"
         "  --verbose          write the game's log to the terminal too\n"
         "  --help, -h         print this and stop\n"
         "settings:\n"
         "  bta                the banner's ad unit (default banner-unit)\n"
         "  ita                the full-screen advert's ad unit (default interstitial-unit)\n"
         "  mta                the rewarded video's ad unit (default rewarded-unit)\n"
         "  link.maker         the maker's page the More button opens (empty: opens nothing)\n"
         "  link.walkthrough   the walkthrough video the rewarded video unlocks\n"
         "  link.promotion     the page of the other game on the title screen's card\n"
         "  ads.supported      false: the simulated ad network is missing (default true)\n"
         "  ads.fail           true: every advert fails to load (default false)\n"
         "  ads.load_ms        how long an advert takes to load, ms (default 500)\n"
         "  rating.supported   false: the simulated rating prompt is missing (default true)\n"
         "environment:\n"
         "  XDG_DATA_HOME      the data folder is $XDG_DATA_HOME/morrowgate (else\n"
         "                     ~/.local/share/morrowgate): saved game and morrowgate.log\n"
         "  MORROWGATE_CONTENT the element library's folder, when --content is not given\n"
         "  MORROWGATE_FONTS   the folder of the DejaVu Sans fonts\n"
         "  SDL_RENDER_DRIVER  the SDL renderer that shows the frames (default software)\n";
}

// False means the reason has already been printed, so main() only has to return 2. A flag given
// twice keeps its last value.
bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after the flag and moves `i`, captured by reference, onto it, so the
    // loop's own step lands on the next flag. With `--store saves --verbose`, `i` is 1 at the
    // flag, 2 once the value is taken and 3 on the next pass.
    auto value = [&](std::string& into) {
      // An empty value would quietly mean "none" (a store in memory, no settings).
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::cerr << "morrowgate: " << a << " needs a value\n";
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (a == "--headless")
      o.headless = true;
    else if (a == "--verbose")
      o.verbose = true;
    else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--store") {
      if (!value(o.storeDir)) return false;
    } else if (a == "--settings") {
      if (!value(o.settingsFile)) return false;
    } else if (a == "--content") {
      if (!value(o.contentDir)) return false;
    } else if (a == "--help" || a == "-h") {
      // Asked for, the help is a result: it goes to standard output with status 0, and the
      // arguments after it are not looked at. After an unknown argument it goes to standard error
      // instead.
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

// A folder opens as a stream that reads nothing: it would run as an empty file.
bool isFolder(const std::string& path, const char* flag) {
  // With an error code the test does not throw on a missing or unreadable path: it answers false,
  // and the caller's attempt to open the file reports the problem.
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return false;
  std::cerr << "morrowgate: " << flag << " " << path << " is a folder, not a file\n";
  return true;
}

// The flag wins over the environment variable, and that over the built-in folder. The first two
// name the library folder itself, while the built-in one names its parent, hence the suffix.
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
  // Points at standard input or at `file`, which is declared outside the branch so that it is
  // still open when the console reads from it at the end.
  std::istream* in = &std::cin;
  if (o.script != "-") {
    if (isFolder(o.script, "--script")) return 2;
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
    // The folder is copied into the closure, so the session can call it without depending on `o`.
    so.makeStore = [dir = o.storeDir](mg::LogSink& log) -> std::unique_ptr<mg::KeyValueStore> {
      return std::make_unique<mg::store::SqliteStore>(
          mg::store::StoreOptions{dir, "morrowgate", &log, {}});
    };
  }
  so.settings = settings;
  // Log lines go to standard error, apart from the stream handed to the console for its output.
  so.logOut = [](const std::string& line) { std::cerr << line << "\n"; };
  mg::console::Session session(so, library);
  session.start();
  mg::console::Console console(session);
  // Screenshots compose the current stage as the window does, on a software surface: no
  // display needed.
  console.screenshot = [&](const std::string& file, std::string& error) {
    // The size is fixed, so screenshots of the same stage keep the same dimensions whatever the
    // desktop window's default is.
    return mg::render::screenshot(session.stage(), file, error, 800, 480, &session.log());
  };
  return static_cast<int>(console.run(*in, std::cout, std::cerr));
}

}  // namespace

// Exit statuses: 2 for bad arguments, settings or script, 3 for refused content or an exception, 4
// when no window opens. A headless run that gets as far as its script returns the console's own
// result.
int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return 2;

  mg::Settings settings;
  if (!o.settingsFile.empty()) {
    if (isFolder(o.settingsFile, "--settings")) return 2;
    std::ifstream in(o.settingsFile);
    if (!in) {
      std::cerr << "morrowgate: cannot read settings " << o.settingsFile << "\n";
      return 2;
    }
    std::stringstream text;
    // An empty file sets the fail bit on `text`, as nothing was inserted, but str() still gives an
    // empty string to parse.
    text << in.rdbuf();
    std::string error;
    // Settings are checked before either mode begins, so a bad file stops the run before the
    // previous log is renamed or a saved game is opened.
    if (!mg::parseSettings(text.str(), settings, error)) {
      std::cerr << "morrowgate: " << o.settingsFile << ": " << error << "\n";
      return 2;
    }
  }
  try {
    if (o.headless) {
      // Only the headless mode loads the content here, before its session exists. The desktop mode
      // passes on just the folder, and runDesktop() loads it while the window opens.
      mg::Library library;
      mg::LoadResult loaded = mg::loadLibrary(contentDir(o), library);
      if (!loaded.ok) {
        std::cerr << "morrowgate: cannot load the game's content: " << loaded.error << "\n";
        return 3;
      }
      return runHeadless(o, library, settings);
    }
    mg::app::DesktopOptions desktop;
    desktop.contentDir = contentDir(o);
    // Resolved here instead of being left empty for runDesktop(), because the log needs the same
    // folder before that call.
    desktop.storeDir = o.storeDir.empty() ? mg::store::defaultStoreDir() : o.storeDir;
    std::function<void(const std::string&)> terminal = [](const std::string& line) {
      std::cerr << line << "\n";
    };
    // Without --verbose the echo is empty and the terminal serves only as the fallback. With it
    // the terminal is the echo, and line() then skips the fallback, so a line is printed once even
    // when the file cannot be opened.
    mg::app::FileLog log(desktop.storeDir, o.verbose ? terminal : nullptr, terminal);
    if (!log.writing()) std::cerr << "morrowgate: " << log.problem() << "; logging here\n";
    desktop.log = &log;
    return mg::app::runDesktop(desktop, settings);
  } catch (const std::exception& e) {
    std::cerr << "morrowgate: cannot start the game: " << e.what() << "\n";
    return 3;
  }
}
