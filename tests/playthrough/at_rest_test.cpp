// The house at rest: wherever the walkthrough stops (every close-up it opens, every zoomed lock
// and panel, the state after every step), a second with no input changes nothing but what is
// animated on purpose. And while a close-up is open no room arrow shows, so none can carry the
// player out of it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "game/plan/plan.h"
#include "game/plan/progression.h"
#include "runtime/content.h"
#include "tests/playthrough/player.h"

namespace mg {
namespace {

// What moves by itself on purpose, by class or instance name: the candle flames over the hall,
// the token board that swings until every token is thrown, the ad break that comes when the
// countdown runs out, and the examine panel's combination, which steps on at its own pace.
const std::set<std::string> kAnimatedOnPurpose = {
    "HallCandleFlame",
    "Symbol147_245",
    "Symbol70copy3_28",
    "combo",
};

bool shown(const Element& e) {
  for (const Element* p = &e; p; p = p->parent())
    if (!p->visible) return false;
  return true;
}

bool animatedOnPurpose(const Element& e) {
  for (const Element* p = &e; p; p = p->parent())
    if (kAnimatedOnPurpose.count(p->className()) || kAnimatedOnPurpose.count(p->name)) return true;
  return false;
}

// Every element on stage with its state, in tree order.
void look(const Element& e, std::vector<std::pair<const Element*, int>>& out) {
  out.push_back({&e, e.state()});
  for (const auto& c : e.children()) look(*c, out);
}

bool anyPlaying(const Element& e) {
  if (e.playing() && !animatedOnPurpose(e)) return true;
  for (const auto& c : e.children())
    if (anyPlaying(*c)) return true;
  return false;
}

void openCloseUps(const Element& e, std::vector<const Element*>& out) {
  for (const auto& c : e.children()) {
    if (c->name == "Down_btn" && e.parent() && shown(*c)) out.push_back(c.get());
    openCloseUps(*c, out);
  }
}

TEST(AtRest, NothingMovesWithoutInputButWhatIsAnimatedAndNoArrowLeavesAnOpenCloseUp) {
  const playthrough::House& house = playthrough::loadHouse(MORROWGATE_CONTENT_DIR);
  ASSERT_EQ(house.error, "");
  const Library& library = house.library;
  const plan::Plan& plan = house.plan;
  const plan::Walkthrough& walkthrough = house.walkthrough;

  console::Session session(console::SessionOptions{}, library);
  session.start();
  playthrough::Player player(session, plan);
  std::set<std::string> moving, leaving;  // one report per element and place
  int rests = 0;
  player.atRest = [&] {
    ++rests;
    Element& root = *session.stage().root();
    std::vector<const Element*> open;
    for (const auto& c : root.children())
      if (c->name != "Down_btn") openCloseUps(*c, open);
    if (!open.empty())
      for (const char* arrow : {"Left_btn", "Right_btn", "Up_btn"})
        if (const Element* a = root.child(arrow); a && a->visible)
          leaving.insert(std::string(arrow) + " shown over " + open.front()->parent()->path() +
                         " (" + player.doing() + ")");

    // What the last step started plays out first (a combination, a lid swinging open); what
    // is still playing after that plays for good.
    for (int waited = 0; waited < 3000 && anyPlaying(root); waited += 50)
      session.clock().advanceMs(50);
    const std::string label = root.label();
    std::vector<std::pair<const Element*, int>> before;
    look(root, before);
    std::vector<std::shared_ptr<const Element>> keep;  // so that a dropped one is still told
    for (auto& [e, s] : before) keep.push_back(e->shared_from_this());
    std::map<const Element*, int> changed;
    for (int tick = 0; tick < 60; ++tick) {
      session.clock().advanceMs(1000.0 / 60);
      std::vector<std::pair<const Element*, int>> after;
      look(root, after);
      const std::map<const Element*, int> now(after.begin(), after.end());
      for (auto& [e, s] : before)
        if (auto it = now.find(e); it != now.end() && it->second != s)
          changed.emplace(e, it->second);
    }
    if (root.label() != label) return;  // the game moved on by itself: the end screen
    for (auto& [e, s] : before) {
      if (animatedOnPurpose(*e) || !changed.count(e)) continue;
      std::ostringstream what;
      what << e->path() << " (" << e->className() << ") left state " << s << " for " << changed[e]
           << " in " << player.doing();
      moving.insert(what.str());
    }
  };
  player.startNewGame();
  for (const plan::Visit& visit : walkthrough.visits) player.play(visit);
  player.settle(3000);
  ASSERT_EQ(player.failure(), "");
  EXPECT_EQ(player.get("Ads.label"), "finalpages");
  EXPECT_GT(rests, 0);

  std::string report;
  for (const std::string& m : moving) report += "\n  " + m;
  EXPECT_TRUE(moving.empty()) << "changed with no input for a second:" << report;
  report.clear();
  for (const std::string& l : leaving) report += "\n  " + l;
  EXPECT_TRUE(leaving.empty()) << "an arrow out of an open close-up:" << report;
}

}  // namespace
}  // namespace mg
