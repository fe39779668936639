/*
 * Moves puzzle elements forward by steps that are recorded as flags. On entering a waiting state
 * an element reads the flag of its step: if it is set the element jumps on, otherwise it arms a
 * tap that records the flag and starts the move. Progress therefore lives in the flags of MyVar
 * and not in the element, so one that starts again at state 1 finds its own way back. Steps that
 * animate hold the input lock from the tap until a late state or the end of a fade. The bottle
 * classes work as a pair: the target starts a pour, and the pour calls the target back when it
 * ends.
 */
#include "game/puzzles/reveals.h"

#include <string>

#include "game/inventory/use.h"
#include "game/puzzles/kit.h"
#include "game/puzzles/stepping.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"
#include "runtime/tween.h"

namespace mg::game::puzzles {

namespace {

constexpr double kFadeMs = 300;

bool flag(const Behaviour& b, const char* name) {
  return myVar(b).flag(name);
}

void setFlag(const Behaviour& b, const char* name) {
  myVar(b).setFlag(name, true);
}

// A step of a reveal taken: recorded, and something opens with a sound.
void reveal(const Behaviour& b, const char* name) {
  setFlag(b, name);
  shell::Ads::of(b).playSound("unlock");
}

// --- Staged machine ----------------------------------------------------------------------------

// Four steps, each recorded; its last lights three lamps in the colours the colour lock wants.
class StagedMachine : public LockingBehaviour {
 public:
  StagedMachine(std::shared_ptr<const plan::Plan> house) : house_(std::move(house)) {}

  // The ops and the taps armed in onEnter run the same methods, so a method can be called in any
  // state and has to check the state itself.
  void onCreate() override {
    fields.op("mcs", [this](const ValueList&) { mcs(); });
    fields.op("mcs1", [this](const ValueList&) { mcs1(); });
    fields.op("w1_fun11", [this](const ValueList&) { clickfun11(); });
    fields.op("mc1s", [this](const ValueList&) { mc1s(); });
    fields.op("mc1s1", [this](const ValueList&) { mc1s1(); });
  }

  // Waiting states fall through to the first step not yet taken. With click9 and click10 set but
  // not oil_hit, entry at 1 goes to 2, then to 3, and waits there for the item.
  void onEnter(int state) override {
    switch (state) {
      case 1:
        self().stop();
        if (flag(*this, "click9")) return self().gotoAndStop(2);
        armTap(*this, "cc", "mcs", [this] { mcs(); });
        return;
      case 2:
        self().stop();
        if (flag(*this, "click10")) return self().gotoAndStop(3);
        if (Element* star = self().child("star")) star->alpha = 0;
        armTap(*this, "c1c", "mcs1", [this] { mcs1(); });
        return;
      case 3:
        self().stop();
        if (flag(*this, "oil_hit")) return self().gotoAndStop(4);
        armTap(*this, "w1", "w1_fun11", [this] { clickfun11(); });
        return;
      case 4:
        self().stop();
        if (flag(*this, "click11")) return self().gotoAndStop("b1");
        armTap(*this, "cc1", "mc1s", [this] { mc1s(); });
        return;
      case 5:
        // The animation started by mc1s runs with input locked from here to state 11, one state
        // before it comes to rest at 12.
        lockInput();
        return;
      case 11:
        unlockInput();
        return;
      case 12:
        self().stop();
        if (flag(*this, "click12")) return self().gotoAndStop("b2");
        armTap(*this, "cc2", "mc1s1", [this] { mc1s1(); });
        return;
      case 13:
        self().stop();
        lightLamps();
        return;
    }
  }

 private:
  void mcs() {
    if (self().state() != 1) return;
    self().gotoAndStop(2);
    reveal(*this, "click9");
  }

  void mcs1() {
    // The state stays 2 during the whole fade, so the state test alone would let a second call
    // through; the held lock is what stops it.
    if (self().state() != 2 || holdsLock()) return;
    lockInput();
    // Recorded before the fade starts: if the element is left halfway, the next entry to state 2
    // goes straight on to 3.
    reveal(*this, "click10");
    Element* star = self().child("star");
    // With no star there is no tween to call radeFun2, so it is called here; otherwise the lock
    // would stay held.
    if (!star) return radeFun2();
    tweens().to(*star, kFadeMs, {{"alpha", 1}}, Ease::Linear, [this] { radeFun2(); });
  }

  void radeFun2() {
    unlockInput();
    if (Element* star = self().child("star")) star->alpha = 1;
    self().gotoAndStop(3);
  }

  void clickfun11() {
    if (self().state() != 3) return;
    // A wrong item, or none, is refused and leaves the state, the flag and the armed tap as they
    // were.
    if (!inventory::isSelected(*this, 43)) return inventory::refuse(*this);
    // The flag comes before the item is spent, so there is no moment when the item is gone and the
    // step unrecorded.
    setFlag(*this, "oil_hit");
    inventory::useSelected(*this);
    self().gotoAndStop(4);
  }

  void mc1s() {
    if (self().state() != 4) return;
    self().gotoAndPlay(5);
    reveal(*this, "click11");
  }

  void mc1s1() {
    if (self().state() != 12) return;
    self().gotoAndPlay("b2");
    reveal(*this, "click12");
  }

  // The lamps show, left to right, the colour lock's wheels the plan says this clue gives.
  void lightLamps() {
    if (!house_) return;
    const plan::Element* me = planEntry(*house_, self().className());
    if (!me) return;
    for (const plan::Clue& clue : me->clues) {
      const plan::Element* lock = house_->element(clue.forElement);
      if (!lock || !lock->wheels) continue;
      // Positions are wheel numbers counted from 1, and the place in the list picks the lamp. With
      // positions 3, 1 and solution 2, 5, 4, lamp1 goes to state 4 and lamp2 to state 2. A further
      // clue starts again at lamp1 and overwrites what the earlier one set.
      for (std::size_t i = 0; i < clue.positions.size(); ++i) {
        const int wheel = clue.positions[i];
        // A wheel number outside the solution leaves its lamp alone; without this test the index
        // below would run outside the solution.
        if (wheel < 1 || wheel > static_cast<int>(lock->wheels->solution.size())) continue;
        if (Element* lamp = self().child("lamp" + std::to_string(i + 1)))
          lamp->gotoAndStop(lock->wheels->solution[wheel - 1]);
      }
    }
  }

  std::shared_ptr<const plan::Plan> house_;
};

// --- Tap reveals -------------------------------------------------------------------------------

class MarkedTapReveal : public Behaviour {
 public:
  void onCreate() override {
    fields.op("mcs", [this](const ValueList&) { mcs(); });
  }
  void onEnter(int state) override {
    // Both the waiting and the revealed state are still pictures, so the stop applies whatever the
    // state; only state 1 has a tap to arm.
    self().stop();
    if (state != 1) return;
    if (flag(*this, "click21")) return self().gotoAndStop(2);
    armTap(*this, "cc", "mcs", [this] { mcs(); });
  }

 private:
  void mcs() {
    if (self().state() != 1) return;
    self().gotoAndStop(2);
    reveal(*this, "click21");
  }
};

// A tap in state 1 fades in the star and the knife, and the end of the star's fade leads to state
// 2, where the rewards are laid out.
class KnifeReveal : public LockingBehaviour {
 public:
  // The name given to the reward spots is the one this class is registered under, so the two have
  // to change together.
  explicit KnifeReveal(std::shared_ptr<const plan::Plan> house)
      : rewards_(std::move(house), "Symbol38_483") {}

  void onCreate() override {
    rewards_.bind(*this);
    fields.op("mcs", [this](const ValueList&) { mcs(); });
  }

  void onEnter(int state) override {
    self().stop();
    if (state == 2) return rewards_.layOut(*this);
    // Reached in any state but 2. A reveal already recorded skips the fade and goes directly to
    // the rewards.
    if (flag(*this, "click6")) return self().gotoAndStop(2);
    // Both start invisible so that the fades in mcs have something to raise from 0 to 1.
    for (const char* c : {"star", "knife"})
      if (Element* e = self().child(c)) e->alpha = 0;
    armTap(*this, "cc", "mcs", [this] { mcs(); });
  }

 private:
  void mcs() {
    if (self().state() != 1 || holdsLock()) return;
    // Recorded ahead of the 300 ms fade, so leaving during it does not lose the reveal.
    reveal(*this, "click6");
    lockInput();
    // The knife's tween has no callback of its own. It runs as long as the star's, whose callback
    // finishes the step for both.
    if (Element* knife = self().child("knife")) tweens().to(*knife, kFadeMs, {{"alpha", 1}});
    Element* star = self().child("star");
    if (!star) return fadeFun2();
    tweens().to(*star, kFadeMs, {{"alpha", 1}}, Ease::Linear, [this] { fadeFun2(); });
  }

  void fadeFun2() {
    unlockInput();
    // Both are set to full alpha here, so the knife is not left short of it if its tween has not
    // taken its last step when the star's ends.
    for (const char* c : {"star", "knife"})
      if (Element* e = self().child(c)) e->alpha = 1;
    self().gotoAndStop(2);
  }

  RewardSpots rewards_;
};

// A tap plays the opening from state 2 to state 43, where the rewards are laid out. Input is
// locked at the tap and freed at 42, one state before the rest.
class PieceTwoReveal : public LockingBehaviour {
 public:
  explicit PieceTwoReveal(std::shared_ptr<const plan::Plan> house)
      : rewards_(std::move(house), "Symbol74copy3_563") {}

  void onCreate() override {
    rewards_.bind(*this);
    fields.op("mcs", [this](const ValueList&) { mcs(); });
  }

  void onEnter(int state) override {
    if (state == 1) {
      self().stop();
      // The jump goes to the label and not through the animation, so mcs takes no lock on this
      // path.
      if (flag(*this, "click7")) return self().gotoAndStop("a3");
      armTap(*this, "cc", "mcs", [this] { mcs(); });
    } else if (state == 42) {
      unlockInput();
    } else if (state == 43) {
      self().stop();
      rewards_.layOut(*this);
    }
  }

 private:
  void mcs() {
    // Playing from 2 leaves state 1, so a repeated call while the animation runs ends here.
    if (self().state() != 1) return;
    reveal(*this, "click7");
    lockInput();
    self().gotoAndPlay(2);
  }

  RewardSpots rewards_;
};

// Shows the result of PieceTwoReveal elsewhere: it reads that class's click7 but sets nothing
// itself. The flags are read on entering a state, so a change made while it is showing appears at
// the next entry.
class PieceTwoView : public Behaviour {
 public:
  void onEnter(int state) override {
    self().stop();
    if (state == 1 && flag(*this, "click7")) return self().gotoAndStop(3);
    if (state == 3 && flag(*this, "piece2_taken"))
      if (Element* piece = self().child("piece2")) piece->visible = false;
  }
};

// --- Bottle pour -------------------------------------------------------------------------------

// One class for both bottles: its holder says which liquid it pours before playing it.
class PourAnimation : public Behaviour {
  MG_BEHAVIOUR_KIND(PourAnimation, Behaviour)

  void pour(const std::string& liquid) {
    // Stored before playing, because onEnter reads it for state 2 to choose which bottle and
    // stream to show.
    liquid_ = liquid;
    shell::Ads::of(*this).playSound("pour");
    self().gotoAndPlay(2);
  }

  void onEnter(int state) override {
    // Done again on entering any state, so a part that first appears in a later state is set as
    // well. For "red", red_bottle and red_stream show and the green pair is hidden; before the
    // first pour both pairs are hidden.
    for (const char* other : {"red", "green"}) {
      const bool shown = liquid_ == other;
      for (const std::string& part :
           {std::string(other) + "_bottle", std::string(other) + "_stream"})
        if (Element* e = self().child(part)) e->visible = shown;
    }
    if (state == 1) {
      self().stop();
    } else if (state == 16) {
      // The bottle was used under the holder's lock; the pour lets it go.
      shell::Ads::of(*this).EnabledFunc();
    } else if (state == 17) {
      // The pour rests here and reports to its parent by field name, so it needs to know nothing
      // of the parent's type. A later pour starts again from state 2.
      self().stop();
      if (Element* target = self().parent())
        if (target->behaviour()) target->behaviour()->fields.call("checkfun", {});
    }
  }

 private:
  std::string liquid_;
};

// Takes two items in either order. Each use sets that bottle's flag and starts its pour, and the
// finished pour calls checkfun, which opens the target only when both bottles have been used.
class BottlePourTarget : public Behaviour {
 public:
  void onCreate() override {
    fields.op("clickfun1", [this](const ValueList&) { clickfun1(); });
    fields.op("checkfun", [this](const ValueList&) { checkfun(); });
  }

  void onEnter(int state) override {
    if (state == 1) {
      self().stop();
      if (flag(*this, "bottles_hit")) return self().gotoAndStop("a3");
      // What was poured on an earlier visit still colours the basin.
      if (Element* red = self().child("red_in")) red->visible = flag(*this, "bottle1_hit");
      if (Element* green = self().child("green_in")) green->visible = flag(*this, "bottle2_hit");
      armTap(*this, "w1", "w1_fun11", [this] { clickfun1(); });
    } else if (state == 9) {
      shell::Ads::of(*this).EnabledFunc();
    } else if (state == 10) {
      self().stop();
    }
  }

 private:
  void clickfun1() {
    // Until the skulls flag is set a tap does nothing at all; not even a wrong item is refused.
    if (self().state() != 1 || !flag(*this, "skulls")) return;
    if (inventory::isSelected(*this, 62)) {
      // The numbers cross over: item 62 sets bottle1_hit but plays d2, and item 63 sets
      // bottle2_hit but plays d1.
      use("bottle1_hit", "d2", "red");
    } else if (inventory::isSelected(*this, 63)) {
      use("bottle2_hit", "d1", "green");
    } else {
      inventory::refuse(*this);
    }
  }

  void use(const char* hit, const char* animation, const char* liquid) {
    // Set before the test for both flags below, so the second bottle sees its own flag and the
    // order of the two does not matter.
    setFlag(*this, hit);
    inventory::useSelected(*this);
    // The second bottle opens the target at once, with the bottle leaving the bar (and the clue
    // page with it): a save taken during the pour must not hold both bottles gone and the
    // target shut. The pour still plays before the target opens.
    if (flag(*this, "bottle1_hit") && flag(*this, "bottle2_hit")) {
      shell::Ads::of(*this).fields.call("cluefun1", {});
      setFlag(*this, "bottles_hit");
    }
    // Held for the length of the pour and released by PourAnimation on reaching its state 16.
    shell::Ads::of(*this).DisabledFunc();
    if (Element* d = self().child(animation))
      if (auto* pour = d->as<PourAnimation>()) return pour->pour(liquid);
    // Reached only when there is no pour to run, so the lock taken above is released here instead.
    shell::Ads::of(*this).EnabledFunc();
  }

  void checkfun() {
    // The call after the first bottle ends here because bottles_hit is not yet set. The state test
    // keeps the opening from being started twice.
    if (!flag(*this, "bottles_hit") || self().state() != 1) return;
    shell::Ads::of(*this).playSound("unlock");
    self().gotoAndPlay(2);
  }
};

// --- Wheel animation ---------------------------------------------------------------------------

// Plays from the moment it is shown, every time: nothing reads the flag it sets.
class WheelAnimation : public LockingBehaviour {
 public:
  void onEnter(int state) override {
    // Locked from state 2 to 35, so input is free again one state before the animation rests at
    // 36.
    if (state == 2) lockInput();
    if (state == 35) unlockInput();
    if (state == 36) {
      self().stop();
      setFlag(*this, "wheeldone");
    }
  }
};

}  // namespace

// Classes that need the plan get a factory holding a share of it, which keeps the plan alive for
// elements made long after this call returns.
void registerReveals(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house) {
  registry.add("Symbol114_676", [house] { return std::make_unique<StagedMachine>(house); });
  registry.add<MarkedTapReveal>("Symbol27_233");
  registry.add("Symbol38_483", [house] { return std::make_unique<KnifeReveal>(house); });
  registry.add("Symbol74copy3_563", [house] { return std::make_unique<PieceTwoReveal>(house); });
  registry.add<PieceTwoView>("Symbol71_561");
  registry.add<PourAnimation>("Symbol2copy2_315");
  registry.add<BottlePourTarget>("Symbol4copy4_310");
  registry.add<WheelAnimation>("Symbol153_511");
}

}  // namespace mg::game::puzzles
