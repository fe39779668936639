/*
 * Runs the wheel locks, each a NumberLock set up from a LockRow and the plan element of the same
 * class. The small view leads to the zoomed one, where a tap on a wheel runs FunCall, and
 * NumberFunDone compares the faces with the plan's solution. Success is kept as a flag in MyVar,
 * which later entries read to skip the wheels. The kinds differ in their state numbers, in when
 * the faces are checked and in what success does.
 */
#include "game/puzzles/locks.h"

#include <algorithm>

#include "game/inventory/inventory.h"
#include "game/inventory/use.h"
#include "game/puzzles/kit.h"
#include "game/scenes/hotspots.h"
#include "game/scenes/pickups.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"
#include "runtime/tween.h"

namespace mg::game::puzzles {

namespace {

// The symbol lock's small view stops opening once these three are taken (55 is the plus lock's
// candle, which the symbol lock's picture also shows a place for).
const std::vector<std::string> kSymbolSpent = {"wheel2_taken", "candle3_taken", "candle4_taken"};

constexpr double kStarFadeMs = 300;

struct States {
  int small, zoomed, open;
};
// The rotation lock spends states 1 and 2 on placing an item and on the view after it, so its
// wheels come only at 4.
States statesOf(LockKind k) {
  switch (k) {
    case LockKind::Rotation:
      return {1, 4, 5};
    case LockKind::Counter:
      return {1, 2, 3};
    default:
      return {1, 2, 4};
  }
}

// Keeps references to its row and to the plan's wheels, so both must outlive it: the rows are
// static, and house_ holds the plan.
class NumberLock : public Behaviour {
 public:
  NumberLock(std::shared_ptr<const plan::Plan> house, const LockRow& row, const plan::Element& def)
      : house_(std::move(house)), row_(row), states_(statesOf(row.kind)), wheels_(*def.wheels) {
    for (const plan::Action& a : def.actions) {
      if (a.kind == plan::Action::Kind::Solve) {
        // The solve action's first flag marks the lock as solved, its after list must be set
        // first, and its drops leave the inventory on success. If there were several such actions,
        // the last would count.
        done_ = a.sets.empty() ? std::string() : a.sets.front();
        gates_ = a.after;
        drops_ = a.drops;
      } else if (a.kind == plan::Action::Kind::Use) {
        use_ = a;
      } else if (a.kind == plan::Action::Kind::Take && !a.control.empty()) {
        // A take that waits for nothing lies in the small view (the symbol lock's book).
        (a.after.empty() ? smallTakes_ : rewards_).push_back(a);
      }
    }
  }

  void onCreate() override {
    fields.op("mcs", [this](const ValueList&) { mcs(); });
    fields.op("mcsw", [this](const ValueList&) { mcsw(); });
    fields.op("NumberFun", [this](const ValueList&) { NumberFun(); });
    fields.op("NumberFunDone", [this](const ValueList&) { NumberFunDone(); });
    fields.op("FunCall", [this](const ValueList& args) {
      if (!args.empty() && args[0].isNumber()) FunCall(static_cast<int>(args[0].asReal()));
    });
    fields.bind("Fclip", Fclip);
    // The handlers refer to the elements of these two lists, so neither may grow or shrink after
    // the constructor.
    for (const auto* list : {&rewards_, &smallTakes_})
      for (const plan::Action& a : *list)
        fields.op(a.control + "_fun_2",
                  [this, &a](const ValueList&) { scenes::takeItem(*this, self(), a); });
  }

  void onEnter(int state) override {
    self().stop();
    switch (row_.kind) {
      case LockKind::Rotation:
        return enterRotation(state);
      case LockKind::Counter:
        return enterCounter(state);
      default:
        return enterCommon(state);
    }
  }

  // --- The lock's operations -------------------------------------------------------------------
  void mcs() {
    // The solved symbol lock's small view can still take taps, so one must lead straight to the
    // open view, past the wheels.
    if (row_.kind == LockKind::Symbol && solved())
      self().gotoAndStop(states_.open);
    else
      self().gotoAndStop(states_.zoomed);
  }
  void mcsw() {
    if (Element* own = self().child("Down_btn")) own->visible = false;
    showCloseUpDown(true);
    // The rotation lock falls back to its prepared state, not to the empty recess.
    self().gotoAndStop(row_.kind == LockKind::Rotation ? 2 : states_.small);
  }
  void NumberFun() {
    for (std::size_t k = 1; k <= wheels_.solution.size(); ++k)
      if (Element* w = wheel(k))
        w->arm(PointerKind::Tap, "FunCall",
               [this, k](const PointerEvent&) { FunCall(static_cast<int>(k)); });
  }
  void FunCall(int k) {
    Element* w = wheel(static_cast<std::size_t>(k));
    if (!w) return;
    Fclip = w->name;
    shell::Ads::of(*this).playSound("wheel");
    // The last face is followed by the first: with 4 states, a wheel at 4 goes to 1 and one at 2
    // goes to 3.
    w->gotoAndStop(w->state() >= w->stateCount() ? 1 : w->state() + 1);
    // The rotation lock waits for a tap on btn to be judged; the others are judged after each
    // step.
    if (row_.kind != LockKind::Rotation) NumberFunDone();
  }
  void NumberFunDone() {
    if (!showsSolution()) return;
    MyVar& mv = myVar(*this);
    // The counter only records its flag and stays in its state with the wheels armed. The sound
    // depends on solved(), so it must be asked before the flag is set.
    if (row_.kind == LockKind::Counter) {
      if (!solved()) shell::Ads::of(*this).playSound("unlock");
      mv.setFlag(done_, true);
      return;
    }
    // Right faces with a gate still unset do nothing until the next check. The solved test keeps a
    // repeated call from dropping items and opening the lock twice.
    if (!scenes::allSet(*this, gates_) || solved()) return;
    shell::Ads& ads = shell::Ads::of(*this);
    ads.DisabledFunc();
    for (int id : drops_) ads.inventory().removeItem(id);
    for (std::size_t k = 1; k <= wheels_.solution.size(); ++k)
      if (Element* w = wheel(k)) {
        w->off(PointerKind::Tap, "FunCall");
        w->buttonMode = false;
      }
    // Set before the delay, so a lock entered again meanwhile already counts as solved.
    mv.setFlag(done_, true);
    after(row_.openDelayMs, [this] {
      showCloseUpDown(true);
      shell::Ads::of(*this).EnabledFunc();
      shell::Ads::of(*this).playSound("unlock");
      self().gotoAndStop(states_.open);
    });
  }

  std::string Fclip;  // the wheel tapped last

 private:
  bool solved() const { return myVar(*this).flag(done_); }
  Element* wheel(std::size_t k) const { return self().child("d" + std::to_string(k)); }
  bool showsSolution() const {
    for (std::size_t k = 1; k <= wheels_.solution.size(); ++k) {
      Element* w = wheel(k);
      // Wheels count from 1, the solution from 0: for a solution of 3, 1 the wheels d1 and d2 must
      // stand at states 3 and 1. A missing wheel counts as wrong.
      if (!w || w->state() != wheels_.solution[k - 1]) return false;
    }
    return true;
  }
  void showCloseUpDown(bool shown) { puzzles::showCloseUpDown(*this, shown); }
  void armOwnDown() {
    if (Element* own = self().child("Down_btn")) {
      own->visible = true;
      own->arm(PointerKind::Tap, "mcsw", [this](const PointerEvent&) { mcsw(); });
    }
  }
  void arm(const char* child, const std::string& key, Callback<void()> fn) {
    if (Element* c = self().child(child))
      c->arm(PointerKind::Tap, key, [fn = std::move(fn)](const PointerEvent&) { fn(); });
  }
  void layOutRewards() {
    // The open state stands in the close-up, whose Down button is the way out.
    showCloseUpDown(true);
    scenes::layOutPickups(*this, self(), rewards_);
  }
  // Wheels rest on the face they are turned to.
  void stopWheels() {
    for (std::size_t k = 1; k <= wheels_.solution.size(); ++k)
      if (Element* w = wheel(k)) w->stop();
  }
  // A solved lock moves on to the open state without arming its wheels; layOutRewards there shows
  // the close-up's Down button again, which is hidden here.
  void enterZoomed() {
    stopWheels();
    showCloseUpDown(false);
    armOwnDown();
    if (solved()) {
      self().gotoAndStop(states_.open);
      return;
    }
    NumberFun();
  }

  void enterCommon(int state) {
    if (state == states_.small) {
      if (row_.kind == LockKind::Symbol) {
        // Laid out before the spent test, so that an item left here can still be taken once the
        // view no longer opens.
        scenes::layOutPickups(*this, self(), smallTakes_);
        if (scenes::allSet(*this, kSymbolSpent)) return;
      } else if (solved()) {
        self().gotoAndStop(states_.open);
        return;
      }
      arm("cc", "mcs", [this] { mcs(); });
    } else if (state == states_.zoomed) {
      enterZoomed();
    } else if (state == states_.open) {
      layOutRewards();
    }
  }

  void enterRotation(int state) {
    MyVar& mv = myVar(*this);
    const std::string placed = use_.sets.empty() ? std::string() : use_.sets.front();
    if (state == 1) {
      if (mv.flag(placed)) {
        self().gotoAndStop(2);
        return;
      }
      if (Element* star = self().child("star")) star->alpha = 0;
      arm("w1", "w1_fun", [this, placed] {
        if (!inventory::isSelected(*this, use_.item)) return inventory::refuse(*this);
        // Recorded before the fade, so if the player leaves midway, state 1 passes on to 2 the
        // next time.
        myVar(*this).setFlag(placed, true);
        inventory::useSelected(*this);
        shell::Ads::of(*this).DisabledFunc();
        Element* star = self().child("star");
        if (!star) return placeDone();
        // The fade may end after the element is gone, so the weak pointer is tried before this is
        // used.
        std::weak_ptr<Element> alive = self().shared_from_this();
        tweens().to(*star, kStarFadeMs, {{"alpha", 1}}, Ease::Linear, [this, alive] {
          if (!alive.lock()) return;
          placeDone();
        });
      });
    } else if (state == 2) {
      if (solved()) {
        self().gotoAndStop(states_.open);
        return;
      }
      arm("w2", "w2_fun", [this] { self().gotoAndStop(states_.zoomed); });
    } else if (state == states_.zoomed) {
      enterZoomed();
      // A solved lock has already been moved to the open state by enterZoomed, and btn must not be
      // armed there.
      if (self().state() == states_.zoomed)
        arm("btn", "NumberFunDone", [this] { NumberFunDone(); });
    } else if (state == states_.open) {
      layOutRewards();
    }
  }
  // Reached with or without a star to fade; it releases the input lock taken at the tap.
  void placeDone() {
    shell::Ads::of(*this).EnabledFunc();
    if (Element* star = self().child("star")) star->alpha = 1;
    self().gotoAndStop(2);
  }

  void enterCounter(int state) {
    MyVar& mv = myVar(*this);
    // State 3 must return first, or numberdone would send it to itself again.
    if (state == 3) return;
    if (mv.flag("numberdone")) {
      self().gotoAndStop(3);
      return;
    }
    if (state == 1) {
      arm("cc", "mcclick", [this] { self().gotoAndStop(2); });
    } else if (state == 2) {
      stopWheels();
      // Here numberdone is unset. If done_ is set all the same, the wheels get no taps and wheel 1
      // returns to its solution face.
      if (!solved()) return NumberFun();
      if (Element* w = wheel(1)) {
        w->gotoAndStop(wheels_.solution.front());
        w->buttonMode = false;
      }
    }
  }

  std::shared_ptr<const plan::Plan> house_;  // keeps the plan's wheels alive
  const LockRow& row_;
  States states_;
  const plan::Wheels& wheels_;
  std::string done_;
  std::vector<std::string> gates_;
  std::vector<int> drops_;
  plan::Action use_;
  std::vector<plan::Action> rewards_, smallTakes_;
};

}  // namespace

const std::vector<LockRow>& lockRows() {
  static const std::vector<LockRow> rows = {
      {"Symbol102_628", LockKind::Common, 200},   // plus lock
      {"Symbol109_668", LockKind::Symbol, 200},   // symbol lock
      {"Symbol40_487", LockKind::Common, 200},    // colour lock
      {"Symbol62_553", LockKind::Common, 200},    // second colour lock
      {"Symbol82_590", LockKind::Common, 200},    // six-wheel lock
      {"Symbol10_208", LockKind::Rotation, 300},  // rotation lock
      {"Symbol282_685", LockKind::Counter, 0},    // reach counter
  };
  return rows;
}

void registerLocks(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house) {
  if (!house) return;
  for (const LockRow& row : lockRows()) {
    auto def = std::find_if(house->elements.begin(), house->elements.end(),
                            [&](const plan::Element& e) { return e.className == row.className; });
    // A class without a plan entry or without wheels gets no behaviour; the constructor relies on
    // wheels being there.
    if (def == house->elements.end() || !def->wheels) continue;
    // Capturing house keeps the plan element behind d alive as long as this factory exists.
    registry.add(row.className,
                 [house, &row, &d = *def] { return std::make_unique<NumberLock>(house, row, d); });
  }
}

}  // namespace mg::game::puzzles
