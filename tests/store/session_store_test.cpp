/*
 * Runs a whole console session on a store kept in a real database file in a scratch directory. The
 * fixture hands the session a factory for the store, and a restart calls it again on the same
 * directory. The tests compare what was flushed with what comes back, and check that the store's
 * own message arrives in the session's log.
 */
#include <gtest/gtest.h>

#include "platform/store/sqlite_store.h"
#include "tests/store/store_fixture.h"
#include "tools/console/console.h"

namespace mg::store {
namespace {

namespace fs = std::filesystem;

class SessionOnDisk : public testing::ScratchDir {
 public:
  void SetUp() override {
    ScratchDir::SetUp();
    ASSERT_TRUE(loadLibrary(MORROWGATE_CONTENT_DIR "/library", library).ok);
  }
  std::unique_ptr<console::Session> session() {
    console::SessionOptions o;
    o.logOut = [this](const std::string& line) { logged.push_back(line); };
    // The store writes to the log the session passes in, which is how its lines end up in logged.
    o.makeStore = [this](LogSink& log) -> std::unique_ptr<KeyValueStore> {
      ++opened;
      return std::make_unique<SqliteStore>(StoreOptions{dir.string(), "morrowgate", &log, {}});
    };
    auto s = std::make_unique<console::Session>(o, library);
    s->start();
    return s;
  }
  std::string run(console::Session& s, const std::string& script) {
    console::Console c(s);
    std::istringstream in(script);
    std::ostringstream out, err;
    EXPECT_EQ(c.run(in, out, err), console::Outcome::Ok) << err.str();
    return out.str();
  }
  Library library;
  std::vector<std::string> logged;
  int opened = 0;
};

TEST_F(SessionOnDisk, RestartReopensTheSameDatabase) {
  auto s = session();
  s->store().set("lastFrame", Value(6));
  s->store().set("array", Value(ValueList{12, 3}));
  ASSERT_TRUE(s->store().flush());
  s->store().set("score", Value(7));  // never flushed: a kill loses it
  // The size counts what is in memory, so the unflushed score makes 3; after the restart the two
  // flushed keys are read back.
  EXPECT_EQ(run(*s, "get Store.size\nrestart\nget Store.size\nget Store.keys\n"),
            "Store.size=3\nStore.size=2\nStore.keys=[array,lastFrame]\n");
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(s->store().get("array"), Value(ValueList{12, 3}));
  EXPECT_TRUE(fs::exists(dir / "morrowgate.db"));

  // A new process finds the same save.
  s.reset();
  // The first session is gone by now, so this value can come from the file alone.
  EXPECT_EQ(session()->store().get("lastFrame"), Value(6));
}

TEST_F(SessionOnDisk, TheDamagedFileLineReachesTheGamesLog) {
  write(dir / "morrowgate.db", "garbage");
  auto s = session();
  EXPECT_EQ(s->store().size(), 0u);
  ASSERT_FALSE(logged.empty());
  EXPECT_NE(logged[0].find("moved it aside"), std::string::npos) << logged[0];
}

}  // namespace
}  // namespace mg::store
