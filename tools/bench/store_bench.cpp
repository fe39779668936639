// What a save costs: 242 typed values written and flushed to the SQLite store, against the
// simplest durable alternative, the same values as a text file written to a temporary name,
// synced, renamed over the old one, and the directory synced.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/sqlite_store.h"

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
BENCHMARK(TextFileWriteSyncRename)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
