// The whole game, played through from the title screen to the end screen by taps and drags,
// following the walkthrough the finishing check finds on the house plan. Where the plan says a
// step sets a flag, the game must have set it; at the end every item was in the player's hands.
// The lines played are written to playthrough.mgs beside the test, for replaying a failure.
#include <gtest/gtest.h>

#include <fstream>

#include "game/plan/plan.h"
#include "game/plan/progression.h"
#include "runtime/content.h"
#include "tests/playthrough/player.h"

namespace mg {
namespace {

// Plays the whole walkthrough; with `continueEvery`, the game is sent away, killed and continued
// after every that many visits, as a phone player who keeps leaving it would.
void playThrough(int continueEvery, const std::string& scriptFile, bool wrongItemsFirst = false) {
  Library library;
  LoadResult loaded = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  const plan::Plan plan = plan::loadPlan(MORROWGATE_CONTENT_DIR "/plan");
  const plan::Walkthrough walkthrough = plan::walk(plan);
  ASSERT_TRUE(walkthrough.faults.empty() && walkthrough.ended);

  console::Session session(console::SessionOptions{}, library);
  session.start();
  playthrough::Player player(session, plan);
  player.wrongItemsFirst = wrongItemsFirst;
  player.startNewGame();
  int visits = 0;
  for (const plan::Visit& visit : walkthrough.visits) {
    player.play(visit);
    if (continueEvery > 0 && ++visits % continueEvery == 0 &&
        visits < int(walkthrough.visits.size()))
      player.leaveAndContinue();
  }
  std::ofstream(scriptFile) << player.script();
  ASSERT_EQ(player.failure(), "");

  player.settle(3000);
  EXPECT_EQ(player.get("Ads.label"), "finalpages");
  for (int id : walkthrough.taken)
    for (const std::string& flag : plan.item(id)->taken)
      EXPECT_EQ(player.get("MyVar." + flag), "true") << "item " << id;
}

TEST(Playthrough, ANewGameIsPlayedToTheEndScreen) {
  playThrough(0, "playthrough.mgs");
}

TEST(Playthrough, ItemsTriedWhereTheyDoNotFitChangeNothing) {
  playThrough(0, "playthrough_wrong_items.mgs", true);
}

TEST(Playthrough, AGameLeftAndContinuedAfterEveryVisitStillEnds) {
  playThrough(1, "playthrough_continued.mgs");
}

}  // namespace
}  // namespace mg
