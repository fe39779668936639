// The rooms painted ahead are the rooms a player then walks into, element for element, and
// building them leaves the game on screen as it was.

#include "app/ahead.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sstream>

#include "game/shell/ads.h"
#include "tools/console/console.h"

namespace mg::app {
namespace {

struct RoomsAheadTest : ::testing::Test {
  Library library;
  std::unique_ptr<console::Session> session;
  std::unique_ptr<console::Console> console;

  void SetUp() override {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
    session = std::make_unique<console::Session>(console::SessionOptions{}, library);
    session->start();
    console = std::make_unique<console::Console>(*session);
  }
  void play(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    ASSERT_EQ(console->run(in, out, err), console::Outcome::Ok) << err.str();
  }
  // The views `rooms` has built by the time the first of them is there.
  std::vector<const Stage*> first(RoomsAhead& rooms) {
    std::vector<const Stage*> out;
    for (int calls = 0; calls < 5 && (out.empty() || !out[0]); ++calls)
      out = rooms.from(session->game());
    return out;
  }
  // Every view `rooms` would have painted ahead now, by room view and open close-ups.
  using View = std::array<int, 3>;
  std::map<View, const Stage*> ahead(RoomsAhead& rooms) {
    std::map<View, const Stage*> out;
    for (int calls = 0; calls < 60; ++calls) {
      bool more = false;
      for (const Stage* s : rooms.from(session->game())) {
        if (!s) {
          more = true;
          continue;
        }
        auto& g = *static_cast<game::Game*>(s->context());
        out[{s->root()->state(), static_cast<int>(g.myVar().num("TopCount")),
             static_cast<int>(g.myVar().num("TopCount1"))}] = s;
      }
      if (!more) break;
    }
    return out;
  }
};

// What a player sees of a tree: every element's path, class, state, place and visibility.
std::string describe(const Element& e) {
  std::ostringstream out;
  std::function<void(const Element&)> walk = [&](const Element& el) {
    out << el.path() << " " << el.className() << " " << el.state() << " "
        << (el.visible ? "shown" : "hidden") << " " << el.x << "," << el.y << " " << el.alpha
        << "\n";
    for (const auto& c : el.children()) walk(*c);
  };
  walk(e);
  return out.str();
}

// The texts a tree shows, each with its element's path.
std::string texts(const Element& e) {
  std::string out;
  if (!e.visible) return out;
  if (!e.text.empty()) out += e.path() + " '" + e.text + "'\n";
  for (const auto& c : e.children()) out += texts(*c);
  return out;
}

// The same without the menu panel, parked above the screen until its button is tapped (what it
// holds then is the game's to set).
std::string onShow(const Element& e) {
  std::istringstream in(describe(e));
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Ads.menubg1", 0) != 0) out += line + "\n";
  return out;
}

// The room element of a room ahead, watched: it expires when the room is built again.
std::weak_ptr<Element> roomOf(const Stage* s) {
  for (const auto& c : s->root()->children())
    if (c->name == "study") return c;
  return {};
}

std::map<std::string, Value> saved(game::Game& g) {
  headless::MemoryStore copy(std::make_shared<std::map<std::string, Value>>());
  g.copySaved(copy);
  std::map<std::string, Value> out;
  for (const std::string& k : copy.keys()) out[k] = *copy.get(k);
  return out;
}

std::map<std::string, Value> contents(const KeyValueStore& store) {
  std::map<std::string, Value> out;
  for (const std::string& k : store.keys()) out[k] = *store.get(k);
  return out;
}

constexpr const char* kToTheHall =
    "wait 8300\ntap Ads.play_btn\nwait 100\ntap Ads.next_btn\nwait 1500\n";

// Things done in the house show in the rooms ahead as they will when walked into: the study's
// state views (the second hammer, the swap box, the axe blade) read flags the bare library
// would not, and its hotspot set is placed on entry. The game on screen is left untouched.
TEST_F(RoomsAheadTest, EachRoomIsTheOneThePlayerWalksInto) {
  play(kToTheHall);
  play(
      "set MyVar.hammer2_hit true\nset MyVar.wood1_hit true\nset MyVar.wood2_hit true\n"
      "set MyVar.pindone true\n");
  const auto before = saved(session->game());
  const auto stored = contents(session->store());
  const std::size_t timers = session->clock().timerCount(), lines = session->log().lines.size();

  RoomsAhead rooms;
  auto next = ahead(rooms);
  for (int room : {5, 6, 7, 8}) EXPECT_TRUE(next.count({room, 0, 0})) << room;
  EXPECT_FALSE(next.count({4, 0, 0}));  // the hall is on screen
  ASSERT_TRUE(next.count({5, 0, 0}));
  const std::string study = describe(*next[{5, 0, 0}]->root());
  EXPECT_NE(study.find("Ads.study.hotspots.holder.dor.m2 "), std::string::npos);

  EXPECT_EQ(saved(session->game()), before);
  EXPECT_EQ(contents(session->store()), stored);
  EXPECT_EQ(session->clock().timerCount(), timers);
  EXPECT_EQ(session->log().lines.size(), lines);

  play("tap Ads.Left_btn\nwait 20\n");
  ASSERT_EQ(session->stage().root()->state(), 5);
  EXPECT_EQ(describe(*session->stage().root()), study);
}

// A room ahead is built again once something has changed in the game, and not for what only
// the clock or an opened and closed close-up change.
TEST_F(RoomsAheadTest, RoomsAreBuiltAgainOnlyWhenTheGameHasChanged) {
  play(kToTheHall);
  RoomsAhead rooms;
  std::weak_ptr<Element> study = roomOf(ahead(rooms)[{5, 0, 0}]);
  ASSERT_FALSE(study.expired());
  const std::string open = "tap Ads.hall.hotspots.holder.dor.m2\nwait 1000\n";
  const std::string close = "tap Ads.hall.hotspots.holder.Down_btn\nwait 500\n";

  play("wait 3000\n" + open);
  ahead(rooms);
  EXPECT_FALSE(study.expired()) << "a close-up opened";
  play(close);
  ahead(rooms);
  EXPECT_FALSE(study.expired()) << "and closed";

  play("set MyVar.wood3_hit true\n" + open);
  ahead(rooms);
  EXPECT_TRUE(study.expired());
  play(close);
  const std::string rebuilt = describe(*ahead(rooms)[{5, 0, 0}]->root());
  play("tap Ads.Left_btn\nwait 20\n");
  ASSERT_EQ(session->stage().root()->state(), 5);
  EXPECT_EQ(describe(*session->stage().root()), rebuilt);
}

// The close-ups a tap would open in the room on screen are ahead too, each as the tap shows
// it; inside one, the room it closes to comes first.
TEST_F(RoomsAheadTest, TheCloseUpsOfTheRoomAreTheOnesATapOpens) {
  play(kToTheHall);
  const std::vector<int> closeUps = session->game().closeUpsToOpen();
  ASSERT_GE(closeUps.size(), 2u);
  RoomsAhead rooms;
  auto next = ahead(rooms);
  for (std::size_t i = 0; i < closeUps.size(); ++i)
    EXPECT_EQ(next.count({4, closeUps[i], 0}), i < RoomsAhead::kCloseUps ? 1u : 0u) << closeUps[i];
  const std::string hall = describe(*session->stage().root());
  // The views ahead live until the view changes.
  const std::map<int, std::string> shown = {
      {closeUps[0], describe(*next[{4, closeUps[0], 0}]->root())},
      {closeUps[1], describe(*next[{4, closeUps[1], 0}]->root())}};
  for (const auto& [k, closeUp] : shown) {
    play("tap Ads.hall.hotspots.holder.dor.m" + std::to_string(k) + "\nwait 1000\n");
    ASSERT_EQ(session->game().myVar().num("TopCount"), k);
    EXPECT_EQ(describe(*session->stage().root()), closeUp) << "close-up " << k;

    const std::vector<const Stage*> inside = first(rooms);
    ASSERT_FALSE(inside.empty());
    ASSERT_NE(inside[0], nullptr);
    EXPECT_EQ(describe(*inside[0]->root()), hall) << "closing " << k;
    // Closed, the hall shows its Right arrow too (as an outer close-up leaves it there).
    play("tap Ads.hall.hotspots.holder.Down_btn\nwait 500\n");
  }
}

// Inside a close-up that holds a hotspot set of its own (the hall's cupboard), its close-ups
// are ahead too, after the room view the close-up closes to.
TEST_F(RoomsAheadTest, InsideACloseUpItsOwnCloseUpsAreAhead) {
  play(kToTheHall);
  play("tap Ads.hall.hotspots.holder.dor.m4\nwait 1000\n");
  const std::vector<int> inner = session->game().closeUpsToOpen();
  ASSERT_FALSE(inner.empty());
  RoomsAhead rooms;
  const std::vector<const Stage*> built = first(rooms);
  ASSERT_FALSE(built.empty());
  ASSERT_NE(built[0], nullptr);
  EXPECT_EQ(built[0]->root()->state(), 4);
  EXPECT_EQ(static_cast<game::Game*>(built[0]->context())->myVar().num("TopCount"), 0);
  auto next = ahead(rooms);
  ASSERT_TRUE(next.count({4, 4, inner[0]}));
  const std::string closeUp = describe(*next[{4, 4, inner[0]}]->root());
  play("tap Ads.hall.hotspots.holder.dor.m4.symbol_holder.dor.m" + std::to_string(inner[0]) +
       "\nwait 1000\n");
  ASSERT_EQ(session->game().myVar().num("TopCount1"), inner[0]);
  EXPECT_EQ(describe(*session->stage().root()), closeUp);
  EXPECT_TRUE(session->game().closeUpsToOpen().empty());
}

// Before the rooms the likelier tap is read from the saved game: without a game in progress
// Play, so the instructions screen it opens comes first (as it shows after Play), then the hall;
// with one, Continue, so the room it continues in comes first, then the instructions screen.
// On the instructions screen the hall Next opens comes first; the instructions screen is let go
// once the player is past it.
TEST_F(RoomsAheadTest, BeforeTheRoomsTheScreenTheLikelierTapOpensComesFirst) {
  struct Case {
    const char* name;
    std::string before;  // from the start-up screen to the title
    int firstRoom;
    bool instructionsFirst;
  };
  const Case cases[] = {
      {"no saved game", "wait 8300\n", 4, true},
      {"a game saved in the study",
       std::string(kToTheHall) + "tap Ads.Left_btn\nwait 1000\ncall Ads.mg_btn\nwait 500\n", 5,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    play(c.before);
    ASSERT_EQ(session->stage().root()->state(), game::shell::kTitle);
    RoomsAhead rooms;
    std::vector<const Stage*> next;
    for (int calls = 0; calls < 10 && (next.size() < 2 || !next[0] || !next[1]); ++calls)
      next = rooms.from(session->game());
    ASSERT_GE(next.size(), 2u);
    ASSERT_NE(next[0], nullptr);
    ASSERT_NE(next[1], nullptr);
    const Stage* instructions = c.instructionsFirst ? next[0] : next[1];
    const Stage* room = c.instructionsFirst ? next[1] : next[0];
    EXPECT_EQ(room->root()->state(), c.firstRoom);
    ASSERT_EQ(instructions->root()->state(), game::shell::kInstructions);
    const std::string shown = onShow(*instructions->root());

    play("tap Ads.play_btn\nwait 100\n");
    if (!c.instructionsFirst) play("tap Ads.newGame.yes_btn\nwait 100\n");
    ASSERT_EQ(session->stage().root()->state(), game::shell::kInstructions);
    EXPECT_EQ(onShow(*session->stage().root()), shown);
    // There the hall comes first, as Next opens it: its ad countdown going, as in a new game.
    const std::vector<const Stage*> instead = first(rooms);
    ASSERT_FALSE(instead.empty());
    ASSERT_NE(instead[0], nullptr);
    ASSERT_EQ(instead[0]->root()->state(), 4);
    const std::string hall = describe(*instead[0]->root()) + texts(*instead[0]->root());
    play("tap Ads.next_btn\nwait 20\n");
    EXPECT_EQ(describe(*session->stage().root()) + texts(*session->stage().root()), hall);
    for (const Stage* s : first(rooms))
      EXPECT_TRUE(!s || s->root()->state() != game::shell::kInstructions);
  }
}

}  // namespace
}  // namespace mg::app
