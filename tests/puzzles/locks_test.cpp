// The number-code locks and the sequence entry, played in their own close-ups by taps.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "game/plan/plan.h"
#include "game/puzzles/locks.h"
#include "game/puzzles/sequences.h"
#include "game/shell/ads.h"
#include "runtime/content.h"
#include "tools/console/console.h"
#include "tools/console/session.h"

namespace mg {
namespace {

using game::puzzles::LockKind;

// Starts a scripted game session on the shipped content and plays the number-code locks through
// console commands, then checks the sequence entry on its own without a session. The fixture loads
// the library and the house plan, starts a session and gets past the title, so each test begins in
// play. Expected gates, solutions and rewards come from the plan, while the lock kind and opening
// delay come from the game's own lock table, so the lock test holds the two against each other.
// Console commands and `MyVar` flags carry state between steps, and views pick up changed flags
// when they are rebuilt.
class LockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
    house = plan::loadPlan(MORROWGATE_CONTENT_DIR "/plan");
    session = std::make_unique<console::Session>(console::SessionOptions{}, library);
    session->start();
    console = std::make_unique<console::Console>(*session);
    run("wait 8300");
    run("press Ads.play_btn");
    run("release");
    run("press Ads.next_btn");
    run("release");
  }
  // Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failed
  // command the test goes on with whatever was printed.
  std::string run(const std::string& line) {
    std::ostringstream out;
    std::string error;
    console::Outcome o = console->line(line, out, error);
    EXPECT_EQ(o, console::Outcome::Ok) << line << ": " << error << out.str();
    return out.str();
  }
  // Keeps what follows the first '=' and drops the final character, the line end: "a=12\n" has
  // length 5 with '=' at 1, so two characters, "12", remain.
  std::string get(const std::string& path) {
    std::string s = run("get " + path);
    auto eq = s.find('=');
    return eq == std::string::npos ? s : s.substr(eq + 1, s.size() - eq - 2);
  }
  void flag(const std::string& name, bool on) {
    run("set MyVar." + name + (on ? " true" : " false"));
  }
  // Into the room of `at` ("crowbar m12") with that close-up open.
  void openCloseUp(const plan::Place& at) {
    // The ASSERT below leaves only this helper, so the caller carries on after a failure.
    const plan::HotspotSet* set = house.set(at.set);
    ASSERT_NE(set, nullptr);
    // Out of the room first: its view is built anew on the way back in.
    ads().gotoLabel(set->at.room == "main" ? "f1" : "main");
    run("wait 100");
    // Must be set before the room is entered again, since the rebuilt view reads it to choose the
    // close-up.
    run("set MyVar.TopCount " + std::to_string(at.hotspot));
    ads().gotoLabel(set->at.room);
    run("wait 100");
  }
  game::shell::Ads& ads() { return *session->stage().root()->as<game::shell::Ads>(); }

  Library library;
  plan::Plan house;
  // Declared after the library it is built from and before the console that refers to it; members
  // are destroyed in reverse, so the console goes first.
  std::unique_ptr<console::Session> session;
  std::unique_ptr<console::Console> console;
};

// One session serves every row, so flags left by one lock are still set when the next is played.
TEST_F(LockTest, EveryLockOpensOnlyOnItsSolutionWithItsGatesAndHandsOutItsRewardsOnce) {
  for (const game::puzzles::LockRow& row : game::puzzles::lockRows()) {
    SCOPED_TRACE(row.className);
    const plan::Element* def = nullptr;
    for (const plan::Element& e : house.elements)
      if (e.className == row.className) def = &e;
    ASSERT_TRUE(def && def->wheels);
    const plan::Wheels& w = *def->wheels;
    std::vector<std::string> gates;
    std::string done;
    std::vector<const plan::Action*> rewards;
    for (const plan::Action& a : def->actions) {
      if (a.kind == plan::Action::Kind::Solve) {
        gates = a.after;
        done = a.sets.front();
      }
      // A Take without prerequisites is not counted as a reward of solving.
      if (a.kind == plan::Action::Kind::Take && !a.after.empty()) rewards.push_back(&a);
    }
    // Start from an unsolved lock whatever earlier rows have set.
    for (const std::string& g : gates) flag(g, false);
    flag(done, false);
    if (row.kind == LockKind::Counter) flag("numberdone", false);
    const std::string lock = "@" + std::string(row.className);
    const int zoomed = row.kind == LockKind::Rotation ? 4 : 2;
    const int open = row.kind == LockKind::Rotation ? 5 : row.kind == LockKind::Counter ? 3 : 4;
    // Brings the lock to its zoomed state. The rotation lock first needs item 3 placed in its
    // recess, which locks input while the star fades in; the others zoom on one tap.
    auto enter = [&] {
      openCloseUp(def->at);
      if (row.kind == LockKind::Rotation) {
        run("tap " + lock + ".w1");  // nothing selected: the empty recess stays empty
        ASSERT_EQ(get(lock + ".state"), "1");
        run("call Ads.subtakeInv 3");
        run("wait 1700");
        run("press Ads.pannals.content.md3");
        run("release");
        run("tap " + lock + ".w1");
        EXPECT_EQ(get("MyVar.plus_hit"), "true");
        EXPECT_FALSE(session->stage().inputEnabled());
        run("wait 320");
        EXPECT_EQ(get(lock + ".star.alpha"), "1");
        EXPECT_EQ(get(lock + ".state"), "2");
        run("tap " + lock + ".w2");
      } else {
        run("tap " + lock + ".cc");
      }
    };
    // A lock without a check button gets no tap here, so its last wheel turn must do the opening.
    auto check = [&] {
      if (!w.checkButton.empty()) run("tap " + lock + "." + w.checkButton);
    };
    enter();
    ASSERT_EQ(get(lock + ".state"), std::to_string(zoomed));
    if (row.kind != LockKind::Counter) {
      EXPECT_EQ(get("@Symbol63_144.Down_btn.visible"), "false");
    }

    // Every wheel comes round to its first face after its last.
    const int faces = static_cast<int>(w.faces.size());
    // A full round leaves d1 on face 1, which the solution loop below relies on: a solution value
    // of 3 takes two taps.
    for (int t = 0; t < faces; ++t) run("tap " + lock + ".d1");
    EXPECT_EQ(get(lock + ".d1.state"), "1");
    EXPECT_EQ(get(lock + ".Fclip"), "d1");

    // Every wheel to its solution.
    for (std::size_t k = 1; k <= w.solution.size(); ++k)
      for (int t = 1; t < w.solution[k - 1]; ++t) run("tap " + lock + ".d" + std::to_string(k));
    if (!gates.empty()) {
      // The solution shows, but a gate is missing: shut, and setting it now changes nothing.
      check();
      EXPECT_EQ(get("MyVar." + done), "false");
      for (const std::string& g : gates) flag(g, true);
      EXPECT_EQ(get("MyVar." + done), "false");
      // A wrong row with every gate set: still shut.
      run("tap " + lock + ".d1");
      check();
      EXPECT_EQ(get("MyVar." + done), "false");
      // With the wrong tap above, this makes `faces` taps in all, so d1 is back on its solution;
      // without a check button, the last of them opens the lock.
      for (int t = 1; t < faces; ++t) run("tap " + lock + ".d1");
    }
    check();
    EXPECT_EQ(get("MyVar." + done), "true");
    if (row.kind == LockKind::Counter) {
      EXPECT_EQ(get(lock + ".state"), "2");  // the counter only sets its flag
      // Rebuilding the view must keep the counter's wheels, and only `numberdone` moves it to its
      // open state.
      openCloseUp(def->at);
      run("tap " + lock + ".cc");
      EXPECT_EQ(get(lock + ".d1.state"), std::to_string(w.solution[0]));
      flag("numberdone", true);
      openCloseUp(def->at);
      EXPECT_EQ(get(lock + ".state"), "3");
      continue;
    }
    EXPECT_FALSE(session->stage().inputEnabled());
    // The delay is cut to whole milliseconds, and the extra 20 carries the clock past its end.
    run("wait " + std::to_string(static_cast<int>(row.openDelayMs) + 20));
    EXPECT_TRUE(session->stage().inputEnabled());
    EXPECT_EQ(get(lock + ".state"), std::to_string(open));
    EXPECT_EQ(get("@Symbol63_144.Down_btn.visible"), "true");

    // Each reward once; a second press takes nothing more.
    for (const plan::Action* a : rewards) {
      run("press " + lock + "." + a->control);
      run("release");
      run("wait 1700");
      EXPECT_EQ(get("MyVar." + a->sets.front()), "true");
      EXPECT_EQ(get(lock + "." + a->control + ".visible"), "false");
      // Compared as a whole, so a duplicate item from the second press would show.
      const std::string before = get("Ads.array");
      run("press " + lock + "." + a->control);
      run("release");
      run("wait 1700");
      EXPECT_EQ(get("Ads.array"), before);
    }

    // Shown again: open at once (the symbol lock opens from its small view), rewards gone.
    if (!rewards.empty()) {
      // Clearing only the first reward's flag shows that each control follows its own flag: the
      // first returns while the others stay hidden.
      flag(rewards.front()->sets.front(), false);
      openCloseUp(def->at);
      if (row.kind == LockKind::Symbol) {
        EXPECT_EQ(get(lock + ".state"), "1");
        run("tap " + lock + ".cc");
      }
      EXPECT_EQ(get(lock + ".state"), std::to_string(open));
      EXPECT_EQ(get(lock + "." + rewards.front()->control + ".visible"), "true");
      for (std::size_t i = 1; i < rewards.size(); ++i)
        EXPECT_EQ(get(lock + "." + rewards[i]->control + ".visible"), "false");
      flag(rewards.front()->sets.front(), true);
    }
  }
}

TEST(SequenceEntry, OpensOnlyOnTheWholeAnswerAndCountsDifferencesOnceAsLong) {
  struct Case {
    std::vector<std::string> taps;
    bool matches;
    // Counted by character, not by tap: "a2f0c5c7c7" differs from "f0c5c7c7" in five of the first
    // eight places and runs two over, giving 7.
    int failures;
  };
  const Case cases[] = {
      {{"f0", "c5", "c7", "c7"}, true, 0},
      {{"f0", "c5", "c7"}, false, 0},              // not yet as long: no fail lines
      {{"c5", "f0", "c7", "c7"}, false, 4},        // as long, every position off
      {{"a2", "f0", "c5", "c7", "c7"}, false, 7},  // wrong first, then right: spoilt
      {{"f0", "c5", "c7", "c7", "c7"}, false, 2},  // one tap too many
      {{"f0", "c5", "c7", "c7", "f0"}, false, 2},
  };
  for (const Case& c : cases) {
    game::puzzles::SequenceEntry e;
    e.reset("f0c5c7c7");
    for (const std::string& t : c.taps) e.append(t);
    // Set after the taps, so a failure reports the complete entry.
    SCOPED_TRACE(e.text());
    EXPECT_EQ(e.matches(), c.matches);
    EXPECT_EQ(e.failures(), c.failures);
  }
}

}  // namespace
}  // namespace mg
