// The plan and the game's own tables must agree: a flag the plan tests that the store lacks, or
// an examine state the bar opens that the plan places nothing in, is a house nobody can finish.
#include <gtest/gtest.h>

#include <set>

#include "game/inventory/items.h"
#include "game/plan/plan.h"
#include "game/state/myvar.h"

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

}  // namespace
}  // namespace mg::plan
