// The whole game, played through from the title screen to the end screen by taps and drags,
// following the walkthrough the finishing check finds on the house plan. Where the plan says a
// step sets a flag, the game must have set it; at the end every item was in the player's hands.
// The lines played are written to playthrough.mgs beside the test, for replaying a failure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "game/plan/plan.h"
#include "game/plan/progression.h"
#include "platform/store/sqlite_store.h"
#include "runtime/content.h"
#include "tests/playthrough/looks.h"
#include "tests/playthrough/player.h"

namespace mg {
namespace {

struct Way {
  std::string scriptFile;        // where the lines played are left
  int continueEvery = 0;         // sent away, killed and continued after every that many visits
  bool wrongItemsFirst = false;  // a held item that does not fit is tried before each use
  bool onDisk = false;           // the saved game lives in the SQLite store, not in memory
  std::set<std::string> silent;  // library sounds this way of playing never calls for
  bool looks = false;            // every screen's texts are measured for size and contrast
};

// The walkthrough never opens a menu, whose sound "button" is (only the look at every screen
// does); and a player who tries no wrong item never hears the refusal.
const std::set<std::string> kNoMenu = {"button"};
const std::set<std::string> kNoRefusal = {"no"};

// Plays the whole walkthrough the given way.
void playThrough(const Way& way) {
  const playthrough::House& house = playthrough::loadHouse(MORROWGATE_CONTENT_DIR);
  ASSERT_EQ(house.error, "");
  const Library& library = house.library;
  const plan::Plan& plan = house.plan;
  const plan::Walkthrough& walkthrough = house.walkthrough;

  console::SessionOptions options;
  const std::filesystem::path storeDir = std::filesystem::path(testing::TempDir()) /
                                         ("playthrough-store-" + std::to_string(::getpid()));
  if (way.onDisk) {
    std::filesystem::remove_all(storeDir);
    options.makeStore = [storeDir](LogSink& log) -> std::unique_ptr<KeyValueStore> {
      return std::make_unique<store::SqliteStore>(
          store::StoreOptions{storeDir, "morrowgate", &log, {}});
    };
  }
  console::Session session(options, library);
  session.start();
  playthrough::Player player(session, plan);
  player.wrongItemsFirst = way.wrongItemsFirst;
  playthrough::LooksCheck looks;
  if (way.looks) {
    player.onScreen = [&](const std::string& where) { looks.screen(session.stage(), where); };
    // Words a moving part carries across the screen show only while input is locked.
    player.whileLocked = [&](int, int) { looks.moment(session.stage(), player.doing()); };
    // The title as a first run shows it, with no saved game to continue.
    player.waitMs(8300);
    playthrough::lookAtTheScreen(player, looks, session.stage(), "the title screen");
  }
  player.startNewGame();
  if (way.looks) playthrough::lookOffTheWalkthrough(player, looks, session.stage());
  int visits = 0;
  for (const plan::Visit& visit : walkthrough.visits) {
    player.play(visit);
    if (way.continueEvery > 0 && ++visits % way.continueEvery == 0 &&
        visits < int(walkthrough.visits.size()))
      player.leaveAndContinue();
  }
  std::ofstream(way.scriptFile) << player.script();
  ASSERT_EQ(player.failure(), "");
  for (const std::string& small : player.smallControls()) ADD_FAILURE() << small;
  for (const std::string& fault : looks.faults()) ADD_FAILURE() << fault;
  if (way.looks) {
    EXPECT_GT(looks.screensPainted(), 100);
  }

  player.settle(3000);
  EXPECT_EQ(player.get("Ads.label"), "finalpages");
  // Every action has its voice: each sound of the library is heard on the way (in one run:
  // a restart brings a new sound device, which has heard nothing yet).
  const std::vector<std::string>& started = session.sound().started;
  for (const auto& [name, ms] : console::soundLengthsMs()) {
    if (way.continueEvery > 0) break;
    const bool heard = std::find(started.begin(), started.end(), name) != started.end();
    EXPECT_EQ(heard, way.silent.count(name) == 0) << name;
  }
  for (int id : walkthrough.taken)
    for (const std::string& flag : plan.item(id)->taken)
      EXPECT_EQ(player.get("MyVar." + flag), "true") << "item " << id;
  if (way.onDisk) {
    EXPECT_TRUE(std::filesystem::exists(storeDir / "morrowgate.db"));
    std::filesystem::remove_all(storeDir);
  }
}

TEST(Playthrough, ANewGameIsPlayedToTheEndScreen) {
  playThrough({"playthrough.mgs", 0, false, false, kNoRefusal, true});
}

TEST(Playthrough, ItemsTriedWhereTheyDoNotFitChangeNothing) {
  playThrough({"playthrough_wrong_items.mgs", 0, true, false, kNoMenu, false});
}

TEST(Playthrough, AGameLeftAndContinuedAfterEveryVisitStillEnds) {
  playThrough({"playthrough_continued.mgs", 1, false, false, {}, false});
}

// Every visit's progress goes through the SQLite file and back.
TEST(Playthrough, AGameContinuedFromTheStoreOnDiskStillEnds) {
  playThrough({"playthrough_on_disk.mgs", 1, false, true, {}, false});
}

}  // namespace
}  // namespace mg
