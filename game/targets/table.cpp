// The targets, one row each. Items and flags agree with the house plan (a test holds them to it);
// what is here beyond the plan is how each one shows its result.
//
// The rows are plain constant data, turned into the protocol's structures once, when the table is
// first asked for: written as code, every row was a run of string and vector constructions, and
// that was the largest function of the page's program.
#include "game/targets/targets.h"

#include <iterator>
#include <string_view>

namespace mg::game::targets {

namespace {

using R = Result;

// step() drops a slot whose item is 0. `element` counts only in a pair, where each half fades in
// its own child; a single use leaves it empty and shows through the step's fades.
struct UseRow {
  int item = 0;  // 0: no use
  const char* flag = "";
  const char* element = "";
};

// {"star"} alone is a fade-in: alpha 0 when the step is armed, then up to 1. {"star", 1, 0} is the
// reverse, and {"mm", -1, 0} leaves the alpha alone on arming and takes it down from there.
struct FadeRow {
  const char* child = nullptr;  // nullptr: no fade
  float from = 0, to = 1;
};

// A step of the target named by `target`; a target's steps are its rows in order.
struct StepRow {
  const char* target = "";
  // Together with `hit` this picks the step on a tap: stepAt() returns the first row that has
  // both, so two steps of one target must differ in one of them.
  int state = 1;
  const char* hit = "w1";
  UseRow uses[2] = {};
  // Once set, this flag alone makes the step complete, so a flag that is set elsewhere would make
  // the target jump over the step.
  const char* flag = "";
  Keep keep = Keep::Remove;
  // Read only with Keep::Shared. The two places name each other's use flag: Symbol2_254 looks at
  // hammer2_hit and Symbol35_480 at hammer1_hit, so whichever is served second removes the item.
  const char* partner = "";
  Result result = R::Fade;
  FadeRow fades[3] = {};
  int fadeMs = 300;
  // Read only for R::Played. The play has to pass unlockAt and then reach `next`, since onEnter()
  // gives input back at the first and settles at the second: Symbol30_260 plays from 4, unlocks at
  // 12 and ends at 13.
  int playFrom = 0, unlockAt = 0;
  // Governs fades and played results; R::Child locks input without asking it, and R::Instant takes
  // no lock.
  bool lock = true;
  const char* playChild = "";
  int next = 0;
  // Unfilled slots are null and step() skips them. The plain text members default to "" instead,
  // because they are copied straight into a std::string, which must not be made from a null
  // pointer.
  const char* refusal[2] = {};
  const char* passage = "";
};

// A `then` of 0 keeps the target in its state after the take. `skipTaken` sends later entries to
// `then`, so it needs a `then` other than 0.
struct PickupRow {
  const char* target;
  int state;
  const char* child;
  int item;
  const char* flag;
  int then = 0;
  bool skipTaken = false;
};

// settle() tests jumps before the steps of the same state, so a jump wins over a step that is also
// done.
struct JumpRow {
  const char* target;
  int state;
  const char* flag;
  int to;
};

struct MarkRow {
  const char* target;
  int state;
  const char* flag;
  const char* child;
  const char* label;
};

struct TargetRow {
  const char* className;
  const char* role;
};

// The order here is the order of targetTable() and of registration. In the tables below, only the
// order of rows within one target matters.
constexpr TargetRow kTargets[] = {
    {"Symbol101_640", "torch target"},
    {"Symbol107_657", "gun cabinet"},
    {"Symbol112_692", "injection-and-brush target"},
    {"Symbol116_698", "keys target"},
    {"Symbol12_193", "shovel target"},
    {"Symbol133copy2_282", "tap cover 13"},
    {"Symbol134_286", "tap cover 14"},
    {"Symbol14_201", "tap cover 3"},
    {"Symbol15_183", "leaf-and-fire target"},
    {"Symbol18_164", "key-and-axe target"},
    {"Symbol20_227", "poison target"},
    {"Symbol210_160", "crowbar target"},
    {"Symbol229_524", "spoon target"},
    {"Symbol276_645", "second knife target"},
    {"Symbol2_254", "first hammer target"},
    {"Symbol30_260", "fragment-and-pot target"},
    {"Symbol35_480", "second hammer target"},
    {"Symbol42_491", "pot target"},
    {"Symbol53copy_507", "wheel target"},
    {"Symbol68_556", "weight-rope target"},
    {"Symbol6_150", "tap spot"},
    {"Symbol70_565", "knife-and-oil target"},
    {"Symbol78_586", "tool target"},
    {"Symbol80_612", "cutter target"},
    {"Symbol96copy_663", "second pot target"},
};

// Initialisers must follow the member order of StepRow, and what is left out takes its default: a
// short row is a step in state 1 on w1 with a 300 ms fade under the lock. Symbol112_692 shows a
// chain: item 44 leads from state 1 to 2, item 33 from 2 to 3. A gap in the states is bridged by
// another table: Symbol70_565 steps from 3 to 4, and taking its oil moves it on to 5.
constexpr StepRow kSteps[] = {
    {.target = "Symbol101_640",
     .uses = {{53, "torch_hit"}},
     .fades = {{"star", 1, 0}, {"star1", 0, 1}},
     .next = 2},

    {.target = "Symbol107_657", .uses = {{48, "handle_hit"}}, .fades = {{"star"}}, .next = 2},

    {.target = "Symbol112_692", .uses = {{44, "injuct_hit"}}, .fades = {{"star"}}, .next = 2},
    {.target = "Symbol112_692",
     .state = 2,
     .uses = {{33, "brush_hit"}},
     .fades = {{"star"}, {"star1", -1, 0}},
     .next = 3},

    {.target = "Symbol116_698", .uses = {{37, "keys_hit"}}, .fades = {{"star"}}, .next = 2},
    {.target = "Symbol116_698",
     .state = 2,
     .hit = "cc",
     .flag = "reach5",
     .result = R::Instant,
     .next = 3},

    {.target = "Symbol12_193", .uses = {{8, "shavel1_hit"}}, .fades = {{"star"}}, .next = 2},

    {.target = "Symbol133copy2_282",
     .flag = "click13",
     .fades = {{"star"}, {"mm", -1, 0}},
     .next = 2},
    {.target = "Symbol134_286", .flag = "click14", .fades = {{"star"}, {"mm", -1, 0}}, .next = 2},
    {.target = "Symbol14_201", .flag = "click3", .fades = {{"star"}, {"mm", -1, 0}}, .next = 2},

    {.target = "Symbol15_183",
     .uses = {{10, "leaf1_hit", "leaf1"}, {9, "leaf2_hit", "leaf2"}},
     .flag = "leaf_hit",
     .next = 2},
    {.target = "Symbol15_183",
     .state = 2,
     .hit = "w2",
     .uses = {{15, "fire_hit"}},
     .fades = {{"leaf"}, {"mm", -1, 0}},
     .fadeMs = 500,
     .next = 3},

    {.target = "Symbol18_164", .uses = {{13, "key_hit"}}, .fades = {{"star", 1, 0}}, .next = 2},
    {.target = "Symbol18_164",
     .state = 2,
     .hit = "w2",
     .uses = {{14, "axe_hit"}},
     .result = R::Child,
     .playChild = "star1",
     .next = 3},
    {.target = "Symbol18_164",
     .state = 3,
     .hit = "cc",
     .result = R::Instant,
     .next = 3,
     .passage = "f1"},

    {.target = "Symbol20_227",
     .uses = {{11, "poision_hit"}},
     .fades = {{"star"}, {"mm", -1, 0}},
     .next = 2},
    {.target = "Symbol210_160",
     .uses = {{21, "crowbar_hit"}},
     .fades = {{"star", 1, 0}},
     .next = 2},
    {.target = "Symbol229_524", .uses = {{25, "spoon_hit"}}, .fades = {{"star"}}, .next = 2},
    // Two-use items leave the bar once the other place has been served too.
    {.target = "Symbol276_645",
     .uses = {{34, "knife2_hit"}},
     .keep = Keep::Shared,
     .partner = "knife1_hit",
     .fades = {{"tupe", 1, 0}, {"tupe1", 0, 1}},
     .next = 2},
    {.target = "Symbol2_254",
     .uses = {{2, "hammer1_hit"}},
     .keep = Keep::Shared,
     .partner = "hammer2_hit",
     .fades = {{"star"}, {"star1"}, {"mm", -1, 0}},
     .next = 2},

    {.target = "Symbol30_260",
     .hit = "w2",
     .uses = {{19, "frag_hit"}},
     .result = R::Instant,
     .next = 2},
    {.target = "Symbol30_260",
     .state = 2,
     .hit = "w3",
     .uses = {{20, "bottle_hit"}},
     .result = R::Played,
     .playFrom = 4,
     .unlockAt = 12,
     .next = 13},

    {.target = "Symbol35_480",
     .uses = {{2, "hammer2_hit"}},
     .keep = Keep::Shared,
     .partner = "hammer1_hit",
     .fades = {{"star"}},
     .next = 2},

    {.target = "Symbol42_491", .uses = {{28, "pot_hit"}}, .fades = {{"star"}}, .next = 2},
    {.target = "Symbol42_491",
     .state = 2,
     .hit = "btn",
     .flag = "potclick",
     .result = R::Instant,
     .next = 3},

    {.target = "Symbol53copy_507",
     .uses = {{12, "wheel1_hit", "wheel1"}, {30, "wheel2_hit", "wheel2"}},
     .flag = "wheel_hit",
     .next = 2},

    {.target = "Symbol68_556",
     .uses = {{45, "weightrope_hit"}},
     .result = R::Played,
     .playFrom = 2,
     .unlockAt = 13,
     .next = 14,
     .refusal = {"mm", "ss"}},

    {.target = "Symbol6_150", .flag = "shavel2_hit", .result = R::Instant, .next = 2},

    {.target = "Symbol70_565",
     .uses = {{34, "knife1_hit"}},
     .keep = Keep::Shared,
     .partner = "knife2_hit",
     .fades = {{"star", 1, 0}},
     .next = 2},
    {.target = "Symbol70_565",
     .state = 2,
     .hit = "cc",
     .flag = "click8",
     .fades = {{"cc", 1, 0}},
     .next = 3},
    {.target = "Symbol70_565",
     .state = 3,
     .hit = "w2",
     .uses = {{22, "gan_hit", "gan"}, {42, "tupe_hit", "tupe"}},
     .next = 4},
    {.target = "Symbol70_565",
     .state = 5,
     .hit = "w3",
     .uses = {{32, "siranj_hit"}},
     .result = R::Instant,
     .next = 6},

    // The tool goes in twice: the first turn keeps it for the second.
    {.target = "Symbol78_586",
     .uses = {{47, "lord_hit"}},
     .keep = Keep::Keep,
     .result = R::Played,
     .playFrom = 2,
     .unlockAt = 32,
     .next = 33},
    {.target = "Symbol78_586",
     .state = 33,
     .hit = "w2",
     .uses = {{47, "lord1_hit"}},
     .result = R::Instant,
     .next = 34},
    {.target = "Symbol78_586",
     .state = 34,
     .hit = "w3",
     .uses = {{26, "colorspoon_hit"}},
     .result = R::Instant,
     .next = 35},

    {.target = "Symbol80_612", .uses = {{38, "cutter_hit"}}, .result = R::Instant, .next = 2},
    {.target = "Symbol96copy_663",
     .uses = {{46, "pot2_hit"}},
     .result = R::Played,
     .playFrom = 2,
     .unlockAt = 30,
     .next = 31},
};

// The five rows with item 5 go through takeToken(), and each has its own flag so that each hides
// by itself. The oil row moves from 4 to 5 on the take, and skipTaken repeats the move on later
// entries; without it the target would rest in state 4, which has no step and nothing left to
// take.
constexpr PickupRow kPickups[] = {
    {"Symbol107_657", 4, "gun", 50, "gun_taken"},
    {"Symbol12_193", 2, "pulu1", 5, "pulu1_taken"},
    {"Symbol12_193", 2, "pulu2", 5, "pulu2_taken"},
    {"Symbol12_193", 2, "pulu3", 5, "pulu3_taken"},
    {"Symbol12_193", 2, "pulu4", 5, "pulu4_taken"},
    {"Symbol12_193", 2, "pulu5", 5, "pulu5_taken"},
    // Both shovels are one item: whichever is taken, the other is gone too.
    {"Symbol14_201", 1, "shavel1", 8, "shavel_taken"},
    {"Symbol14_201", 2, "lock", 6, "lock_taken"},
    {"Symbol14_201", 2, "shavel", 8, "shavel_taken"},
    {"Symbol15_183", 3, "hammer1", 16, "hammer1_taken"},
    {"Symbol20_227", 2, "wheel1", 12, "wheel1_taken"},
    {"Symbol210_160", 2, "frag", 19, "frag_taken"},
    {"Symbol229_524", 2, "spoon1", 26, "spoon1_taken"},
    {"Symbol276_645", 2, "tupe", 42, "tupe_taken"},
    {"Symbol2_254", 2, "key", 13, "key_taken"},
    {"Symbol30_260", 13, "bottle", 18, "bottle_taken"},
    {"Symbol35_480", 2, "gan", 22, "gan_taken"},
    {"Symbol35_480", 2, "pieces", 31, "pieces_taken"},
    // Right after the jug's pot is taken the shelf shows empty; later visits show state 3 again.
    {"Symbol42_491", 3, "pot1", 29, "pot1_taken", 4},
    {"Symbol68_556", 14, "pots", 46, "pots_taken"},
    {"Symbol70_565", 4, "oil", 43, "oil_taken", 5, true},
    {"Symbol70_565", 6, "siranj1", 44, "siranj1_taken"},
    {"Symbol96copy_663", 31, "gun2", 54, "gun2_taken"},
};

// The handle crank in state 2 moves the cabinet on itself once it is turned.
constexpr JumpRow kJumps[] = {{"Symbol107_657", 2, "handledone", 4}};

// The flag is read on entry to state 3, so if reach1 is set while the target rests there, the
// child changes at the next entry.
constexpr MarkRow kMarks[] = {{"Symbol116_698", 3, "reach1", "ss", "end"}};

// A row naming no target in kTargets would be dropped unseen.
template <typename Rows>
constexpr bool allNameTargets(const Rows& rows) {
  for (const auto& r : rows) {
    bool found = false;
    // The string_view makes this a comparison of characters; two plain const char* would be
    // compared by address.
    for (const TargetRow& t : kTargets) found = found || std::string_view(t.className) == r.target;
    if (!found) return false;
  }
  return true;
}
// The compiler runs this check, so a mistyped class name in one of the four row tables stops the
// build.
static_assert(allNameTargets(kSteps) && allNameTargets(kPickups) && allNameTargets(kJumps) &&
              allNameTargets(kMarks));

// Every member is copied by hand: one added to StepRow and Step but forgotten here would keep the
// default of Step without an error.
Step step(const StepRow& r) {
  Step s;
  s.state = r.state;
  s.hit = r.hit;
  // Only filled slots are copied, because the size of `uses` decides how a step behaves: 0 for the
  // plain tap of Symbol6_150, 1 for an item, 2 for the pair of Symbol15_183.
  for (const UseRow& u : r.uses)
    if (u.item) s.uses.push_back({u.item, u.flag, u.element});
  s.flag = r.flag;
  s.keep = r.keep;
  s.partner = r.partner;
  s.result = r.result;
  for (const FadeRow& f : r.fades)
    if (f.child) s.fades.push_back({f.child, f.from, f.to});
  s.fadeMs = r.fadeMs;
  s.playFrom = r.playFrom;
  s.unlockAt = r.unlockAt;
  s.lock = r.lock;
  s.playChild = r.playChild;
  s.next = r.next;
  for (const char* c : r.refusal)
    if (c) s.refusal.push_back(c);
  s.passage = r.passage;
  return s;
}

// The rows of `rows` that belong to `className`, made into the protocol's structures.
template <typename Out, typename Rows, typename Make>
std::vector<Out> rowsOf(const Rows& rows, std::string_view className, Make make) {
  // Rows keep their order, which counts because settle() and stepAt() take the first one that
  // fits. A target with no rows in a table gets an empty vector.
  std::vector<Out> out;
  for (const auto& r : rows)
    if (className == r.target) out.push_back(make(r));
  return out;
}

std::vector<TargetDef> build() {
  std::vector<TargetDef> t;
  t.reserve(std::size(kTargets));
  for (const TargetRow& row : kTargets) {
    std::string_view name = row.className;
    // Values go in by position, so they must follow the member order of TargetDef. The same holds
    // for the rows made below: `state`, `item` and `then` are all int, and a swap of two would
    // compile unnoticed.
    t.push_back(TargetDef{row.className, row.role, rowsOf<Step>(kSteps, name, step),
                          rowsOf<Pickup>(kPickups, name,
                                         [](const PickupRow& r) {
                                           return Pickup{r.state, r.child, r.item,
                                                         r.flag,  r.then,  r.skipTaken};
                                         }),
                          rowsOf<Jump>(kJumps, name,
                                       [](const JumpRow& r) {
                                         return Jump{r.state, r.flag, r.to};
                                       }),
                          rowsOf<Mark>(kMarks, name, [](const MarkRow& r) {
                            return Mark{r.state, r.flag, r.child, r.label};
                          })});
  }
  return t;
}

}  // namespace

// Built once, on the first call, and kept for the rest of the run. The vector must not change
// afterwards: each ItemTarget holds a reference to its TargetDef and pointers to steps inside it,
// and so do the handlers and factories.
const std::vector<TargetDef>& targetTable() {
  static const std::vector<TargetDef> table = build();
  return table;
}

}  // namespace mg::game::targets
