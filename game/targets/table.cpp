// The targets, one row each. Items and flags agree with the house plan (a test holds them to it);
// what is here beyond the plan is how each one shows its result.
#include "game/targets/targets.h"

namespace mg::game::targets {

namespace {

using R = Result;

// A step that takes one item in state `state` on hit area `hit`.
Step one(int state, const char* hit, int item, const char* flag, int next) {
  Step s;
  s.state = state;
  s.hit = hit;
  s.uses = {{item, flag, ""}};
  s.next = next;
  return s;
}

// A step opened by a tap alone.
Step tap(int state, const char* hit, const char* flag, int next) {
  Step s;
  s.state = state;
  s.hit = hit;
  s.flag = flag;
  s.next = next;
  return s;
}

Step fades(Step s, std::vector<Fade> f, double ms = 300) {
  s.fades = std::move(f);
  s.fadeMs = ms;
  return s;
}

Step played(Step s, int from, int unlockAt) {
  s.result = R::Played;
  s.playFrom = from;
  s.unlockAt = unlockAt;
  return s;
}

Step instant(Step s) {
  s.result = R::Instant;
  return s;
}

// Two-use items: the item leaves the bar once the other place has been served too.
Step shared(Step s, const char* partner) {
  s.keep = Keep::Shared;
  s.partner = partner;
  return s;
}

Pickup pick(int state, std::string child, int item, std::string flag, int then = 0,
            bool skipTaken = false) {
  return Pickup{state, std::move(child), item, std::move(flag), then, skipTaken};
}

TargetDef target(std::string className, std::string role, std::vector<Step> steps,
                 std::vector<Pickup> pickups = {}, std::vector<Jump> jumps = {},
                 std::vector<Mark> marks = {}) {
  return TargetDef{std::move(className), std::move(role),  std::move(steps),
                   std::move(pickups),   std::move(jumps), std::move(marks)};
}

std::vector<TargetDef> build() {
  std::vector<TargetDef> t;

  t.push_back(target("Symbol101_640", "torch target",
                     {fades(one(1, "w1", 53, "torch_hit", 2), {{"star", 1, 0}, {"star1", 0, 1}})}));

  t.push_back(target("Symbol107_657", "gun cabinet",
                     {fades(one(1, "w1", 48, "handle_hit", 2), {{"star", 0, 1}})},
                     {pick(4, "gun", 50, "gun_taken")},
                     // The handle crank in state 2 moves the cabinet on itself once it is turned.
                     {{2, "handledone", 4}}));

  t.push_back(
      target("Symbol112_692", "injection-and-brush target",
             {fades(one(1, "w1", 44, "injuct_hit", 2), {{"star", 0, 1}}),
              fades(one(2, "w1", 33, "brush_hit", 3), {{"star", 0, 1}, {"star1", -1, 0}})}));

  t.push_back(target("Symbol116_698", "keys target",
                     {fades(one(1, "w1", 37, "keys_hit", 2), {{"star", 0, 1}}),
                      instant(tap(2, "cc", "reach5", 3))},
                     {}, {}, {{3, "reach1", "ss", "end"}}));

  {
    TargetDef shovel = target("Symbol12_193", "shovel target",
                              {fades(one(1, "w1", 8, "shavel1_hit", 2), {{"star", 0, 1}})});
    for (int k = 1; k <= 5; ++k) {
      std::string name = "pulu" + std::to_string(k);
      shovel.pickups.push_back(pick(2, name, 5, name + "_taken"));
    }
    t.push_back(std::move(shovel));
  }

  t.push_back(target("Symbol133copy2_282", "tap cover 13",
                     {fades(tap(1, "w1", "click13", 2), {{"star", 0, 1}, {"mm", -1, 0}})}));
  t.push_back(target("Symbol134_286", "tap cover 14",
                     {fades(tap(1, "w1", "click14", 2), {{"star", 0, 1}, {"mm", -1, 0}})}));
  // Both shovels are one item: whichever is taken, the other is gone too.
  t.push_back(target("Symbol14_201", "tap cover 3",
                     {fades(tap(1, "w1", "click3", 2), {{"star", 0, 1}, {"mm", -1, 0}})},
                     {pick(1, "shavel1", 8, "shavel_taken"), pick(2, "lock", 6, "lock_taken"),
                      pick(2, "shavel", 8, "shavel_taken")}));

  {
    Step leaves;
    leaves.state = 1;
    leaves.hit = "w1";
    leaves.uses = {{10, "leaf1_hit", "leaf1"}, {9, "leaf2_hit", "leaf2"}};
    leaves.flag = "leaf_hit";
    leaves.next = 2;
    t.push_back(target(
        "Symbol15_183", "leaf-and-fire target",
        {leaves, fades(one(2, "w2", 15, "fire_hit", 3), {{"leaf", 0, 1}, {"mm", -1, 0}}, 500)},
        {pick(3, "hammer1", 16, "hammer1_taken")}));
  }

  {
    Step axe = one(2, "w2", 14, "axe_hit", 3);
    axe.result = R::Child;
    axe.playChild = "star1";
    Step passage = instant(tap(3, "cc", "", 3));
    passage.passage = "f1";
    t.push_back(target("Symbol18_164", "key-and-axe target",
                       {fades(one(1, "w1", 13, "key_hit", 2), {{"star", 1, 0}}), axe, passage}));
  }

  t.push_back(target("Symbol20_227", "poison target",
                     {fades(one(1, "w1", 11, "poision_hit", 2), {{"star", 0, 1}, {"mm", -1, 0}})},
                     {pick(2, "wheel1", 12, "wheel1_taken")}));
  t.push_back(target("Symbol210_160", "crowbar target",
                     {fades(one(1, "w1", 21, "crowbar_hit", 2), {{"star", 1, 0}})},
                     {pick(2, "frag", 19, "frag_taken")}));
  t.push_back(target("Symbol229_524", "spoon target",
                     {fades(one(1, "w1", 25, "spoon_hit", 2), {{"star", 0, 1}})},
                     {pick(2, "spoon1", 26, "spoon1_taken")}));
  t.push_back(
      target("Symbol276_645", "second knife target",
             {shared(fades(one(1, "w1", 34, "knife2_hit", 2), {{"tupe", 1, 0}, {"tupe1", 0, 1}}),
                     "knife1_hit")},
             {pick(2, "tupe", 42, "tupe_taken")}));
  t.push_back(target("Symbol2_254", "first hammer target",
                     {shared(fades(one(1, "w1", 2, "hammer1_hit", 2),
                                   {{"star", 0, 1}, {"star1", 0, 1}, {"mm", -1, 0}}),
                             "hammer2_hit")},
                     {pick(2, "key", 13, "key_taken")}));
  t.push_back(target(
      "Symbol30_260", "fragment-and-pot target",
      {instant(one(1, "w2", 19, "frag_hit", 2)), played(one(2, "w3", 20, "bottle_hit", 13), 4, 12)},
      {pick(13, "bottle", 18, "bottle_taken")}));
  t.push_back(
      target("Symbol35_480", "second hammer target",
             {shared(fades(one(1, "w1", 2, "hammer2_hit", 2), {{"star", 0, 1}}), "hammer1_hit")},
             {pick(2, "gan", 22, "gan_taken"), pick(2, "pieces", 31, "pieces_taken")}));
  // Right after the jug's pot is taken the shelf shows empty; later visits show state 3 again.
  t.push_back(target("Symbol42_491", "pot target",
                     {fades(one(1, "w1", 28, "pot_hit", 2), {{"star", 0, 1}}),
                      instant(tap(2, "btn", "potclick", 3))},
                     {pick(3, "pot1", 29, "pot1_taken", 4)}));

  {
    Step wheels;
    wheels.state = 1;
    wheels.hit = "w1";
    wheels.uses = {{12, "wheel1_hit", "wheel1"}, {30, "wheel2_hit", "wheel2"}};
    wheels.flag = "wheel_hit";
    wheels.next = 2;
    t.push_back(target("Symbol53copy_507", "wheel target", {wheels}));
  }

  {
    Step rope = played(one(1, "w1", 45, "weightrope_hit", 14), 2, 13);
    rope.refusal = {"mm", "ss"};
    t.push_back(
        target("Symbol68_556", "weight-rope target", {rope}, {pick(14, "pots", 46, "pots_taken")}));
  }

  t.push_back(target("Symbol6_150", "tap spot", {instant(tap(1, "w1", "shavel2_hit", 2))}));

  {
    Step tubes;
    tubes.state = 3;
    tubes.hit = "w2";
    tubes.uses = {{22, "gan_hit", "gan"}, {42, "tupe_hit", "tupe"}};
    tubes.next = 4;
    t.push_back(target(
        "Symbol70_565", "knife-and-oil target",
        {shared(fades(one(1, "w1", 34, "knife1_hit", 2), {{"star", 1, 0}}), "knife2_hit"),
         fades(tap(2, "cc", "click8", 3), {{"cc", 1, 0}}), tubes,
         instant(one(5, "w3", 32, "siranj_hit", 6))},
        {pick(4, "oil", 43, "oil_taken", 5, true), pick(6, "siranj1", 44, "siranj1_taken")}));
  }

  {
    // The tool goes in twice: the first turn keeps it for the second.
    Step first = played(one(1, "w1", 47, "lord_hit", 33), 2, 32);
    first.keep = Keep::Keep;
    t.push_back(target("Symbol78_586", "tool target",
                       {first, instant(one(33, "w2", 47, "lord1_hit", 34)),
                        instant(one(34, "w3", 26, "colorspoon_hit", 35))}));
  }

  t.push_back(
      target("Symbol80_612", "cutter target", {instant(one(1, "w1", 38, "cutter_hit", 2))}));
  t.push_back(target("Symbol96copy_663", "second pot target",
                     {played(one(1, "w1", 46, "pot2_hit", 31), 2, 30)},
                     {pick(31, "gun2", 54, "gun2_taken")}));
  return t;
}

}  // namespace

const std::vector<TargetDef>& targetTable() {
  static const std::vector<TargetDef> table = build();
  return table;
}

}  // namespace mg::game::targets
