// The plan and the game's own tables must agree: a flag the plan tests that the store lacks, or
// an examine state the bar opens that the plan places nothing in, is a house nobody can finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/inventory/items.h"
#include "game/plan/plan.h"
#include "game/state/myvar.h"
#include "runtime/content.h"

namespace mg::plan {
namespace {

const Plan& housePlan() {
  static const Plan plan = loadPlan(MORROWGATE_PLAN_DIR);
  return plan;
}

TEST(PlanAgreement, EveryFlagThePlanNamesIsAFlagOfTheStore) {
  std::set<std::string> store;
  for (const auto& f : game::myVarTable())
    if (f.kind == game::MyVarField::Flag) store.insert(f.name);
  std::set<std::string> named;
  auto add = [&](const std::vector<std::string>& v) { named.insert(v.begin(), v.end()); };
  auto addActions = [&](const std::vector<Action>& actions) {
    for (const Action& a : actions) {
      add(a.sets);
      add(a.after);
      add(a.shownAfter);
    }
  };
  const Plan& plan = housePlan();
  for (const HotspotSet& s : plan.sets) {
    addActions(s.actions);
    for (const Hotspot& h : s.hotspots) {
      add(h.disarm);
      add(h.arm);
    }
  }
  for (const Element& e : plan.elements) {
    addActions(e.actions);
    add(e.reads);
  }
  for (const Item& i : plan.items) add(i.taken);
  for (const std::string& f : named) EXPECT_TRUE(store.count(f)) << f << " is not a flag of MyVar";
}

TEST(PlanAgreement, TheBarExaminesWhatThePlanSaysItExamines) {
  for (const Item& planned : housePlan().items) {
    const game::inventory::Item* bar = game::inventory::item(planned.id);
    ASSERT_TRUE(bar) << planned.id;
    EXPECT_EQ(bar->handedOut, planned.handedOut()) << "item " << planned.id;
    EXPECT_EQ(bar->examineState, planned.examine) << "item " << planned.id;
  }
}

// The content library against the plan: every control the plan has a player press or tap is a
// child of its element's class (or of a class below it) and answers a finger. A lid drawn with
// no hit area looks tappable and does nothing: a player stuck with no way to tell why.
bool answersAFinger(const Library& lib, const ClassDef& c) {
  if (c.hit.kind != HitKind::None) return true;
  for (const ChildDef& ch : c.children)
    if (const ClassDef* below = lib.find(ch.className); below && answersAFinger(lib, *below))
      return true;
  return false;
}

// The classes of the children named `name` in `c` or below it (one name may serve several state
// ranges: a tied tube in one state, the tube to take in the next).
void childClasses(const Library& lib, const ClassDef& c, const std::string& name, int depth,
                  std::vector<const ClassDef*>& out) {
  for (const ChildDef& ch : c.children)
    if (const ClassDef* cc = lib.find(ch.className)) {
      if (ch.name == name) out.push_back(cc);
      if (depth > 0) childClasses(lib, *cc, name, depth - 1, out);
    }
}

TEST(PlanAgreement, EveryControlThePlanTapsIsInItsClassAndAnswersAFinger) {
  Library lib;
  const LoadResult loaded = loadLibrary(MORROWGATE_CONTENT_DIR "/library", lib);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  const Plan& plan = housePlan();
  std::vector<std::string> faults;
  auto check = [&](const std::string& who, const std::string& className,
                   const std::vector<Action>& actions) {
    const ClassDef* c = lib.find(className);
    if (!c) return faults.push_back(who + ": no class " + className);
    for (const Action& a : actions) {
      if (a.kind != Action::Kind::Take && a.kind != Action::Kind::Use &&
          a.kind != Action::Kind::Tap)
        continue;
      std::vector<const ClassDef*> found;
      childClasses(lib, *c, a.control, 3, found);
      if (found.empty())
        faults.push_back(who + ": no control " + a.control + " in " + className);
      else if (std::none_of(found.begin(), found.end(),
                            [&](const ClassDef* cc) { return answersAFinger(lib, *cc); }))
        faults.push_back(who + ": " + a.control + " (" + found[0]->name + ") has no hit area");
    }
  };
  for (const HotspotSet& s : plan.sets) check(s.name + " set", s.className, s.actions);
  for (const Element& e : plan.elements) check(e.id, e.className, e.actions);
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << all;
}

}  // namespace
}  // namespace mg::plan
