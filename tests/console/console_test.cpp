/*
 * Runs short scripts through the console against a session started on the real content library,
 * then checks the outcome, the printed text and the session's state. Each fixture test gets a new
 * session, but scripts run one after another within a test share it, so later scripts see what
 * earlier ones set. Two tests need no session: one feeds the log that keeps a limited number of
 * lines, the other calls the value parser directly.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tools/console/console.h"

namespace mg::console {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
    session = std::make_unique<Session>(SessionOptions{}, library);
    session->start();
    console = std::make_unique<Console>(*session);
  }
  // Both streams are emptied first, so out and err hold only the latest script's text, while the
  // session carries on from the script before.
  Outcome run(const std::string& script) {
    out.str("");
    err.str("");
    std::istringstream in(script);
    return console->run(in, out, err);
  }
  // The order matters: members are destroyed in reverse, so the console goes before the session it
  // was given, and the session before the library.
  Library library;
  std::unique_ptr<Session> session;
  std::unique_ptr<Console> console;
  std::ostringstream out, err;
};

TEST_F(ConsoleTest, GetPrintsPathEqualsValue) {
  EXPECT_EQ(run("wait 1000\nget Ads.state\n"), Outcome::Ok) << err.str();
  EXPECT_NE(out.str().find("Ads.state="), std::string::npos);
  EXPECT_EQ(run("get Sound.playing\n"), Outcome::Ok) << err.str();
}

TEST_F(ConsoleTest, FailuresNameTheLine) {
  struct Case {
    const char* script;
    Outcome outcome;
    const char* message;
  } cases[] = {
      {"# a comment\n\nexpect Ads.visible false\n", Outcome::ExpectFailed,
       "line 3: expected Ads.visible=false, got Ads.visible=true"},
      {"wait 10\nfly away\n", Outcome::ScriptError, "line 2: unknown command 'fly'"},
      {"get Ads.nothing.here\n", Outcome::ScriptError, "line 1: no element 'nothing' in 'Ads'"},
      {"get Nobody.x\n", Outcome::ScriptError, "line 1: unknown object 'Nobody'"},
      {"get Ads.colour\n", Outcome::ScriptError, "no attribute or field 'colour'"},
      {"get Ads\n", Outcome::ScriptError, "is an element"},
      {"wait soon\n", Outcome::ScriptError, "line 1: wait wants a number of milliseconds"},
      {"tap @NoSuchClass\n", Outcome::ScriptError, "no element of class 'NoSuchClass'"},
      {"call Ads.fly\n", Outcome::ScriptError, "is not an operation"},
      {"network maybe\n", Outcome::ScriptError, "usage: network on|off"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.script), c.outcome) << c.script;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

// Input a script should never have: each is one clear script error, and nothing happens.
TEST_F(ConsoleTest, HostileInputIsAScriptErrorAndChangesNothing) {
  // Parsing nests one call per bracket, so 10000 levels must be refused by their counted depth
  // before parseValue sees them.
  const std::string deep10k = std::string(10000, '[') + std::string(10000, ']');
  // Has to outlive the cases below, which keep only a pointer to its characters. 3600001 is the
  // first whole number past the limit it names.
  const std::string waitError = "wait wants a number of milliseconds from 0 to 3600000";
  // Several values parse well and fail only on the field's kind: 9223372036854775807 still fits a
  // 64-bit integer, and "[1,two]" is a valid list whose second item is a text.
  struct Case {
    std::string line;
    const char* message;
  } cases[] = {
      {"wait 9223372036854770", waitError.c_str()},
      {"wait 1e300", waitError.c_str()},
      {"wait 99999999999", waitError.c_str()},
      {"wait 3600001", waitError.c_str()},
      {"wait -1", waitError.c_str()},
      {"wait inf", waitError.c_str()},
      {"wait nan", waitError.c_str()},
      {"set Ads.array " + deep10k, "lists nest at most 8 deep"},
      {"call Ads.subtakeInv " + deep10k, "lists nest at most 8 deep"},
      {"set MyVar.key_taken banana", "'key_taken' wants true or false, not 'banana'"},
      {"set MyVar.key_taken 1", "'key_taken' wants true or false"},
      {"set MyVar.TopCount 2.5", "'TopCount' wants a whole number"},
      {"set MyVar.IconCount many", "'IconCount' wants a number"},
      {"set Ads.score 9223372036854775807", "'score' wants a whole number"},
      {"set Ads.timeCnt NaN", "'timeCnt' wants a number"},
      {"set Ads.gameStatus yes", "'gameStatus' wants true or false"},
      {"set Ads.array [1,two]", "'array' wants a list of whole numbers"},
      {"set Ads.min [1]", "'min' wants a text"},
      {"set Ads.x 1e999", "'x' wants a number"},
      {"set Ads.visible 0", "'visible' wants true or false"},
      {"set Ads.state 0", "'state' wants a state number"},
  };
  // Taken before the loop, so that a refused wait that still moved the clock would be noticed
  // afterwards.
  const double before = session->clock().nowMs();
  for (const auto& c : cases) {
    // The line is cut for the failure message because the nested cases are over 20000 characters
    // long.
    EXPECT_EQ(run(c.line + "\n"), Outcome::ScriptError) << c.line.substr(0, 40);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str().substr(0, 200);
  }
  EXPECT_EQ(session->clock().nowMs(), before);
  // The fields that refused a value must still hold their starting ones, so a set has to check the
  // value before it stores it.
  EXPECT_EQ(run("expect MyVar.key_taken false\nexpect Ads.array []\nexpect Ads.visible true\n"),
            Outcome::Ok)
      << err.str();
}

// The 07 case shows that a number's leading zero does not survive: the integer parser reads it as
// 7, and 7 is what the field is compared with.
TEST_F(ConsoleTest, TypedFieldsTakeTheirOwnKind) {
  EXPECT_EQ(run("set MyVar.key_taken true\nexpect MyVar.key_taken true\n"
                "set MyVar.IconCount 3\nexpect MyVar.IconCount 3\n"
                "set Ads.array [12,3]\nexpect Ads.array [12,3]\n"
                "set Ads.min 07\nexpect Ads.min 7\n"
                "set Ads.timeCnt 2.5\nexpect Ads.timeCnt 2.5\n"),
            Outcome::Ok)
      << err.str();
}

TEST(KeptLog, KeepsTheLatestLinesAndPassesEveryOneOn) {
  std::size_t passed = 0;
  headless::StreamLog log([&](const std::string&) { ++passed; });
  // Five more than the log keeps: lines "0" to "4" are dropped, so "5" is the oldest left, while
  // the callback still receives all n.
  const std::size_t n = headless::StreamLog::kKept + 5;
  for (std::size_t i = 0; i < n; ++i) log.line(std::to_string(i));
  EXPECT_EQ(passed, n);
  EXPECT_EQ(log.lines.size(), headless::StreamLog::kKept);
  EXPECT_EQ(log.dropped, 5u);
  EXPECT_EQ(log.lines.front(), "5");
  EXPECT_EQ(log.lines.back(), std::to_string(n - 1));
}

TEST(ConsoleValues, ListsNestAndTheirDepthIsCounted) {
  // The inner "[]" has to come back as an empty list, not as a list with one empty text.
  EXPECT_EQ(parseValue("[1,[2,3],[]]"),
            Value(ValueList{Value(1), Value(ValueList{Value(2), Value(3)}), Value(ValueList{})}));
  EXPECT_EQ(listDepth("12"), 0);
  // The depth climbs to 3 at "[3]", falls back to 1 and reaches only 2 at "[4]", so the result is
  // the peak, not the last level.
  EXPECT_EQ(listDepth("[1,[2,[3]],[4]]"), 3);
  EXPECT_EQ(listDepth("]]][1]"), 1);
}

// The set after the failed expect must not run, so x is still 0.
TEST_F(ConsoleTest, FirstFailureEndsTheRun) {
  EXPECT_EQ(run("expect Ads.state 7\nset Ads.x 5\n"), Outcome::ExpectFailed);
  EXPECT_EQ(session->stage().root()->x, 0);
}

// The value is the rest of the line, spaces included, not just the next word.
TEST_F(ConsoleTest, SetAndTreeAndExpectWithSpaces) {
  EXPECT_EQ(
      run("set Ads.text two words\nexpect Ads.text two words\nset Ads.x 12.5\nexpect Ads.x 12.5\n"),
      Outcome::Ok)
      << err.str();
  EXPECT_EQ(run("tree\n"), Outcome::Ok);
  EXPECT_NE(out.str().find("Ads (Ads) state="), std::string::npos);
}

// "lost" is set after the flush, so the restart drops it although the running session already held
// it. The store is asked for again after the restart instead of being held in a reference across
// it.
TEST_F(ConsoleTest, RestartKeepsOnlyWhatWasFlushed) {
  session->store().set("kept", Value(1));
  session->store().flush();
  session->store().set("lost", Value(2));
  EXPECT_EQ(run("restart\n"), Outcome::Ok);
  EXPECT_TRUE(session->store().get("kept").has_value());
  EXPECT_FALSE(session->store().get("lost").has_value());
}

}  // namespace
}  // namespace mg::console
