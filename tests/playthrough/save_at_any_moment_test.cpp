// A save can come at any moment: a phone call sends the game away in the middle of whatever
// plays. The walkthrough is played on the SQLite store, and at every moment an animation holds
// the input lock the game is sent to the background, which saves. Every distinct save is then
// continued in a game of its own, from the file, and the finishing check, run from what that game
// holds, must still reach the end screen with nothing left out.
//
// The locked stretches are shared out among shards by their number, so that ctest runs them side
// by side.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "game/plan/plan.h"
#include "game/plan/progression.h"
#include "game/shell/ads.h"
#include "platform/store/sqlite_store.h"
#include "runtime/content.h"
#include "tests/playthrough/player.h"

namespace mg {
namespace {

namespace fs = std::filesystem;

constexpr int kShards = 6;

// Keys that move with the clock alone: two saves that differ only there continue alike.
bool movesWithTheClock(const std::string& key) {
  return key == "timerunss" || key == "min" || key == "sec" || key == "score" || key == "timeCnt" ||
         key == "gid";
}

std::string fingerprint(const KeyValueStore& store) {
  std::ostringstream out;
  for (const std::string& key : store.keys())
    if (!movesWithTheClock(key)) out << key << '=' << format(*store.get(key)) << ';';
  return out.str();
}

console::SessionOptions onDisk(const fs::path& dir) {
  console::SessionOptions options;
  options.makeStore = [dir](LogSink& log) -> std::unique_ptr<KeyValueStore> {
    return std::make_unique<store::SqliteStore>(store::StoreOptions{dir, "morrowgate", &log, {}});
  };
  return options;
}

struct Save {
  fs::path dir;
  std::string during;  // the step under way
  int tick = 0;        // 16 ms steps since the lock came on
};

// What the continued game holds, as the finishing check starts from it.
plan::Start restoredFrom(playthrough::Player& player, const plan::Plan& plan,
                         const game::shell::Ads& ads) {
  plan::Start start;
  for (const std::string& flag : plan::flagsSet(plan))
    if (player.get("MyVar." + flag) == "true") start.flags.insert(flag);
  for (int id : ads.array) {
    const plan::Item* item = plan.item(id);
    if (!item) continue;
    int units = 1;
    if (item->units > 1) {
      units = 0;
      for (const std::string& f : item->taken) units += start.flags.count(f) ? 1 : 0;
      for (const plan::ItemUse& u : item->usedAt) units -= start.flags.count(u.flag) ? 1 : 0;
    }
    start.held[id] = std::max(units, 1);
  }
  return start;
}

class SaveAtAnyMoment : public testing::TestWithParam<int> {};

TEST_P(SaveAtAnyMoment, EverySaveTakenDuringAnAnimationContinuesIntoAGameThatEnds) {
  const int shard = GetParam();
  const playthrough::House& house = playthrough::loadHouse(MORROWGATE_CONTENT_DIR);
  ASSERT_EQ(house.error, "");
  const plan::Plan& plan = house.plan;
  const plan::Walkthrough& walkthrough = house.walkthrough;

  const fs::path root =
      fs::path(testing::TempDir()) /
      ("save-any-moment-" + std::to_string(::getpid()) + "-" + std::to_string(shard));
  fs::remove_all(root);
  const fs::path live = root / "live";

  std::vector<Save> saves;
  {
    console::Session session(onDisk(live), house.library);
    session.start();
    playthrough::Player player(session, plan);
    std::map<std::string, bool> seen;
    player.whileLocked = [&](int stretch, int tick) {
      if (stretch % kShards != shard) return;
      session.lifecycle().deactivate();
      const std::string print = fingerprint(session.store());
      if (seen.emplace(print, true).second) {
        const fs::path copy = root / std::to_string(saves.size());
        fs::copy(live, copy, fs::copy_options::recursive);
        saves.push_back({copy, player.doing(), tick});
      }
      session.lifecycle().activate();
    };
    player.startNewGame();
    for (const plan::Visit& visit : walkthrough.visits) player.play(visit);
    player.settle(3000);
    ASSERT_EQ(player.failure(), "");
    ASSERT_EQ(player.get("Ads.label"), "finalpages");
  }
  ASSERT_FALSE(saves.empty());
  RecordProperty("distinct_saves", static_cast<int>(saves.size()));

  for (const Save& save : saves) {
    SCOPED_TRACE("saved during '" + save.during + "', " + std::to_string(save.tick * 16) +
                 " ms into the lock");
    console::Session session(onDisk(save.dir), house.library);
    session.start();
    playthrough::Player player(session, plan);
    player.waitMs(8300);
    player.run("tap Ads.loadbtn");
    player.settle(500);
    ASSERT_EQ(player.failure(), "");
    const auto* ads = session.stage().root()->as<game::shell::Ads>();
    ASSERT_NE(ads, nullptr);
    const plan::Walkthrough rest = plan::walk(plan, restoredFrom(player, plan, *ads));
    std::string faults;
    for (const std::string& f : rest.faults) faults += "\n  " + f;
    EXPECT_TRUE(rest.ended && rest.faults.empty()) << "the rest cannot be finished:" << faults;
  }
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Shards, SaveAtAnyMoment, testing::Range(0, kShards));

}  // namespace
}  // namespace mg
