// The house plan: it loads, it tells one story about every item, every puzzle can be worked and
// has its clues, and the finishing check walks a new game to the end screen. Broken plans must
// fail naming what they hide.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "game/plan/plan.h"
#include "game/plan/progression.h"

namespace mg::plan {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The plan is loaded on the first call and kept for the rest of the process, so the tests share
// one Plan. A test that wants to spoil something must take a copy first.
const Plan& housePlan() {
  static const Plan plan = loadPlan(MORROWGATE_PLAN_DIR);
  return plan;
}

std::string allFaults(const Walkthrough& w) {
  std::string out;
  for (const std::string& f : w.faults) out += "\n  " + f;
  return out;
}

// Returns the first Solve action, or null when the element has none. The pointer leads into
// e.actions, so it must not outlive the element.
const Action* solveOf(const Element& e) {
  for (const Action& a : e.actions)
    if (a.kind == Action::Kind::Solve) return &a;
  return nullptr;
}

TEST(HousePlan, HoldsTheWholeCatalogue) {
  const Plan& plan = housePlan();
  int handedOut = 0;
  for (const Item& item : plan.items) handedOut += item.handedOut();
  EXPECT_EQ(handedOut, 59);
  // These four ids must remain entries of the plan, since the looked-up item is dereferenced here,
  // but they must not be handed out.
  for (int never : {7, 27, 51, 59}) EXPECT_FALSE(plan.item(never)->handedOut()) << never;

  int targets = 0, tapOnly = 0, views = 0;
  for (const Element& e : plan.elements) {
    if (e.family == "view") ++views;
    // Views are counted before this line because a view is not a target and would be skipped here.
    if (e.family != "target") continue;
    ++targets;
    bool usesItem = false;
    for (const Action& a : e.actions) usesItem |= a.kind == Action::Kind::Use;
    // A target with no Use action adds one. With 31 targets and 6 of them tap-only, 25 take an
    // item.
    tapOnly += !usesItem;
  }
  EXPECT_EQ(targets, 31);
  EXPECT_EQ(tapOnly, 6);
  EXPECT_EQ(views, 10);
  EXPECT_EQ(plan.sets.size(), 6u);

  // One element per class; only the examine panel appears once per examine state.
  std::map<std::string, std::set<int>> classes;
  // The check is on class and panelState together: a class met again passes with a new state and
  // fails when insert finds the same state already there.
  for (const Element& e : plan.elements)
    EXPECT_TRUE(classes[e.className].insert(e.panelState).second) << e.className << " placed twice";
}

TEST(HousePlan, EveryOuterSetHasARoomOfItsOwn) {
  // All four outer sets share TopCount: two in one room view would open each other's close-ups.
  std::set<std::string> rooms;
  for (const HotspotSet& s : housePlan().sets)
    if (!s.inner()) {
      EXPECT_TRUE(rooms.insert(s.at.room).second) << s.name << " shares room " << s.at.room;
    }
}

TEST(HousePlan, PuzzlesCanBeWorkedTheWayTheHouseSays) {
  const Plan& plan = housePlan();
  for (const Element& e : plan.elements)
    if (const Action* solve = solveOf(e)) {
      // The Solve action's control names the mechanism to test. An empty answer means it can be
      // worked; otherwise the text gives the reason, which the failure then prints.
      EXPECT_EQ(unsolvable(e, solve->control), "") << e.id;
    }
  // Figures a player can count for himself.
  EXPECT_EQ(solution(*plan.element("dial-lock"), "dials"),
            "turn every dial upright: a2 13 times, a3 15 times, a4 11 times");
  // These strings are compared whole, so a change to the wording of solution() fails here just as
  // a changed puzzle does.
  EXPECT_EQ(solution(*plan.element("swap-box"), "swap"), "swap m1 with m2, m3 with m4, m2 with m3");
  // States count from 1: fifteen taps from state 1, one state a tap, lead to state 16, the face
  // showing 15.
  EXPECT_EQ(solution(*plan.element("reach-counter"), "wheels"),
            "tap the wheel until it shows 15 (state 16, 15 taps)");
  EXPECT_EQ(solution(*plan.element("skull-panel"), "buttons"), "tap c4, b5, e0, f6, a4, b3");
  EXPECT_EQ(solution(*plan.element("ending-panel"), "buttons"), "tap f0, c5, c7, c7");
}

TEST(HousePlan, MechanismFaultsAreCaught) {
  struct Case {
    const char* what;
    std::function<void(Element&)> spoil;
    const char* mechanism;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"a solution beyond the wheel's faces", [](Element& e) { e.wheels->solution[0] = 11; },
       "wheels", "wheel d1 would have to show state 11 of 10"},
      {"buttons named d1..d4",
       [](Element& e) {
         // The panel's answer is c4, b5, e0, f6, a4, b3. None of those presses is among the new
         // names, so the answer can no longer be tapped in.
         e.buttons->names = {"d1", "d2", "d3", "d4"};
       },
       "buttons", "cannot be entered with buttons d1, d2, d3, d4"},
      {"a dial step that never comes round to upright", [](Element& e) { e.dials->step = 40; },
       "dials", "dial a2 never comes upright"},
      {"a ring with no way between its pieces",
       [](Element& e) {
         // Now m1 and m2 touch each other, and so do m3 and m4, but no swap crosses between the
         // pairs. The real solution needs m2 swapped with m3.
         e.swap->neighbours = {{2}, {1}, {4}, {3}};
       },
       "swap", "cannot be reached by swapping neighbours"},
  };
  // The element that carries each mechanism. A new case with a mechanism not listed here makes
  // at() throw.
  const std::map<std::string, std::string> host = {{"wheels", "colour-lock"},
                                                   {"buttons", "skull-panel"},
                                                   {"dials", "dial-lock"},
                                                   {"swap", "swap-box"}};
  for (const Case& c : cases) {
    // Each case spoils an Element of its own, because the plan behind housePlan() serves the other
    // tests too.
    Element e = *housePlan().element(host.at(c.mechanism));
    c.spoil(e);
    EXPECT_NE(unsolvable(e, c.mechanism).find(c.says), std::string::npos)
        << c.what << ": " << unsolvable(e, c.mechanism);
  }
}

TEST(HousePlan, EveryLockAndPanelHasItsCluesWhereItsGatesAre) {
  const Plan& plan = housePlan();
  for (const Element& p : plan.elements) {
    const Action* solve = solveOf(p);
    // Puzzles solved by dials or by swapping are passed over; what follows counts positions in a
    // wheel or button solution.
    if (!solve || !(p.wheels || p.buttons)) continue;
    // A wheel lock has one position per wheel. A button answer packs each press into two
    // characters, so the six presses of skull-panel make twelve characters and a length of 6.
    const size_t length = p.wheels ? p.wheels->solution.size() : p.buttons->answer.size() / 2;
    // Positions count from 1. Being a set, it counts a position once even when several clues show
    // it.
    std::set<int> shown;
    for (const Element& c : plan.elements)
      for (const Clue& clue : c.clues) {
        if (clue.forElement != p.id) continue;
        // A clue that lists no positions stands for the whole solution, so it adds 1 to length;
        // the insert after the loop then adds nothing.
        if (clue.positions.empty())
          for (size_t k = 1; k <= length; ++k) shown.insert(static_cast<int>(k));
        shown.insert(clue.positions.begin(), clue.positions.end());
        // A gated puzzle's clue is what sets one of its gates: seeing it is what opens the lock.
        if (solve->after.empty() || c.id == p.id) continue;
        // One shared flag is enough: if the puzzle waits for several flags, the clue's element
        // need set just one of them.
        bool setsAGate = false;
        for (const Action& a : c.actions)
          for (const std::string& f : a.sets)
            setsAGate |= std::count(solve->after.begin(), solve->after.end(), f) > 0;
        EXPECT_TRUE(setsAGate) << c.id << " shows a clue to " << p.id
                               << " but sets none of its gates";
      }
    // For a length of 6, clues to 1, 2, 3 and to 3, 4, 5, 6 give six distinct positions and pass;
    // without the 6 there are five, and the test fails.
    EXPECT_EQ(shown.size(), length) << p.id << ": some of its solution is shown nowhere";
  }
}

TEST(FinishingCheck, ANewGameReachesTheEndScreenWithEverything) {
  const Plan& plan = housePlan();
  const Walkthrough w = walk(plan);
  // This stops the test at the first sign of an unfinishable house, because the checks below read
  // the last visit and its last step.
  ASSERT_TRUE(w.faults.empty()) << "the house cannot be finished:" << allFaults(w);
  EXPECT_EQ(w.taken.size(), 59u);
  EXPECT_TRUE(w.ended);
  for (const Element& e : plan.elements)
    for (const Action& a : e.actions)
      if (!a.optional) {
        for (const std::string& f : a.sets)
          EXPECT_TRUE(w.flags.count(f)) << e.id << " never sets " << f;
      }
  // The final control is the last thing done: the end screen follows it at once.
  const Step& last = w.visits.back().steps.back();
  EXPECT_EQ(last.element, "ending-panel");
  // The whole list is compared, so the last action must set the end flag and nothing else.
  EXPECT_EQ(last.action->sets, std::vector<std::string>{kEndFlag});
}

// A broken plan: the house plan with a few things moved or renamed, and what its failure must name.
struct Broken {
  std::string name, why;
  // Element id to the new place, written as text that Place::parse accepts.
  std::map<std::string, std::string> moves;
  // Element id to the full list of button names that replaces the old one.
  std::map<std::string, std::vector<std::string>> buttons;
  // Words that must all appear in the first fault of the walk.
  std::vector<std::string> expect;
};

std::vector<Broken> brokenPlans() {
  std::vector<Broken> out;
  // Each entry of the folder is read as JSON, so a stray file of another kind makes the parse
  // throw.
  for (const auto& entry : fs::directory_iterator(PLAN_FIXTURES_DIR)) {
    std::ifstream in(entry.path());
    const json j = json::parse(in);
    // "why" and "expect" are required, since at() throws without them. "move" and "buttons" may be
    // left out and then change nothing.
    Broken b{entry.path().stem().string(), j.at("why"), {}, {}, j.at("expect")};
    if (j.contains("move")) b.moves = j["move"].get<std::map<std::string, std::string>>();
    if (j.contains("buttons"))
      b.buttons = j["buttons"].get<std::map<std::string, std::vector<std::string>>>();
    out.push_back(b);
  }
  // A directory is listed in no fixed order; sorting by name keeps the order of cases the same
  // from run to run.
  std::sort(out.begin(), out.end(),
            [](const Broken& a, const Broken& b) { return a.name < b.name; });
  return out;
}

TEST(FinishingCheck, BrokenPlansFailNamingWhatTheyHide) {
  const std::vector<Broken> cases = brokenPlans();
  // Without this, an empty fixtures folder would run no case and still pass.
  ASSERT_GE(cases.size(), 1u);
  for (const Broken& b : cases) {
    SCOPED_TRACE(b.name + ": " + b.why);
    Plan plan = housePlan();
    for (const auto& [id, where] : b.moves) {
      auto* e = const_cast<Element*>(plan.element(id));
      ASSERT_TRUE(e) << id;
      ASSERT_TRUE(Place::parse(where)) << where;
      e->at = *Place::parse(where);
    }
    for (const auto& [id, names] : b.buttons)
      const_cast<Element*>(plan.element(id))->buttons->names = names;
    // The altered plan must still satisfy the validator, so that the failure expected below comes
    // from walking the house and not from a malformed plan.
    ASSERT_NO_THROW(validatePlan(plan));
    const Walkthrough w = walk(plan);
    ASSERT_FALSE(w.faults.empty());
    // Just the first fault has to name the expected words; the full list is printed to help when
    // it does not.
    for (const std::string& word : b.expect)
      EXPECT_NE(w.faults.front().find(word), std::string::npos)
          << "the first fault does not name " << word << ":" << allFaults(w);
  }
}

// The loader names the file and the entry of what it refuses.
TEST(PlanLoader, RefusesBrokenFilesNamingFileAndEntry) {
  struct Case {
    const char* file;
    std::function<void(json&)> spoil;
    const char* says;
  };
  // The return type is spelled out as a reference so that a case changes the document in place and
  // not a copy. Sets are found by name, other entries by id, and a missing entry throws so that no
  // case quietly spoils nothing.
  auto entry = [](json& list, const std::string& id) -> json& {
    for (json& e : list)
      if (e.value("id", "") == id || e.value("name", "") == id) return e;
    throw std::runtime_error("no entry " + id);
  };
  // The edits index from 0 while the messages count from 1: actions[1] is reported as "action 2".
  const std::vector<Case> cases = {
      {"targets.json",
       [&](json& j) { entry(j["targets"], "spoon-target")["actions"][1]["take"] = 77; },
       "targets.json: 'spoon-target': action 2: unknown item 77"},
      {"pickups.json", [&](json& j) { entry(j["pickups"], "leaf-spot")["at"] = "token m14"; },
       "pickups.json: 'leaf-spot': set token has no hotspot m14"},
      {"pickups.json", [&](json& j) { entry(j["pickups"], "leaf-spot")["at"] = "the attic"; },
       "pickups.json: 'leaf-spot': \"the attic\" is not a place"},
      {"hotspots.json",
       [&](json& j) { entry(j["sets"], "token")["hotspots"][0]["disarm"] = {"wheel1_takn"}; },
       "hotspots.json: set 'token': m1: flag wheel1_takn is never set"},
      {"puzzles.json",
       [&](json& j) {
         // The value moves unchanged to the misspelt key, so the key's name is the one thing
         // wrong.
         json& a = entry(j["puzzles"], "symbol-lock")["actions"][1];
         a["aftr"] = a["after"];
         a.erase("after");
       },
       "puzzles.json: 'symbol-lock': action 2: unknown key \"aftr\""},
      {"items.json", [&](json& j) { j["items"][24]["from"] = "pot-target"; },
       "items.json: item 25: pot-target has no pick-up setting spoon_taken"},
      {"items.json", [&](json& j) { j["items"][24]["usedAt"][0]["flag"] = "spoon1_hit"; },
       "items.json: item 25: used at spoon-target (spoon1_hit), but no such use is there"},
      {"puzzles.json",
       [&](json& j) { entry(j["puzzles"], "pin-crank")["at"] = "inside pin-crank"; },
       "puzzles.json: 'pin-crank': stands inside itself"},
  };
  for (const Case& c : cases) {
    // Its own folder: tests of several builds may run at once on one machine.
    const fs::path dir =
        fs::path(testing::TempDir()) / ("broken-plan-" + std::to_string(::getpid()));
    // fs::copy fails on files that already exist, so leftovers of an interrupted run with the same
    // process id must go first.
    fs::remove_all(dir);
    fs::copy(MORROWGATE_PLAN_DIR, dir);
    json j;
    {
      // The inner block closes the input file before the same path is opened for writing.
      std::ifstream in(dir / c.file);
      j = json::parse(in);
    }
    c.spoil(j);
    // The temporary stream is flushed and closed at the end of this statement, so loadPlan reads
    // the complete file.
    std::ofstream(dir / c.file) << j.dump(2);
    try {
      loadPlan(dir);
      // Reached when loadPlan throws nothing, which means the spoiled file was accepted.
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const PlanError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace mg::plan
