// The item-use targets played on the game itself: the right item opens them once and for good,
// anything else leaves them, the bar and the input alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game/inventory/inventory.h"
#include "game/plan/plan.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "game/targets/targets.h"
#include "runtime/content.h"
#include "runtime/stage.h"
#include "tools/console/session.h"

namespace mg {
namespace {

using game::targets::TargetDef;

// The plan is loaded on the first call and kept for the rest of the run, so later callers share
// one read-only copy and the reference stays valid.
const plan::Plan& housePlan() {
  static const plan::Plan plan = plan::loadPlan(MORROWGATE_CONTENT_DIR "/plan");
  return plan;
}

class TargetTest : public ::testing::Test {
 protected:
  // A library that fails to load ends SetUp here, and gtest then skips the test body, so no test
  // runs without a session.
  void SetUp() override {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
    newGame();
  }
  // A new session at the start of play.
  void newGame() {
    // The old session is destroyed before its successor is built; assigning the new one alone
    // would leave both alive during construction.
    session.reset();
    session = std::make_unique<console::Session>(console::SessionOptions{}, library);
    session->start();
    wait(8300);
    ads().playNow1();
    ads().nxtpage();
    wait(100);
  }
  game::shell::Ads& ads() { return *session->stage().root()->as<game::shell::Ads>(); }
  game::inventory::Inventory& bar() { return ads().inventory(); }
  game::MyVar& myVar() { return session->game().myVar(); }
  // Time passes by moving the session's own clock, so a wait of 8300 ms does not hold the test up
  // for that long.
  void wait(double ms) { session->clock().advanceMs(ms); }
  bool inputOn() { return session->stage().inputEnabled(); }

  // A target standing alone in the hall, as its close-up would show it; shown anew each call.
  Element* show(const std::string& className) {
    // At most one element named "target" stands in the hall. Each call builds a fresh one, so
    // whatever it shows of earlier play must come from the session and not from the element. The
    // hall takes ownership; callers get a borrowed pointer and must take the new one after each
    // call.
    Element* hall = session->stage().root()->find("hall.hotspots");
    if (Element* old = hall->child("target")) hall->removeChild(old);
    auto e = session->stage().create(className, "target");
    e->x = 440;
    e->y = 250;
    return hall->addChild(std::move(e));
  }
  void give(int item) {
    bar().subtakeInv(item);
    wait(1700);
  }
  // The item must already be in the bar, because its icon is dereferenced unchecked; call give
  // first.
  void select(int item) { bar().pannalscontentclicks(*bar().icon(item)); }
  // Exactly one copy counts as held: an item present twice gives false, just as a missing one
  // does.
  bool held(int item) { return std::ranges::count(ads().array, item) == 1; }
  // Press and release at the middle of what the child answers to, through hit testing.
  void tap(Element* target, const std::string& child) {
    // A missing child ends only this helper, not the test that called it.
    Element* c = target->child(child);
    ASSERT_NE(c, nullptr) << child;
    Rect r = c->hitBounds();
    // Nothing may stand over it: a tap that never arrives would prove nothing.
    EXPECT_EQ(session->stage().hitTest({r.x + r.w / 2, r.y + r.h / 2}), c) << child;
    press(c);
  }
  void press(Element* c) {
    // The point is worked out once, before the pointer goes down, so the release lands on the same
    // spot even if the press moves the element. Bounds of {10, 20, 30, 40} give (25, 40). Unlike
    // tap, this does not check what lies on top.
    Rect r = c->hitBounds();
    Point p{r.x + r.w / 2, r.y + r.h / 2};
    session->stage().pointerDown(p);
    session->stage().pointerUp(p);
  }

  // Declared before the session that is built from it, so it is destroyed after that session.
  Library library;
  std::unique_ptr<console::Session> session;
};

TEST_F(TargetTest, TheRightItemOpensATargetOnceTheWrongOneOrNoneDoesNothing) {
  struct Case {
    const char* className;
    int item;
    const char* flag;
    bool keeps;  // the item's other place of use is still to come
    int doneState;
    const char* pickup;
    int gives;
  };
  // The first row reads: item 25 used on Symbol229_524 sets spoon_hit and leaves the bar, the
  // target ends in state 2, and its child spoon1 then gives item 26.
  const Case cases[] = {
      {"Symbol229_524", 25, "spoon_hit", false, 2, "spoon1", 26},     // fade
      {"Symbol210_160", 21, "crowbar_hit", false, 2, "frag", 19},     // fade out
      {"Symbol2_254", 2, "hammer1_hit", true, 2, "key", 13},          // two-use, first
      {"Symbol276_645", 34, "knife2_hit", true, 2, "tupe", 42},       // two-use, first
      {"Symbol96copy_663", 46, "pot2_hit", false, 31, "gun2", 54},    // played
      {"Symbol68_556", 45, "weightrope_hit", false, 14, "pots", 46},  // played, with refusal
      {"Symbol30_260", 20, "bottle_hit", false, 13, "bottle", 18},    // second step, played
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    newGame();
    // The flag has to be in place before show creates the element, so that the target can start
    // from its later step.
    if (std::string(c.className) == "Symbol30_260") myVar().setFlag("frag_hit", true);
    give(c.item);
    // Item 58 is the wrong item for every row, so one spare serves the whole table.
    give(58);
    Element* t = show(c.className);
    int start = t->state();
    const std::string hit = start == 1 ? "w1" : "w3";

    tap(t, hit);  // nothing selected
    select(58);
    tap(t, hit);  // the wrong item
    // These checks cover both failed taps at once: neither may set the flag, lock the input or
    // change the state, and the wrong item stays selected.
    EXPECT_FALSE(myVar().flag(c.flag));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(t->state(), start);
    EXPECT_TRUE(bar().isSelected(58));
    EXPECT_TRUE(held(c.item));
    if (std::string(c.className) == "Symbol68_556") {
      // The rope sways and the shelf trembles instead, and both come to rest.
      EXPECT_TRUE(t->child("mm")->playing());
      EXPECT_TRUE(t->child("ss")->playing());
      wait(500);
      EXPECT_EQ(t->child("mm")->state(), 1);
      EXPECT_FALSE(t->child("mm")->playing());
    }

    select(c.item);
    tap(t, hit);
    EXPECT_TRUE(myVar().flag(c.flag));
    // No time has passed since the tap, so the flag, the input lock and the change to the bar must
    // all be immediate. Only the state and the pick-up are left until after the wait. The
    // selection is cleared even when the item is kept.
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(held(c.item), c.keeps);
    EXPECT_EQ(bar().selectedItem(), 0);
    wait(1000);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(t->state(), c.doneState);

    Element* pick = t->child(c.pickup);
    ASSERT_NE(pick, nullptr);
    EXPECT_TRUE(pick->visible);
    EXPECT_EQ(pick->alpha, 1);
    // Measured while the pick-up is still showing, so the second press can go to the same place
    // after it has been taken.
    Rect where = pick->hitBounds();
    press(pick);
    wait(1700);
    EXPECT_TRUE(held(c.gives));
    EXPECT_FALSE(pick->visible);
    pick->visible = true;  // even a pick-up shown again by mistake gives nothing twice
    session->stage().pointerDown({where.x + where.w / 2, where.y + where.h / 2});
    session->stage().pointerUp({where.x + where.w / 2, where.y + where.h / 2});
    wait(1700);
    // A second copy would make the count 2 and held false, so this also catches a pick-up that
    // gives twice.
    EXPECT_TRUE(held(c.gives));

    t = show(c.className);
    EXPECT_EQ(t->state(), c.doneState);
    EXPECT_FALSE(t->child(c.pickup)->visible);
  }
}

TEST_F(TargetTest, ATwoUseItemLeavesTheBarOnlyAtItsSecondPlaceInEitherOrder) {
  for (bool firstFirst : {true, false}) {
    SCOPED_TRACE(firstFirst ? "first hammer target first" : "second hammer target first");
    newGame();
    give(2);
    const char* order[] = {"Symbol2_254", "Symbol35_480"};
    if (!firstFirst) std::swap(order[0], order[1]);
    for (int k = 0; k < 2; ++k) {
      Element* t = show(order[k]);
      // Selected anew for each target, since a successful use clears the selection even when the
      // hammer stays in the bar.
      select(2);
      tap(t, "w1");
      wait(400);
      EXPECT_EQ(t->state(), 2);
      // The hammer is still held after the first target (k = 0) and gone after the second (k = 1),
      // whichever of the two came first.
      EXPECT_EQ(held(2), k == 0);
    }
    EXPECT_TRUE(myVar().flag("hammer1_hit"));
    EXPECT_TRUE(myVar().flag("hammer2_hit"));
  }
}

TEST_F(TargetTest, APairTakesItsItemsInEitherOrderAndShowsEachHalfOnReentry) {
  give(10);
  give(9);
  Element* t = show("Symbol15_183");
  select(10);
  tap(t, "w1");
  wait(400);
  EXPECT_EQ(t->state(), 1);
  EXPECT_EQ(t->child("leaf1")->alpha, 1);
  EXPECT_FALSE(myVar().flag("leaf_hit"));
  // Shown again between the two halves: the placed leaf must come back at alpha 1 and the other at
  // 0, although leaf_hit is not yet set.
  t = show("Symbol15_183");
  EXPECT_EQ(t->child("leaf1")->alpha, 1);
  EXPECT_EQ(t->child("leaf2")->alpha, 0);
  select(9);
  tap(t, "w1");
  wait(400);
  EXPECT_TRUE(myVar().flag("leaf_hit"));
  EXPECT_EQ(t->state(), 2);

  // A game continued half way through the knife-and-oil target's pair.
  for (const char* f : {"knife1_hit", "click8", "gan_hit"}) myVar().setFlag(f, true);
  // With gan_hit set and the pair unfinished, a fresh element must open in state 3 with only that
  // half visible.
  t = show("Symbol70_565");
  EXPECT_EQ(t->state(), 3);
  EXPECT_EQ(t->child("gan")->alpha, 1);
  EXPECT_EQ(t->child("tupe")->alpha, 0);
}

TEST_F(TargetTest, TheToolGoesInTwiceAndTheSpoonShowsTheDigitsThePlanGives) {
  give(47);
  give(26);
  Element* t = show("Symbol78_586");
  select(47);
  tap(t, "w1");
  EXPECT_FALSE(inputOn());
  EXPECT_TRUE(held(47));
  wait(1000);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(t->label(), "a3");
  // The first use left the tool in the bar but unselected, so a tap on w2 does nothing until 47 is
  // selected again.
  tap(t, "w2");  // nothing selected
  EXPECT_EQ(t->label(), "a3");
  select(47);
  tap(t, "w2");
  // Unlike the first insertion, the second takes effect at once: the input is never found locked,
  // the tool leaves the bar and the label moves from a3 to a4 with no wait.
  EXPECT_TRUE(inputOn());
  EXPECT_FALSE(held(47));
  EXPECT_EQ(t->label(), "a4");
  select(26);
  tap(t, "w3");
  EXPECT_EQ(t->label(), "a5");
  EXPECT_TRUE(myVar().flag("colorspoon_hit"));
  t = show("Symbol78_586");
  EXPECT_EQ(t->label(), "a5");
  EXPECT_EQ(t->child("clue1")->text, "7");
  EXPECT_EQ(t->child("clue2")->text, "8");
}

TEST_F(TargetTest, TapCoversAndTheTorchShowTheirCluesFromThePlan) {
  struct Case {
    const char* className;
    const char* flag;  // set by a tap, or the item's flag
    int item;
    std::vector<std::string> shows;
  };
  const Case cases[] = {
      {"Symbol133copy2_282", "click13", 0, {"9"}},
      {"Symbol134_286", "click14", 0, {"a4", "b3"}},
      {"Symbol101_640", "torch_hit", 53, {"f0", "c5", "c7", "c7"}},
  };
  // All rows share one session, which works because each has its own flag. Item 0 means a bare tap
  // is enough, so nothing is given or selected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    if (c.item) give(c.item);
    Element* t = show(c.className);
    if (c.item) select(c.item);
    tap(t, "w1");
    EXPECT_TRUE(myVar().flag(c.flag));
    EXPECT_FALSE(inputOn());
    wait(400);
    EXPECT_EQ(t->state(), 2);
    // Clue children are numbered from 1: for {"a4", "b3"}, clue1 must read a4 and clue2 b3.
    for (std::size_t k = 0; k < c.shows.size(); ++k)
      EXPECT_EQ(t->child("clue" + std::to_string(k + 1))->text, c.shows[k]);
  }
}

TEST_F(TargetTest, TheKeysTargetsLampAndThePassageFollowTheFlags) {
  myVar().setFlag("keys_hit", true);
  Element* t = show("Symbol116_698");
  EXPECT_EQ(t->state(), 2);
  tap(t, "cc");
  EXPECT_TRUE(myVar().flag("reach5"));
  EXPECT_EQ(t->state(), 3);
  EXPECT_EQ(t->child("ss")->label(), "");
  // The label of ss depends on reach1 when the target is shown: empty without it, "end" with it.
  myVar().setFlag("reach1", true);
  t = show("Symbol116_698");
  EXPECT_EQ(t->child("ss")->label(), "end");

  for (const char* f : {"key_hit", "axe_hit"}) myVar().setFlag(f, true);
  // Starts away from zero so that the reset checked after the tap can be seen.
  myVar().setNum("TopCount", 4);
  t = show("Symbol18_164");
  EXPECT_EQ(t->state(), 3);
  tap(t, "cc");
  EXPECT_EQ(ads().self().label(), "f1");
  EXPECT_EQ(myVar().num("TopCount"), 0);
}

// Every item, flag, hit area and pick-up of a target is the house plan's.
TEST(TargetTable, AgreesWithTheHousePlan) {
  const plan::Plan& house = housePlan();
  std::size_t sceneTargets = 0;
  for (const plan::Element& e : house.elements)
    if (e.family == "target" && e.at.kind != plan::Place::Kind::Examine) ++sceneTargets;
  // The loop below looks up only what the table has; comparing the sizes catches a planned target
  // that the table lacks.
  EXPECT_EQ(game::targets::targetTable().size(), sceneTargets);
  for (const TargetDef& def : game::targets::targetTable()) {
    SCOPED_TRACE(def.className);
    const plan::Element* planned = nullptr;
    for (const plan::Element& e : house.elements)
      if (e.className == def.className) planned = &e;
    ASSERT_NE(planned, nullptr);
    std::size_t rows = def.pickups.size();
    // A step without uses counts as one row, a pair as two. One pick-up, one tap step and one pair
    // make 1 + 1 + 2 = 4, to match a Take, a Tap and two item uses in the plan.
    for (const auto& s : def.steps) rows += s.uses.empty() ? 1 : s.uses.size();
    std::size_t planRows = 0;
    for (const plan::Action& a : planned->actions) {
      // Decides whether a table step stands for the current action. A Tap needs a step without
      // uses, an Auto needs a two-item step whose own flag it sets, and other kinds need a use
      // with the same item and flag. Only a Tap may have empty sets, as the rest read the first
      // entry.
      auto matches = [&](const game::targets::Step& s) {
        if (a.kind == plan::Action::Kind::Tap)
          return s.uses.empty() && s.hit == a.control &&
                 (a.sets.empty() ? s.flag.empty() : s.flag == a.sets.front());
        if (a.kind == plan::Action::Kind::Auto)
          return s.uses.size() == 2 && s.flag == a.sets.front();
        return std::ranges::any_of(s.uses, [&](const auto& u) {
          return s.hit == a.control && u.item == a.item && u.flag == a.sets.front();
        });
      };
      if (a.kind == plan::Action::Kind::Take) {
        ++planRows;
        EXPECT_TRUE(std::ranges::any_of(def.pickups,
                                        [&](const auto& p) {
                                          return p.child == a.control && p.item == a.item &&
                                                 p.flag == a.sets.front();
                                        }))
            << "take " << a.control;
      } else if (a.kind != plan::Action::Kind::Auto) {
        ++planRows;
        EXPECT_TRUE(std::ranges::any_of(def.steps, matches)) << "step " << a.control;
      } else {
        // An Auto action is the completion of a pair whose two uses are already counted, so it
        // must match a step but adds no row.
        EXPECT_TRUE(std::ranges::any_of(def.steps, matches)) << "pair " << a.sets.front();
      }
    }
    // The searches above run from plan to table only; equal totals catch a table row that no
    // planned action accounts for.
    EXPECT_EQ(rows, planRows);
  }
}

}  // namespace
}  // namespace mg
