// What a save costs: 242 typed values written and flushed to the SQLite store, against the
// simplest durable alternative, the same values as a text file written to a temporary name,
// synced, renamed over the old one, and the directory synced; and the game's own saveFun on the
// SQLite store.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/ads.h"
#include "platform/store/sqlite_store.h"
#include "tools/console/console.h"

namespace {

namespace fs = std::filesystem;

// Shaped like a saved game: mostly flags, some counters, the clock texts and a few lists.
std::vector<std::pair<std::string, mg::Value>> aSave() {
  std::vector<std::pair<std::string, mg::Value>> out;
  out.emplace_back("lastFrame", mg::Value(6));
  out.emplace_back("timeCnt", mg::Value(312));
  out.emplace_back("array", mg::Value(mg::ValueList{41, 12, 3, 40, 9, 22}));
  out.emplace_back("min", mg::Value("07"));
  out.emplace_back("sec", mg::Value("41"));
  out.emplace_back("score", mg::Value(3227));
  out.emplace_back("clueArr", mg::Value(mg::ValueList{mg::Value("")}));
  out.emplace_back("backArray", mg::Value(mg::ValueList{}));
  out.emplace_back("pFrame", mg::Value(""));
  for (int k = 0; out.size() < 230; ++k)
    out.emplace_back("flag" + std::to_string(k) + "_taken", mg::Value(k % 3 == 0));
  for (int k = 0; out.size() < 242; ++k)
    out.emplace_back("IconCount" + std::to_string(k), mg::Value(k * 7));
  return out;
}

struct ScratchDir {
  ScratchDir() {
    std::string templ = (fs::temp_directory_path() / "mg-bench-XXXXXX").string();
    if (::mkdtemp(templ.data())) path = templ;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

void SqliteSaveAndFlush(benchmark::State& state) {
  ScratchDir dir;
  mg::store::SqliteStore store(
      mg::store::StoreOptions{dir.path.string(), "morrowgate", nullptr, {}});
  auto save = aSave();
  for (auto _ : state) {
    for (const auto& [key, value] : save) store.set(key, value);
    if (!store.flush()) state.SkipWithError("flush failed");
  }
}

bool syncedWrite(const fs::path& dir, const std::string& text) {
  fs::path tmp = dir / "save.txt.tmp", final = dir / "save.txt";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(tmp.c_str(), final.c_str()) == 0;
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  ok = ::fsync(dfd) == 0 && ok;
  ::close(dfd);
  return ok;
}

// The game's own save: `saveFun` walks the controller's keys and the game-state store's table
// and flushes, in a game that has reached its first room view.
void GameSaveFunOnSqlite(benchmark::State& state) {
  ScratchDir dir;
  mg::Library library;
  if (!mg::loadLibrary(MORROWGATE_CONTENT_DIR "/library", library).ok) {
    state.SkipWithError("no content");
    return;
  }
  mg::console::SessionOptions o;
  o.makeStore = [&dir](mg::LogSink& log) -> std::unique_ptr<mg::KeyValueStore> {
    return std::make_unique<mg::store::SqliteStore>(
        mg::store::StoreOptions{dir.path.string(), "morrowgate", &log, {}});
  };
  mg::console::Session session(o, library);
  session.start();
  mg::console::Console console(session);
  std::istringstream script(
      "wait 8300\npress Ads.play_btn\nrelease\npress Ads.next_btn\nrelease\n");
  std::ostringstream out, err;
  if (console.run(script, out, err) != mg::console::Outcome::Ok) {
    state.SkipWithError("could not start a game");
    return;
  }
  auto* ads = session.stage().root()->as<mg::game::shell::Ads>();
  for (auto _ : state) ads->saveFun();
  if (session.store().size() != 242) state.SkipWithError("a save is not 242 keys");
}

void TextFileWriteSyncRename(benchmark::State& state) {
  ScratchDir dir;
  auto save = aSave();
  for (auto _ : state) {
    // One "key kind value" line each; formatting is part of the cost, as encoding is above.
    std::string text;
    for (const auto& [key, value] : save) {
      text += key;
      text += value.isBool()   ? " bool "
              : value.isInt()  ? " int "
              : value.isList() ? " list "
                               : " text ";
      text += mg::format(value);
      text += '\n';
    }
    if (!syncedWrite(dir.path, text)) state.SkipWithError("write failed");
  }
}

// Each repetition is a batch of saves; the median over repetitions is the figure to read.
BENCHMARK(SqliteSaveAndFlush)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true);
BENCHMARK(GameSaveFunOnSqlite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true);
BENCHMARK(TextFileWriteSyncRename)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
