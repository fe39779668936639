#pragma once
// A game started on the virtual clock and driven through the console, as a player would: taps
// through hit testing, the bar's own take and select operations.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/plan/plan.h"
#include "runtime/content.h"
#include "tools/console/console.h"

namespace mg::puzzles_test {

class PuzzleGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", library);
    ASSERT_TRUE(r.ok) << r.error;
    house = plan::loadPlan(MORROWGATE_CONTENT_DIR "/plan");
  }
  void SetUp() override { newGame(); }
  // A fresh play-through: the title, Play, Next, the hall.
  void newGame() {
    cons.reset();
    session.reset();
    lines.clear();
    seen = 0;
    console::SessionOptions options;
    options.logOut = [this](const std::string& l) { lines.push_back(l); };
    session = std::make_unique<console::Session>(options, library);
    session->start();
    cons = std::make_unique<console::Console>(*session);
    run("wait 8300\npress Ads.play_btn\nrelease\npress Ads.next_btn\nrelease\nwait 500");
  }
  void run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    ASSERT_EQ(cons->run(in, out, err), console::Outcome::Ok) << script << "\n" << err.str();
  }
  std::string get(const std::string& path) {
    std::istringstream in("get " + path);
    std::ostringstream out, err;
    EXPECT_EQ(cons->run(in, out, err), console::Outcome::Ok) << err.str();
    std::string s = out.str();
    auto eq = s.find('=');
    if (eq == std::string::npos) return s;
    s = s.substr(eq + 1);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  int num(const std::string& path) { return std::stoi(get(path)); }
  bool flag(const std::string& name) { return get("MyVar." + name) == "true"; }
  void tap(const std::string& path) { run("tap " + path); }
  void wait(int ms) { run("wait " + std::to_string(ms)); }
  // Takes item `id` and selects it, as a player pressing its icon would.
  void takeAndSelect(int id) {
    run("call Ads.subtakeInv " + std::to_string(id) + "\nwait 1700");
    select(id);
  }
  void select(int id) {
    run("press Ads.pannals.content.md" + std::to_string(id) + "\nrelease\nwait 20");
  }
  bool selected(int id) {
    return num("Ads.pannals.content.md" + std::to_string(id) + ".state") == 2;
  }
  // The lines logged since the last call.
  std::vector<std::string> fresh() {
    std::vector<std::string> out(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end());
    seen = lines.size();
    return out;
  }

  static inline Library library;
  static inline plan::Plan house;
  std::unique_ptr<console::Session> session;
  std::unique_ptr<console::Console> cons;
  std::vector<std::string> lines;
  std::size_t seen = 0;
};

}  // namespace mg::puzzles_test
