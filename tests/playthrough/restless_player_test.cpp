// A restless player: thousands of taps on whatever answers a finger, in a random but repeatable
// order, with the game sent away and brought back now and then. Whatever is tapped, the game must
// not crash (the sanitizers watch), must never hold the input lock for good, and must never hold
// an item twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "game/plan/plan.h"
#include "game/plan/progression.h"
#include "game/shell/ads.h"
#include "runtime/content.h"
#include "tests/playthrough/player.h"
#include "tools/console/console.h"

namespace mg {
namespace {

bool shownAll(const Element& e) {
  for (const Element* p = &e; p; p = p->parent())
    if (!p->visible) return false;
  return true;
}

void tappable(Element& e, std::vector<Element*>& out) {
  if (!shownAll(e)) return;
  if (e.buttonMode && (e.listens(PointerKind::Tap) || e.listens(PointerKind::Press)))
    out.push_back(&e);
  for (const auto& c : e.children()) tappable(*c, out);
}

// `steps` random taps from wherever the game stands; fails the test on a lock held for good or an
// item held twice.
void beRestless(console::Session& session, unsigned seed, int steps) {
  std::mt19937 random(seed);
  double lockedSinceMs = -1;
  for (int step = 0; step < steps; ++step) {
    Stage& stage = session.stage();
    std::vector<Element*> targets;
    tappable(*stage.root(), targets);
    // Restless, not leaving: no quitting (the offline notice's OK ends the application), no
    // Home and no Play again, so the taps go deep into one game.
    std::erase_if(targets, [](Element* e) {
      return e->className() == "Symbol1copy41_35" || e->name == "hm_btn" || e->name == "mg_btn" ||
             e->name == "again_btn";
    });
    if (!targets.empty()) {
      Element* e = targets[random() % targets.size()];
      Point p;
      if (console::aimAt(stage, *e, p)) {
        stage.pointerDown(p);
        stage.pointerUp(p);
      }
    }
    if (random() % 200 == 0) {
      session.lifecycle().deactivate();
      session.clock().advanceMs(500);
      session.lifecycle().activate();
    }
    session.clock().advanceMs(50 + random() % 400);

    const double now = session.clock().nowMs();
    if (stage.inputEnabled()) {
      lockedSinceMs = -1;
    } else if (lockedSinceMs < 0) {
      lockedSinceMs = now;
    } else {
      ASSERT_LT(now - lockedSinceMs, 30000) << "input locked for good after step " << step;
    }
    const auto* ads = stage.root()->as<game::shell::Ads>();
    ASSERT_NE(ads, nullptr);
    const std::set<int> distinct(ads->array.begin(), ads->array.end());
    ASSERT_EQ(distinct.size(), ads->array.size()) << "an item held twice after step " << step;
  }
}

Library& library() {
  static Library lib = [] {
    Library l;
    LoadResult loaded = loadLibrary(MORROWGATE_CONTENT_DIR "/library", l);
    EXPECT_TRUE(loaded.ok) << loaded.error;
    return l;
  }();
  return lib;
}

TEST(RestlessPlayer, RandomTapsNeverCrashLockForGoodOrDuplicateItems) {
  console::Session session(console::SessionOptions{}, library());
  session.start();
  session.clock().advanceMs(8300);
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    beRestless(session, seed, 1500);
  }
}

// The same deep in the house: the walkthrough played to a point, then a player who taps about
// among the locks, wheels, dials and half-done targets around him.
TEST(RestlessPlayer, RandomTapsAlongTheWalkthroughNeverCrashOrLockForGood) {
  const plan::Plan plan = plan::loadPlan(MORROWGATE_CONTENT_DIR "/plan");
  const plan::Walkthrough walkthrough = plan::walk(plan);
  for (size_t upTo : {size_t(20), size_t(40), size_t(60), walkthrough.visits.size() - 1}) {
    SCOPED_TRACE("after visit " + std::to_string(upTo));
    console::Session session(console::SessionOptions{}, library());
    session.start();
    playthrough::Player player(session, plan);
    player.startNewGame();
    for (size_t v = 0; v < upTo; ++v) player.play(walkthrough.visits[v]);
    ASSERT_EQ(player.failure(), "");
    beRestless(session, static_cast<unsigned>(upTo), 800);
  }
}

}  // namespace
}  // namespace mg
