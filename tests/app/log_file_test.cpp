// The desktop's log file: every line in the data folder's morrowgate.log, the terminal only when
// asked, the previous run's log kept, and no line lost when the folder cannot be written.
#include "app/log_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mg::app {
namespace {

namespace fs = std::filesystem;

// A file that is missing reads as an empty string, so a log that was never written shows up as a
// failed comparison.
std::string slurp(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The process id in the folder name keeps test processes running at once out of each other's
// files. Terminal and fallback record separately, so a test can tell which of them got a line.
struct FileLogTest : ::testing::Test {
  fs::path dir = fs::path(testing::TempDir()) / ("log-" + std::to_string(::getpid()));
  std::vector<std::string> terminal, fallback;
  std::function<void(const std::string&)> toTerminal = [this](const std::string& l) {
    terminal.push_back(l);
  };
  std::function<void(const std::string&)> toFallback = [this](const std::string& l) {
    fallback.push_back(l);
  };
  // Also cleared beforehand, because a run that was killed never reached TearDown.
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(FileLogTest, LinesGoToTheFileAndToTheTerminalOnlyWhenVerbose) {
  for (bool verbose : {false, true}) {
    terminal.clear();
    {
      // The inner scope destroys the log before its file is read. The second pass reuses the
      // folder and expects the same two lines, so a new log must not append to the last one.
      FileLog log(dir.string(), verbose ? toTerminal : nullptr, toFallback);
      ASSERT_TRUE(log.writing()) << log.problem();
      log.line("[AdMobExample] AdMob initialised");
      log.line("right");
    }
    EXPECT_EQ(slurp(dir / "morrowgate.log"), "[AdMobExample] AdMob initialised\nright\n");
    EXPECT_EQ(terminal.size(), verbose ? 2u : 0u);
    EXPECT_TRUE(fallback.empty());
  }
}

// Each log is a temporary destroyed within its own block, so the first is closed before the second
// opens the same folder.
TEST_F(FileLogTest, TheRunBeforeIsKeptBesideIt) {
  { FileLog(dir.string(), nullptr, toFallback).line("first run"); }
  { FileLog(dir.string(), nullptr, toFallback).line("second run"); }
  EXPECT_EQ(slurp(dir / "morrowgate.log"), "second run\n");
  EXPECT_EQ(slurp(dir / "morrowgate.log.old"), "first run\n");
}

TEST_F(FileLogTest, AFolderThatCannotBeWrittenSendsTheLinesToTheTerminal) {
  fs::create_directories(dir);
  // A plain file stands where the folder should be, which fails even for a user whom permission
  // bits would not stop.
  std::ofstream(dir / "not-a-folder") << "x";
  FileLog log((dir / "not-a-folder").string(), nullptr, toFallback);
  EXPECT_FALSE(log.writing());
  EXPECT_NE(log.problem().find("not-a-folder"), std::string::npos) << log.problem();
  log.line("sound: no sound device, playing silent");
  EXPECT_EQ(fallback, std::vector<std::string>{"sound: no sound device, playing silent"});
}

}  // namespace
}  // namespace mg::app
