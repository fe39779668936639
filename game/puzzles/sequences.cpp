/*
 * Runs two panels whose buttons must be tapped in the order the plan gives. SequencePanel holds
 * the common path: fun1 arms the buttons, a tap goes to fun2, which adds the button's name to the
 * entry, lets the subclass show the press, and tests the entry. A match with all gates set records
 * the done flag and calls the subclass's opened. The entry must be reset, which also gives it the
 * answer, before the buttons are armed. The skull panel adds progress marks and rewards, while the
 * ending panel puts two item uses before its puzzle and a last tap after it.
 */
#include "game/puzzles/sequences.h"

#include <string>

#include "game/inventory/inventory.h"
#include "game/inventory/use.h"
#include "game/puzzles/kit.h"
#include "game/scenes/hotspots.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"

namespace mg::game::puzzles {

// Counts the places where the entry differs from the answer, once it is at least as long. Against
// ABC, the entry AB gives 0 because it is unfinished, ABD gives 1, and ABCD gives 1 for the place
// beyond the end.
int SequenceEntry::failures() const {
  if (entry_.size() < answer_.size()) return 0;
  int n = 0;
  for (std::size_t i = 0; i < entry_.size(); ++i)
    if (i >= answer_.size() || entry_[i] != answer_[i]) ++n;
  return n;
}

namespace {

// What the plan says of a panel: its buttons and answer, and the step that solves it.
struct PanelPlan {
  plan::Buttons buttons;
  std::vector<std::string> gates;
  std::string done;
  std::vector<int> drops;
};

// An element without buttons yields an empty set. If there are several Solve actions the last one
// wins, and only its first flag is kept as the done flag.
PanelPlan panelPlan(const plan::Element& def) {
  PanelPlan p;
  if (def.buttons) p.buttons = *def.buttons;
  for (const plan::Action& a : def.actions)
    if (a.kind == plan::Action::Kind::Solve) {
      p.gates = a.after;
      p.done = a.sets.empty() ? std::string() : a.sets.front();
      p.drops = a.drops;
    }
  return p;
}

// The shared part of both panels: arm the buttons, take a tap into the entry, test it.
class SequencePanel : public Behaviour {
 protected:
  explicit SequencePanel(PanelPlan p) : plan_(std::move(p)) {}

  void onCreate() override {
    fields.op("fun1", [this](const ValueList&) { fun1(); });
    fields.op("fun2", [this](const ValueList& args) {
      if (!args.empty()) fun2(args[0].asText());
    });
    fields.bind(
        "str", [this] { return Value(entry_.text()); }, nullptr);
    fields.bind(
        "str1", [this] { return Value(plan_.buttons.answer); }, nullptr);
  }

  void fun1() {
    // A name in the plan with no child to match is passed over.
    for (const std::string& name : plan_.buttons.names)
      if (Element* b = self().child(name)) {
        // A button has two looks, untapped and tapped; it rests on the first until tapped
        // rather than flickering between them as a many-state element would.
        b->gotoAndStop(1);
        // The name is captured by value because the tap comes after the loop has ended.
        b->arm(PointerKind::Tap, "fun2", [this, name](const PointerEvent&) { fun2(name); });
      }
  }
  void fun2(const std::string& name) {
    Element* b = self().child(name);
    if (!b) return;
    // The entry only grows here, even after a wrong answer; it starts over when the panel next
    // enters its puzzle state.
    entry_.append(name);
    shell::Ads::of(*this).playSound("press");
    log("str=" + entry_.text());
    pressed(*b);
    // A tap after the panel has opened (in its closing pause) changes nothing.
    for (int i = entry_.failures(); i > 0; --i) log("fail=");
    // A right entry with a gate still unset neither fails nor opens. The solved test keeps later
    // taps from opening the panel again.
    if (entry_.matches() && scenes::allSet(*this, plan_.gates) && !solved()) {
      log("sucess");
      // Recorded before opened, which may wait or animate, so a player who leaves in between finds
      // the panel solved.
      myVar(*this).setFlag(plan_.done, true);
      opened();
    }
  }
  // How the tapped button answers.
  virtual void pressed(Element& button) = 0;
  // The whole entry matched with every gate set.
  virtual void opened() = 0;

  void resetEntry() { entry_.reset(plan_.buttons.answer); }
  bool solved() const { return myVar(*this).flag(plan_.done); }
  void log(const std::string& line) const { shell::Ads::of(*this).log(line); }

  PanelPlan plan_;
  SequenceEntry entry_;
};

// --- Skull sequence panel: states 1 puzzle, 2 open
// ------------------------------------------------

class SkullPanel : public SequencePanel {
 public:
  // After a tap the panel takes no input for this long, and then the button returns to its first
  // look.
  static constexpr double kPauseMs = 250;
  // Longer than kPauseMs, and both are started by the same last tap: the press ends at 250 ms,
  // input is released, and the panel opens at 310 ms.
  static constexpr double kOpenMs = 310;

  SkullPanel(std::shared_ptr<const plan::Plan> house, const plan::Element& def)
      : SequencePanel(panelPlan(def)), rewards_(house, def.className) {}

  void onCreate() override {
    SequencePanel::onCreate();
    rewards_.bind(*this);
  }
  void onEnter(int state) override {
    self().stop();
    if (state == 1) {
      resetEntry();
      // Cleared before showEntry, which fills marks by this count.
      taps_ = 0;
      showEntry();
      if (solved()) {
        self().gotoAndStop(2);
        return;
      }
      fun1();
    } else if (state == 2) {
      rewards_.layOut(*this);
    }
  }

 private:
  void pressed(Element& b) override {
    ++taps_;
    showEntry();
    // Moves to the next look but not past the last: a button with two states goes from 1 to 2, one
    // with a single state stays at 1.
    b.gotoAndStop(std::min(b.state() + 1, b.stateCount()));
    if (Element* ss = b.child("ss")) ss->gotoAndPlay(2);
    shell::Ads& ads = shell::Ads::of(*this);
    ads.DisabledFunc();
    if (Element* mm = self().child("mm")) mm->visible = false;
    // The button is looked up again by name because it may no longer be there when the pause ends.
    after(kPauseMs, [this, name = b.name] {
      shell::Ads::of(*this).EnabledFunc();
      if (Element* mm = self().child("mm")) mm->visible = true;
      if (Element* b = self().child(name)) b->gotoAndStop(1);
    });
  }
  void opened() override {
    // Removed at once, along with the done flag, and not after the delay, so leaving early cannot
    // leave these items behind.
    for (int id : plan_.drops) shell::Ads::of(*this).inventory().removeItem(id);
    after(kOpenMs, [this] {
      shell::Ads::of(*this).playSound("unlock");
      self().gotoAndStop(2);
    });
  }

  // The marks above the panel: one filled per tap of the entry so far; all empty again once
  // the entry is as long as the answer and so judged (a spoilt entry stays judged).
  void showEntry() {
    const bool judged = entry_.text().size() >= plan_.buttons.answer.size() && taps_ > 0;
    // Stops at the first missing number, so the marks have to be named from mark1 without a gap.
    // With one-letter buttons and an answer of four, taps one to three fill that many marks and
    // the fourth empties them all.
    for (int k = 1;; ++k) {
      Element* mark = self().child("mark" + std::to_string(k));
      if (!mark) break;
      mark->gotoAndStop(!judged && k <= taps_ ? 2 : 1);
    }
  }

  RewardSpots rewards_;
  int taps_ = 0;
};

// The glint over a skull button: played from its state 2, it comes to rest on its empty first
// state.
class ButtonGlint : public Behaviour {
 public:
  void onEnter(int state) override {
    if (state == 1) self().stop();
  }
};

// --- Ending panel
// ---------------------------------------------------------------------------------

class EndingPanel : public SequencePanel {
 public:
  static constexpr double kGlowMs = 200;
  // States reached by number; the panel's other stops are found by label.
  enum : int {
    kFirstHit = 1,
    kSecondHit = 2,
    kFirstAnimation = 3,
    kFirstAnimationDone = 15,
    kClosingDone = 107,
  };

  EndingPanel(std::shared_ptr<const plan::Plan> house, const plan::Element& def)
      : SequencePanel(panelPlan(def)), house_(std::move(house)) {
    for (const plan::Action& a : def.actions) {
      // The first two Use actions, in plan order, become the uses for w1 and w2; further ones are
      // ignored.
      if (a.kind == plan::Action::Kind::Use && uses_ < 2) use_[uses_++] = a;
      if (a.kind == plan::Action::Kind::Tap && a.control == "tt" && !a.sets.empty())
        final_ = a.sets.front();
    }
  }

  void onCreate() override {
    SequencePanel::onCreate();
    fields.op("mca", [this](const ValueList&) { mca(); });
    fields.op("mcc", [this](const ValueList&) { mcc(); });
    fields.op("mcc1", [this](const ValueList&) { mcc1(); });
    glow_.kind = Filter::Kind::Glow;
    glow_.color = Color{0xFF, 0xFF, 0x00, 0xFF};
    glow_.blurX = glow_.blurY = 4;
    glow_.strength = 3;
  }

  // Skips finished steps like a chain: with both items used and the puzzle solved, entry at state
  // 1 passes through 2 and a4 and waits at a6 for the last tap. The puzzle itself is at ass,
  // entered from a4 by mm and left by Down_btn.
  void onEnter(int state) override {
    MyVar& mv = myVar(*this);
    if (state == kFirstHit) {
      self().stop();
      if (used(0)) return self().gotoAndStop(kSecondHit);
      armUse("w1", "w1_fun11", 0, [this] { self().gotoAndStop(kSecondHit); });
    } else if (state == kSecondHit) {
      self().stop();
      if (used(1)) return self().gotoAndStop("a4");
      armUse("w2", "w2_fun111", 1, [this] {
        shell::Ads::of(*this).DisabledFunc();
        self().gotoAndPlay(kFirstAnimation);
      });
    } else if (state == kFirstAnimationDone || state == kClosingDone) {
      // At state 15 this releases the lock taken when the second item was used.
      shell::Ads::of(*this).EnabledFunc();
    } else if (at(state, "a4")) {
      self().stop();
      if (solved()) return self().gotoAndStop("a6");
      armTap(*this, "mm", "mca", [this] { mca(); });
    } else if (at(state, "ass")) {
      self().stop();
      resetEntry();
      armTap(*this, "Down_btn", "mcc", [this] { mcc(); });
      if (solved()) return self().gotoAndStop("a6");
      // Off while the puzzle has its own Down_btn. Both ways out turn it on again: mcc when the
      // player steps back, and b1 when the puzzle is solved.
      showCloseUpDown(*this, false);
      fun1();
    } else if (at(state, "b1")) {
      showCloseUpDown(*this, true);
    } else if (at(state, "a6")) {
      self().stop();
      if (mv.flag(final_)) return self().gotoAndStop("end");
      armTap(*this, "tt", "mcc1", [this] { mcc1(); });
    } else if (at(state, "b2")) {
      shell::Ads::of(*this).DisabledFunc();
    } else if (at(state, "end")) {
      self().stop();
      // The document leaves the room view; let this entry finish first.
      after(0, [this] { shell::Ads::of(*this).gotoLabel("finalpages"); });
    }
  }

  void mca() { self().gotoAndStop("ass"); }
  void mcc() {
    showCloseUpDown(*this, true);
    self().gotoAndStop("a4");
  }
  void mcc1() {
    // Playing from b2 leaves a6, so a second call cannot start the closing again.
    if (!at(self().state(), "a6")) return;
    myVar(*this).setFlag(final_, true);
    shell::Ads::of(*this).playSound("door");
    self().gotoAndPlay("b2");
  }

 private:
  // `state` is the one the label names (the labels after it cover the animations' states too).
  bool at(int state, const char* label) const {
    auto s = self().def().stateOf(label);
    // An unknown label matches no state.
    return s && *s == state;
  }
  bool used(int k) const {
    // A use for which the plan gives no flag counts as not yet done.
    return !use_[k].sets.empty() && myVar(*this).flag(use_[k].sets.front());
  }
  void armUse(const char* control, const std::string& key, int k, Callback<void()> then) {
    armTap(*this, control, key, [this, k, then = std::move(then)] {
      if (!inventory::isSelected(*this, use_[k].item)) return inventory::refuse(*this);
      // All flags are set before the item is spent and before the panel moves on.
      for (const std::string& f : use_[k].sets) myVar(*this).setFlag(f, true);
      inventory::useSelected(*this);
      then();
    });
  }
  void pressed(Element& b) override {
    // Assigned and not added, so tapping a button twice does not stack two glows.
    b.filters = {glow_};
    b.gotoAndStop(std::min(b.state() + 1, b.stateCount()));
    // Only the glow is taken off. Unlike on the skull panel the button keeps its tapped look,
    // until fun1 puts it back to state 1.
    after(kGlowMs, [this, name = b.name] {
      if (Element* b = self().child(name)) b->filters.clear();
    });
  }
  void opened() override {
    shell::Ads::of(*this).playSound("unlock");
    self().gotoAndPlay("b1");
  }

  std::shared_ptr<const plan::Plan> house_;
  plan::Action use_[2];
  int uses_ = 0;
  // Stands unless the plan has a Tap action on tt that sets a flag.
  std::string final_ = "reach1";
  Filter glow_;
};

}  // namespace

void registerSequences(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house) {
  // Needs nothing from the plan, so it is registered even when there is none.
  registry.add<ButtonGlint>("SkullButtonGlint");
  if (!house) return;
  // The factory keeps the shared plan beside the plain pointer, because the element belongs to the
  // plan and has to outlive this call.
  if (const plan::Element* skull = planEntry(*house, "Symbol76_575"); skull && skull->buttons)
    registry.add(skull->className,
                 [house, skull] { return std::make_unique<SkullPanel>(house, *skull); });
  if (const plan::Element* end = planEntry(*house, "dsfSymbol118_701"); end && end->buttons)
    registry.add(end->className,
                 [house, end] { return std::make_unique<EndingPanel>(house, *end); });
}

}  // namespace mg::game::puzzles
