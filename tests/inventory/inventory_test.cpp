/*
 * Compares the item and combination tables with the content library, so that the states, pictures
 * and markers they name are found there, and then checks the log lines the inventory writes during
 * play. The content tests read one library loaded once for their suite. Each log test loads its
 * own library and starts a fresh session, so nothing picked up or logged carries over from one to
 * the next. In those, scripts drive the game through the console and the lines gathered since the
 * last look are compared exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/inventory/bar.h"
#include "game/inventory/items.h"
#include "game/inventory/panel.h"
#include "game/plan/plan.h"
#include "tools/console/console.h"

namespace mg::game::inventory {
namespace {

class InventoryContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
  }
  // Finds the first child with this name whose state set holds the given state, or null. The name
  // alone is not enough: the panel's "item" child has a different picture class in each examine
  // state, so a lookup has to give both.
  static const ChildDef* childLiving(const ClassDef& def, const std::string& name, int state) {
    for (const auto& c : def.children)
      if (c.name == name && c.states.contains(state)) return &c;
    return nullptr;
  }
  static Library library;
};
Library InventoryContent::library;

// The table drives the panel; a panel state showing another item's picture would be a lie.
TEST_F(InventoryContent, EveryExamineStateShowsItsItemAndOnlyThose) {
  const ClassDef* panel = library.find("sdfdsfds_276");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->stateCount, 12);
  std::set<int> states;
  for (const Item& it : items()) {
    EXPECT_TRUE(library.find("ItemArt" + std::to_string(it.id))) << "no picture of item " << it.id;
    // State 0 means the item cannot be examined. The picture check stands before this line because
    // such items need a picture too.
    if (!it.examineState) continue;
    // insert() gives false in its second field when the state is already in the set, so two items
    // claiming one panel state fail here.
    EXPECT_TRUE(states.insert(it.examineState).second) << "state " << it.examineState << " twice";
    const ChildDef* pic = childLiving(*panel, "item", it.examineState);
    ASSERT_TRUE(pic) << "panel state " << it.examineState;
    EXPECT_EQ(pic->className, "ItemArt" + std::to_string(it.id));
  }
  // Eleven examine states plus the closed state 1 make up the panel's twelve, so a new examinable
  // item needs a new panel state and a change to this set.
  EXPECT_EQ(states, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_FALSE(childLiving(*panel, "item", 1));
  // The Close button must exist while the panel is closed: its handler is attached then.
  EXPECT_TRUE(childLiving(*panel, "btn", 1));
}

TEST_F(InventoryContent, CombinationsLiveInTheirItemsStateAndEndOnTheirProduct) {
  const ClassDef* panel = library.find("sdfdsfds_276");
  ASSERT_TRUE(panel);
  // combinations() returns the start of the table and writes its length here.
  std::size_t n = 0;
  const Combination* all = combinations(n);
  ASSERT_EQ(n, 6u);
  for (std::size_t i = 0; i < n; ++i) {
    const Combination& c = all[i];
    SCOPED_TRACE(c.className);
    const ClassDef* def = library.find(c.className);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->stateCount, c.lastState);
    // There are two kinds of combination. One with an unlock state must reach it before its last
    // state, which is labelled "a3", and needs a positive step time. One without has to show its
    // star in states 1 and 2 and its lock in state 1.
    if (c.unlockState) {
      EXPECT_EQ(def->stateOf("a3"), c.lastState);
      EXPECT_LT(c.unlockState, c.lastState);
      EXPECT_GT(c.stepMs, 0);
    } else {
      EXPECT_TRUE(childLiving(*def, "star", 1) && childLiving(*def, "star", 2));
      EXPECT_TRUE(childLiving(*def, "lock", 1));
    }
    EXPECT_TRUE(childLiving(*def, "w1", 1));
    // Follows the reward to its picture: the pickup child alive in the last state, then that
    // child's class, then the first child of that class. The order of children matters, because
    // only the first is compared with the product's picture.
    const ChildDef* pick = childLiving(*def, c.pickup, c.lastState);
    ASSERT_TRUE(pick);
    const ClassDef* pickDef = library.find(pick->className);
    ASSERT_TRUE(pickDef);
    ASSERT_FALSE(pickDef->children.empty());
    EXPECT_EQ(pickDef->children.front().className, "ItemArt" + std::to_string(c.product));
    const Item* examined = item(c.examined);
    ASSERT_TRUE(examined && examined->examineState);
    // The combination must sit in the same panel state that examining its item opens, under the
    // name "combo".
    const ChildDef* host = childLiving(*panel, "combo", examined->examineState);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->className, c.className);
  }
}

// A player who hoards holds 25 items at once; every slot must show on one of the five pages.
TEST_F(InventoryContent, SlotMarkersHoldAHoardOnFivePages) {
  const ClassDef* content = library.find("InventoryContent");
  const ClassDef* frame = library.find("InventoryBarFrame");
  ASSERT_TRUE(content && frame);
  // The window between the frame's two covers.
  double top = 0, bottom = 480;
  // A rectangle starting at or above 0 is taken as the upper cover and its lower edge becomes the
  // top of the window; for the others the smallest y becomes the bottom. A cover at y -10 and 40
  // high would give a top of 30.
  for (const Art& a : frame->art) {
    if (a.kind != ShapeKind::Rect) continue;
    if (a.y <= 0)
      top = a.y + a.h;
    else
      bottom = std::min(bottom, a.y);
  }
  const double half = 26;  // an icon reaches this far from its slot's centre
  std::vector<const ChildDef*> slots;
  // Markers are counted from nn0 up to the first missing number, so one that follows a gap is not
  // counted.
  for (int k = 0;; ++k) {
    const ChildDef* m = nullptr;
    for (const auto& c : content->children)
      if (c.name == "nn" + std::to_string(k)) m = &c;
    if (!m) break;
    slots.push_back(m);
  }
  ASSERT_GE(slots.size(), 25u);
  EXPECT_EQ(slots[0]->placement.x, 40);  // where the flying icon lands
  EXPECT_EQ(slots[0]->placement.y, 90);
  for (std::size_t k = 0; k < slots.size(); ++k) {
    double y = slots[k]->placement.y;
    bool shown = false;
    for (int page = 0; page < 5; ++page) {
      // Turning to a page moves the content up by one page step. The whole icon must fit the
      // window on at least one page: on page 0 the first slot, at y 90, covers 64 to 116.
      double onScreen = y - page * kPageStep;
      shown = shown || (onScreen - half >= top && onScreen + half <= bottom);
    }
    EXPECT_TRUE(shown) << "nn" << k << " at y " << y << " shows on no page";
    if (k > 0) {
      EXPECT_GT(y, slots[k - 1]->placement.y) << "nn" << k << " out of order";
    }
  }
}

TEST(ItemTable, CountsTheDesignAgrees) {
  int examinable = 0, handedOut = 0;
  for (std::size_t i = 0; i < items().size(); ++i) {
    const Item& it = items()[i];
    // Ids run from 1 without gaps in table order, so the entry at index 0 has id 1.
    EXPECT_EQ(it.id, static_cast<int>(i) + 1);
    examinable += it.examineState != 0;
    handedOut += it.handedOut;
    // A caption is present exactly when the item is handed out; adding one without the other
    // fails.
    EXPECT_EQ(it.handedOut, !it.caption.empty()) << "item " << it.id;
  }
  EXPECT_EQ(examinable, 11);
  EXPECT_EQ(handedOut, 59);
  for (int never : {7, 27, 51, 59}) EXPECT_FALSE(item(never)->handedOut);
  EXPECT_EQ(item(kToken)->counter, "IconCount");
  EXPECT_EQ(item(0), nullptr);
  EXPECT_EQ(item(64), nullptr);
  EXPECT_EQ(itemExaminedIn(8)->id, 17);
  EXPECT_EQ(itemExaminedIn(1), nullptr);
}

// The plan's agreement test compares examine states; the counted item is ours to check.
TEST(ItemTable, CountsTheSameItemAsTheHousePlan) {
  plan::Plan house = plan::loadPlan(MORROWGATE_CONTENT_DIR "/plan");
  for (const Item& it : items()) {
    const plan::Item* p = house.item(it.id);
    ASSERT_TRUE(p) << "item " << it.id;
    // Checks both directions: an item with several units must use the icon counter, and one with a
    // single unit must not.
    EXPECT_EQ(p->units > 1, it.counter == "IconCount") << "item " << it.id;
  }
}

// The debug lines other tools read: one per icon laid out, the count, the panel's close.
class InventoryLog : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
    console::SessionOptions options;
    options.logOut = [this](const std::string& l) { lines.push_back(l); };
    session = std::make_unique<console::Session>(options, library);
    session->start();
    cons = std::make_unique<console::Console>(*session);
    // Waits out the opening and presses play and next, so each test begins inside the game. The
    // lines this logs stay unread until the first call of fresh().
    run("wait 8300\npress Ads.play_btn\nrelease\npress Ads.next_btn\nrelease\n");
  }
  void run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    ASSERT_EQ(cons->run(in, out, err), console::Outcome::Ok) << err.str();
  }
  // The lines logged since the last call.
  std::vector<std::string> fresh() {
    std::vector<std::string> out(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end());
    seen = lines.size();
    return out;
  }
  // Keeps the lines that begin with the prefix, in their logged order; a match further inside a
  // line does not count.
  std::vector<std::string> only(const std::vector<std::string>& from, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : from)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  Library library;
  std::unique_ptr<console::Session> session;
  std::unique_ptr<console::Console> cons;
  std::vector<std::string> lines;
  std::size_t seen = 0;
};

TEST_F(InventoryLog, LayoutWritesOneLinePerIconInSlotOrder) {
  // Items 6 and 13 are laid out here and their lines dropped by fresh(), so the check below sees
  // only the layout caused by item 21. The newest item comes first: 21, 13, 6.
  run("call Ads.subtakeInv 6\nwait 1600\ncall Ads.subtakeInv 13\nwait 1600\n");
  fresh();
  run("call Ads.subtakeInv 21\nwait 1600\n");
  using V = std::vector<std::string>;
  EXPECT_EQ(only(fresh(), "pannals"),
            (V{"pannals............21", "pannals............13", "pannals............6"}));
  // Using the selected item names its icon, then lays out what is left.
  run("press Ads.pannals.content.md13\nrelease\ncall Ads.coomonremo\n");
  // Kept in a variable because fresh() moves its mark on; a second call would find these lines
  // gone.
  auto used = fresh();
  EXPECT_EQ(only(used, "md"), V{"md13"});
  EXPECT_EQ(only(used, "pannals"), (V{"pannals............21", "pannals............6"}));
  run("call Ads.stonefun\n");
  EXPECT_EQ(only(fresh(), "pannals"), (V{"pannals............21", "pannals............6"}));
}

TEST_F(InventoryLog, TokenCountAndPanelCloseLines) {
  fresh();
  run("call Ads.takeToken\nwait 1600\n");
  EXPECT_EQ(only(fresh(), "ITEM"), std::vector<std::string>{"ITEM1"});
  run("call Ads.takeToken\nwait 1300\ncall Ads.useToken\n");
  // Using a token refreshes the count without a line of its own.
  EXPECT_EQ(only(fresh(), "ITEM"), std::vector<std::string>{"ITEM2"});
  run("call Ads.subtakeInv 1\nwait 1600\npress Ads.pannals.content.md1\nrelease\n");
  // Drops what opening the panel logged, so only the effect of its Close button is compared.
  fresh();
  run("press Ads.panel.btn\nrelease\n");
  EXPECT_EQ(only(fresh(), "MyVar.pframe="), std::vector<std::string>{"MyVar.pframe=main"});
  // The panel close control closes without a line.
  run("press Ads.pannals.content.md1\nrelease\ncall Ads.panMdFun\n");
  EXPECT_TRUE(only(fresh(), "MyVar.pframe=").empty());
}

}  // namespace
}  // namespace mg::game::inventory
