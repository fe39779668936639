// The saved game's keys and their order, reading back odd stores, and the lifecycle calls the
// console cannot see (keep-awake, ending the application).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/state/myvar.h"
#include "tools/console/console.h"

namespace mg {
namespace {

// A store that remembers the order of its writes and how often it was flushed.
class RecordingStore : public KeyValueStore {
 public:
  // The map belongs to the fixture and is held by reference, so what was saved is still there
  // after a restart drops this store and makes another.
  explicit RecordingStore(std::map<std::string, Value>& data) : data_(data) {}
  std::optional<Value> get(const std::string& key) const override {
    auto it = data_.find(key);
    if (it == data_.end()) return std::nullopt;
    return it->second;
  }
  void set(const std::string& key, const Value& value) override {
    writes.push_back(key);
    data_[key] = value;
  }
  std::size_t size() const override { return data_.size(); }
  // Notes how many writes had come in by then, so a test can tell a flush after the last write
  // from one that came too early.
  bool flush() override {
    ++flushes;
    writesAtFlush = writes.size();
    return true;
  }
  void clear() override { data_.clear(); }
  std::vector<std::string> keys() const override {
    std::vector<std::string> out;
    for (const auto& [k, v] : data_) out.push_back(k);
    return out;
  }
  // Keys in the order they were set, repeats included; data_ sorts its keys and keeps one of each,
  // so it cannot show the order.
  std::vector<std::string> writes;
  int flushes = 0;
  std::size_t writesAtFlush = 0;

 private:
  std::map<std::string, Value>& data_;
};

class ShellServices : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(loadLibrary(MORROWGATE_CONTENT_DIR "/library", library).ok);
    console::SessionOptions o;
    o.logOut = [this](const std::string& line) { logged.push_back(line); };
    // Called again on a restart, which is why the raw pointer is taken here and not once after
    // start(): store has to follow the newest one.
    o.makeStore = [this](LogSink&) -> std::unique_ptr<KeyValueStore> {
      auto s = std::make_unique<RecordingStore>(data);
      store = s.get();
      return s;
    };
    session = std::make_unique<console::Session>(o, library);
    session->start();
  }
  void run(const std::string& script) {
    console::Console c(*session);
    std::istringstream in(script);
    std::ostringstream out, err;
    ASSERT_EQ(c.run(in, out, err), console::Outcome::Ok) << err.str();
  }
  // Asks the console for a value and cuts the answer down to it. "Ads.timeCnt=100" and its newline
  // are 16 characters with the = at 11, so substr starts at 12 and takes 16 - 11 - 2 = 3, which
  // gives 100 without the newline.
  std::string get(const std::string& path) {
    console::Console c(*session);
    std::ostringstream out;
    std::string error;
    EXPECT_EQ(c.line("get " + path, out, error), console::Outcome::Ok) << error;
    std::string s = out.str();
    return s.substr(s.find('=') + 1, s.size() - s.find('=') - 2);
  }
  // Waits out the splash, starts a new game from the title and goes past the next page into the
  // first room view.
  static constexpr const char* kIntoTheGame =
      "wait 8300\npress Ads.play_btn\nrelease\npress Ads.next_btn\nrelease\n";

  Library library;
  std::map<std::string, Value> data;
  RecordingStore* store = nullptr;
  std::unique_ptr<console::Session> session;
  std::vector<std::string> logged;
};

TEST_F(ShellServices, ASaveWritesTheControllersKeysThenTheStoreInTableOrderAndFlushesOnce) {
  run(kIntoTheGame);
  // Entering the room has already written lastFrame by itself; dropping that leaves the writes of
  // the save alone.
  store->writes.clear();
  run("press Ads.menubtn\nrelease\ntap Ads.menubg.hm_btn\n");

  // The 26 keys written first, spelled out because their order is part of what is checked.
  std::vector<std::string> want = {"lastFrame",  "timeCnt",
                                   "gameStatus", "array",
                                   "timerunss",  "min",
                                   "sec",        "score",
                                   "bgSndObj",   "subSoundObj",
                                   "gid",        "cleartimer",
                                   "anothermov", "dummymovieclip",
                                   "sizingMc",   "ans",
                                   "clueArr",    "backArray",
                                   "puzzlearry", "arr",
                                   "ksk",        "objectTaken",
                                   "gesec",      "sub",
                                   "mm",         "pFrame"};
  // The 217 saved table fields less lastFrame, which already heads the list, give 216; with the 26
  // above that makes 242.
  for (const auto& f : game::myVarTable())
    if (f.saved && f.name != "lastFrame") want.push_back(f.name);
  EXPECT_EQ(want.size(), 242u);
  EXPECT_EQ(store->writes, want);
  // The counter was not reset along with writes, so this also shows that walking into the game
  // flushed nothing.
  EXPECT_EQ(store->flushes, 1);
  EXPECT_EQ(store->writesAtFlush, want.size());
  EXPECT_EQ(std::count(store->writes.begin(), store->writes.end(), "once"), 0);
  EXPECT_EQ(data.size(), 242u);
  // Handles of this run's objects are no value at all in the store.
  for (const char* k :
       {"bgSndObj", "subSoundObj", "gid", "cleartimer", "anothermov", "dummymovieclip", "sizingMc"})
    EXPECT_TRUE(data.at(k).isEmpty()) << k;
  EXPECT_EQ(data.at("clueArr"), Value(ValueList{Value(std::string())}));
}

TEST_F(ShellServices, NoSaveBeforeTheFirstRoomViewOfAGame) {
  // Covers leaving and coming back at the title, and leaving after play_btn but before next_btn,
  // the step that leads into the first room.
  run("wait 8300\nbackground\nforeground\npress Ads.play_btn\nrelease\nbackground\n");
  EXPECT_TRUE(store->writes.empty());
  EXPECT_EQ(store->flushes, 0);
}

// Continue reads whatever the store holds without a check of its own: missing keys read as
// their kind's empty value, the handles' keys may hold anything.
TEST_F(ShellServices, ContinueReadsSparseAndOddStores) {
  struct Case {
    const char* what;
    std::map<std::string, Value> stored;
    std::vector<std::pair<std::string, std::string>> expect;
  };
  // The stored lastFrame picks the view: 4 gives main, 5 gives f1, 7 gives f3 and 8 gives f4. The
  // values expected here are the text the console prints, so an empty list is [] and a missing
  // number 0.
  const std::vector<Case> cases = {
      {"only the room view, persisted without a full save",
       {{"lastFrame", Value(7)}},
       {{"Ads.label", "f3"},
        {"Ads.array", "[]"},
        {"Ads.score", "0"},
        {"Ads.timeCnt", "0"},
        {"Ads.clueArr", "[]"},
        {"MyVar.key_taken", "false"},
        {"Ads.once", "true"}}},
      {"handles holding leftovers of another run",
       {{"lastFrame", Value(5)},
        {"gid", Value(17)},
        {"bgSndObj", Value("old")},
        {"anothermov", Value(ValueList{1})},
        {"score", Value(70)},
        {"array", Value(ValueList{9, 4})}},
       {{"Ads.label", "f1"}, {"Ads.score", "70"}, {"Ads.array", "[9,4]"}, {"Ads.gid", "true"}}},
      {"values of the wrong kind read as empty",
       {{"lastFrame", Value(4)}, {"score", Value("lots")}, {"hint3", Value(ValueList{})}},
       {{"Ads.label", "main"}, {"Ads.score", "0"}, {"MyVar.hint3", "false"}}},
      {"a finished game comes back finished",
       {{"lastFrame", Value(8)}, {"gameStatus", Value(true)}, {"timeCnt", Value(100.0)}},
       {{"Ads.label", "f4"}, {"Ads.gameStatus", "true"}, {"Ads.timeCnt", "100"}}},
  };
  // The order matters at the end: the check after the loop goes on with the session of the last
  // case, the finished game.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigning fills the same map object the store refers to. It has to come before the restart,
    // so that the new session starts out with these entries.
    data = c.stored;
    session->restart();
    run("wait 8300\ntap Ads.loadbtn\n");
    for (const auto& [path, value] : c.expect) EXPECT_EQ(get(path), value) << path;
  }
  // The finished game's countdown does not run.
  run("wait 5000\n");
  EXPECT_EQ(get("Ads.timeCnt"), "100");
}

TEST_F(ShellServices, ActivationKeepsTheScreenAwakeAndOkOnTheNoticeEndsTheGame) {
  run(kIntoTheGame);
  // Being in a game is not enough; the flag is set after the trip to the background and back.
  EXPECT_FALSE(session->lifecycle().keepAwake);
  run("background\nforeground\n");
  EXPECT_TRUE(session->lifecycle().keepAwake);
  EXPECT_FALSE(session->lifecycle().quitRequested);

  // Back is the platform's to act on: the game only logs it.
  logged.clear();
  run("back\n");
  EXPECT_EQ(logged, std::vector<std::string>{"exit................"});
  EXPECT_FALSE(session->lifecycle().quitRequested);

  run("tap Ads.popUp.okBtn\n");  // hidden: the tap reaches nothing
  EXPECT_FALSE(session->lifecycle().quitRequested);
  // Once the network is off and two seconds have gone by, the same tap finds the notice, and its
  // button asks for the end of the application.
  run("network off\nwait 2000\ntap Ads.popUp.okBtn\n");
  EXPECT_TRUE(session->lifecycle().quitRequested);
}

TEST_F(ShellServices, ReconnectingShowsTheBannerAgainOnlyWhileAGameRuns) {
  run(kIntoTheGame);
  logged.clear();
  run("network off\nnetwork on\n");
  auto has = [this](const std::string& line) {
    return std::find(logged.begin(), logged.end(), line) != logged.end();
  };
  EXPECT_TRUE(has("Cameeth0"));
  EXPECT_TRUE(has("[AdMobExample] Destroying ad."));
  EXPECT_TRUE(has("..banner....."));
  EXPECT_TRUE(has("..banner...11.."));
  EXPECT_TRUE(has("[AdMobExample] ->display smart banner."));

  // Going home through the menu leaves the game, so the same off and on must now bring no banner.
  run("press Ads.menubtn\nrelease\ntap Ads.menubg.hm_btn\n");
  logged.clear();
  run("network off\nnetwork on\n");
  EXPECT_FALSE(has("..banner....."));
  EXPECT_EQ(get("MyVar.monVal"), "false");
}

}  // namespace
}  // namespace mg
