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
  Outcome run(const std::string& script) {
    out.str("");
    err.str("");
    std::istringstream in(script);
    return console->run(in, out, err);
  }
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

TEST_F(ConsoleTest, FirstFailureEndsTheRun) {
  EXPECT_EQ(run("expect Ads.state 7\nset Ads.x 5\n"), Outcome::ExpectFailed);
  EXPECT_EQ(session->stage().root()->x, 0);
}

TEST_F(ConsoleTest, SetAndTreeAndExpectWithSpaces) {
  EXPECT_EQ(
      run("set Ads.text two words\nexpect Ads.text two words\nset Ads.x 12.5\nexpect Ads.x 12.5\n"),
      Outcome::Ok)
      << err.str();
  EXPECT_EQ(run("tree\n"), Outcome::Ok);
  EXPECT_NE(out.str().find("Ads (Ads) state="), std::string::npos);
}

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
