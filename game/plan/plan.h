#pragma once
// The house plan: where every scene element stands, what it takes and gives, which flags open and
// close each hotspot, the item table and the clues. The scenes are built from it and the finishing
// check walks it, so both read the same data (content/plan/*.json).

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace mg::plan {

// A broken plan file: the message names the file and the entry ("targets.json: 'spoon-target':
// action 2: unknown item 77").
class PlanError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where something stands.
struct Place {
  enum class Kind {
    Room,     // loose in a room view: `room`
    Hotspot,  // in the close-up of hotspot `hotspot` of set `set`
    Examine,  // in the examine state of item `item`
    Inside,   // a child of element `element`
  };
  Kind kind = Kind::Room;
  std::string room;
  std::string set;
  int hotspot = 0;
  int item = 0;
  std::string element;

  // The plan's own spelling: "f4", "token m5", "examine 39", "inside pin-box".
  std::string text() const;
  static std::optional<Place> parse(const std::string& text);
  bool operator==(const Place&) const = default;
};

// One thing a player does with an element, or that the element does by itself once shown.
struct Action {
  enum class Kind {
    Take,   // press the pick-up `child`: sets its taken flag (sets[0]) and hands over `item`
    Use,    // tap hit area `control` with `item` selected
    Tap,    // tap control `control`, no item
    Solve,  // work the element's mechanism (`control`: wheels, buttons, dials, tiles, swap, crank)
    See,    // showing the element sets its clue flags
    Auto,   // happens by itself once `after` holds (a pair completed, all slots filled)
  };
  Kind kind = Kind::Tap;
  int item = 0;
  std::string control;                  // Take: the child's name; Auto: what happened
  std::vector<std::string> after;       // flags that must hold
  std::vector<std::string> shownAfter;  // flags that must already hold when the element is shown
  std::vector<std::string> sets;
  std::vector<int> drops;  // items the step takes out of the bar if held
  bool optional = false;   // nothing depends on it (a passage, a reveal no flag records)
  std::string does;        // how the walkthrough words it, when the default wording is poor
};

// What a clue shows: `positions` of the puzzle's solution (1-based wheels, buttons or pairs;
// empty = all of it, or a puzzle whose solution is not a row of values).
struct Clue {
  std::string forElement;
  std::vector<int> positions;
  std::string shows;
};

// Mechanisms a Solve step works. Each element has at most one.
struct Wheels {
  std::vector<std::string> faces;  // face k-1 is what a wheel shows in its state k
  std::vector<int> solution;       // wheel states, d1..dN
  std::string checkButton;         // tested on this button, not on every wheel tap
};
struct Buttons {
  std::vector<std::string> names;  // the buttons' instance names; each tap appends its name
  std::string answer;
};
struct Dials {
  std::vector<std::string> names;
  std::vector<int> start;  // degrees
  int step = 0;            // degrees per tap
  std::vector<bool> turns;
};
struct Tiles {
  int states = 0;          // a tile steps 1, 2, ..., states, 1
  std::vector<int> start;  // start state of each tile; the picture is whole when all show 1
};
struct Swap {
  std::vector<std::string> pictures;
  std::vector<int> start, solution;          // picture shown by pieces m1..m4
  std::vector<std::vector<int>> neighbours;  // piece k's neighbours, 1-based
};
struct Crank {
  int checkpoints = 0;
};

struct Element {
  std::string id;    // the plan's name for it: "spoon-target"
  std::string role;  // "spoon target"
  std::string className;
  std::string file;    // which plan file holds it
  std::string family;  // target, pickup, view, puzzle
  int panelState = 0;  // examine-panel states: which state of the panel this is
  Place at;
  std::vector<Action> actions;
  std::vector<Clue> clues;
  std::vector<std::string> reads;  // state views: the flags they show
  std::string note;
  std::string mend;  // a fault of the original design this element mends, and how
  std::optional<Wheels> wheels;
  std::optional<Buttons> buttons;
  std::optional<Dials> dials;
  std::optional<Tiles> tiles;
  std::optional<Swap> swap;
  std::optional<Crank> crank;
};

struct Hotspot {
  int number = 0;
  std::vector<std::string> disarm;  // all set: the hotspot no longer opens
  std::vector<std::string> arm;     // all must be set before it opens
};

struct HotspotSet {
  std::string name;  // token, knife, handle, crowbar, symbol, spoon
  std::string role;
  std::string file;  // which plan file holds it
  std::string className;
  std::string holderClass;
  Place at;  // outer sets: a room view; inner sets: an outer close-up
  std::vector<std::string> alsoHides;
  std::vector<Hotspot> hotspots;
  std::vector<Action> actions;  // pick-ups lying in the set's own state
  bool inner() const { return at.kind == Place::Kind::Hotspot; }
  const Hotspot* hotspot(int m) const;
};

struct Room {
  std::string label;  // the document state's label: "main", "f1", ...
  std::string name;   // what the player takes it for: "hall"
  int state = 0;
};

struct ItemUse {
  std::string at;  // element id
  std::string flag;
};

struct Item {
  int id = 0;
  std::string name;                // empty: an icon that is never handed out
  std::vector<std::string> taken;  // one flag, or one per unit of a counted item
  std::string from;                // element id of the one source
  std::vector<ItemUse> usedAt;
  std::string usedUpBy, usedUpWhen, removal;  // used up without a tap on it
  int examine = 0;                            // examine-panel state, 0 = not examinable
  int units = 1;
  bool handedOut() const { return !from.empty(); }
  // Needed at two places (or twice at one): it leaves the bar only once every use is done.
  bool twoUse() const { return units == 1 && usedAt.size() == 2; }
};

struct Plan {
  std::vector<Room> rooms;
  std::vector<HotspotSet> sets;
  std::vector<Element> elements;
  std::vector<Item> items;  // ids 1..63 in order

  const Element* element(const std::string& id) const;
  const HotspotSet* set(const std::string& name) const;
  const Item* item(int id) const;
  const Room* room(const std::string& label) const;
  // The elements standing directly at a place, in plan order.
  std::vector<const Element*> at(const Place& place) const;
};

// Reads every plan file in `dir` and checks it as a whole: unknown places, elements, items and
// flags, an item table that disagrees with what the elements hand out and take. Throws PlanError.
Plan loadPlan(const std::string& dir);

// The same checks on a plan built or changed in code (tests move elements about). Throws PlanError.
void validatePlan(const Plan& plan);

// Every flag some action sets; the flags a plan may test.
std::vector<std::string> flagsSet(const Plan& plan);

}  // namespace mg::plan
