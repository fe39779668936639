#pragma once
// Item-use targets: scene elements the player uses items on (or simply taps). They share one
// protocol, so each target is a row of data: its steps, what each step takes, the flag it sets,
// how its result shows, and the pick-ups its later states hold. The few things only one target
// does (a refusal, a passage, a lamp that reacts to the ending) are small fields of its row.
//
// A target remembers nothing itself: every entry reads the flags and jumps over the steps that
// are done, so a target opened once shows open on every later visit and after a Continue.

#include <memory>
#include <string>
#include <vector>

#include "game/plan/plan.h"
#include "runtime/behaviour.h"

namespace mg::game::targets {

// One item a step accepts, the flag its use sets and, in a pair, the element it fades in.
struct Use {
  int item = 0;
  std::string flag;
  std::string element;
};

// A result element's fade; `from` < 0 animates from whatever the element shows.
struct Fade {
  std::string child;
  double from = 0, to = 1;
};

enum class Result {
  Fade,     // the fades run together under the input lock, then the target shows `next`
  Played,   // the target plays on from `playFrom`; input comes back on `unlockAt`; stops at `next`
  Instant,  // the target shows `next` at once
  Child,    // child `playChild` plays from its state 2 under the lock and moves the target on
};

// What a use does to the item: removed, kept for a later use, or removed once `partner` (the
// flag of the item's other place of use) is set too.
enum class Keep { Remove, Keep, Shared };

struct Step {
  int state = 1;          // the resting state where the step is armed
  std::string hit;        // its hit area
  std::vector<Use> uses;  // none: a tap alone; two: a pair, taken in either order
  std::string flag;       // a tap's flag, or the flag a pair sets once complete (may be empty)
  Keep keep = Keep::Remove;
  std::string partner;
  Result result = Result::Fade;
  std::vector<Fade> fades;
  double fadeMs = 300;
  int playFrom = 0, unlockAt = 0;
  bool lock = true;
  std::string playChild;
  int next = 0;  // where the step ends
  // Children played from their state 2 when the hit area is tapped without the item.
  std::vector<std::string> refusal;
  // The tap leads through a passage into this room view, its close-ups shut.
  std::string passage;
};

// A pick-up held by one of the target's states: the usual take protocol. `then`: the state the
// target shows right after the take; `skipTaken`: a later entry with the item gone goes there too.
struct Pickup {
  int state = 0;
  std::string child;
  int item = 0;
  std::string flag;
  int then = 0;
  bool skipTaken = false;
};

// A resting state that moves on by itself once a flag set elsewhere holds.
struct Jump {
  int state = 0;
  std::string flag;
  int to = 0;
};

// A child of a resting state that shows its state `label` once `flag` holds.
struct Mark {
  int state = 0;
  std::string flag, child, label;
};

struct TargetDef {
  std::string className;
  std::string role;
  std::vector<Step> steps;
  std::vector<Pickup> pickups;
  std::vector<Jump> jumps;
  std::vector<Mark> marks;
};

// Every target built on this protocol.
const std::vector<TargetDef>& targetTable();

// What a target's clue shows, one value per position of its puzzle's solution it gives away
// (a wheel's face, a pair of a sequence), read from the house plan: its children `clue1`,
// `clue2`, ... show them as text.
std::vector<std::string> clueTexts(const plan::Plan& house, const std::string& className);

class ItemTarget : public Behaviour {
 public:
  ItemTarget(const TargetDef& def, std::vector<std::string> clues);
  void onCreate() override;
  void onEnter(int state) override;

  // A tap on hit area `hit` while the target rests in its current state.
  void tapped(const std::string& hit);
  void take(const Pickup& pickup);

 private:
  void settle(int state);
  void arm(const Step& step);
  void refuse(const Step& step);
  void startResult(const Step& step, const Use* use);
  void fadeDone(const Step& step, const Use* use);
  bool complete(const Step& step) const;
  const Step* stepAt(int state, const std::string& hit) const;

  const TargetDef& def_;
  std::vector<std::string> clues_;
  const Step* played_ = nullptr;  // the played result running now
  bool busy_ = false;             // a fade is running
};

// Children that play once from their state 2 and come back to rest in state 1.
class Refusal : public Behaviour {
 public:
  void onEnter(int state) override;
};

// A picture whose holder picks its state: it rests in whichever state it is shown.
class RestingPicture : public Behaviour {
 public:
  void onEnter(int state) override;
};

void registerTargets(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house);

}  // namespace mg::game::targets
