#pragma once
// Plays the plan from a new game: opens every close-up that will open, takes, uses, taps and
// solves whatever it can, until nothing more can be done. What it did is a walkthrough; what it
// could never reach, and every close-up that shuts for good while something in it is still
// undone, are the plan's faults.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/plan/plan.h"

namespace mg::plan {

// The flag the ending panel's final control sets: the play-through is over.
inline constexpr const char* kEndFlag = "reach1";

struct Step {
  std::string element;  // element id, or "<set>-set" for a pick-up in a set's own state
  const Action* action = nullptr;
  std::string text;  // "use item 25 (spoon) on the spoon target"
  int held = 0;      // items in the bar after the step (item 5 counts once)
};

struct Visit {
  std::vector<std::string>
      path;  // the views opened, outermost first: {"f1", "knife m2", "spoon m1"}
  std::vector<Step> steps;
};

struct Walkthrough {
  std::vector<Visit> visits;
  std::set<int> taken;              // every item handed out at least once
  std::set<std::string> flags;      // every flag set at the end
  std::vector<std::string> faults;  // empty: the house can be finished and nobody gets locked out
  bool ended = false;               // kEndFlag was set
  int mostHeld = 0;
  int stepCount() const;
};

Walkthrough walk(const Plan& plan);

// A game already under way: the flags set and the items held (units of each, by id).
struct Start {
  std::set<std::string> flags;
  std::map<int, int> held;
};
// The same from a game under way, as a saved game restores it. A step that happens by itself
// (Auto) happens in the step that completes it: one whose flags all hold at the start while its
// own are unset was cut off from its cause, and nothing can set it any more.
Walkthrough walk(const Plan& plan, const Start& from);

// Whether a mechanism can be worked at all: empty when it can, else why not.
std::string unsolvable(const Element& e, const std::string& mechanism);
// How to work it, in a player's words: "set the wheels to crown, key, star, eye".
std::string solution(const Element& e, const std::string& mechanism);

// The values a clue shows for its puzzle: "wheel 1: crown (state 9)", or empty.
std::string clueValues(const Plan& plan, const Clue& clue);

}  // namespace mg::plan
