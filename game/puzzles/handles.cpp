#include "game/puzzles/handles.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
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

constexpr double kTurnStep = 10;         // degrees a handle turns per pointer move
constexpr double kSuccessDelayMs = 300;  // the turned crank rests a moment before its box opens
constexpr double kFadeMs = 300;

// A crank: press the handle, then every pointer move anywhere turns it one step the way the
// finger travels round the crank's centre. Its checkpoints count only in order and only within
// one press; letting go early springs it back.
class Crank : public LockingBehaviour {
 public:
  struct Kind {
    int checkpoints;   // 9 or 4
    const char* flag;  // set on success
    bool knobProbe;    // the handle's child `hit` sweeps the studs, else the handle itself
  };
  explicit Crank(Kind kind) : kind_(kind) {}

  void onCreate() override {
    fields.bind("downHit", downHit_);
    fields.bind("moveHit", moveHit_);
    fields.bind("done", doneFirst_);
    for (int k = 1; k <= kind_.checkpoints; ++k) fields.bind("done" + std::to_string(k), done_[k]);
    fields.op("upFun", [this](const ValueList&) { upFun(); });
  }

  void onEnter(int) override {
    self().stop();
    clearProgress();
    moveHit_ = downHit_ = false;
    if (Element* hand = handle())
      hand->arm(PointerKind::Press, "dwn_Fun", [this](const PointerEvent& ev) { dwn_Fun(ev); });
  }

  void onRemoved() override {
    stopListening();
    LockingBehaviour::onRemoved();
  }

 private:
  Element* handle() const { return self().child("hand1"); }
  Element* ball() const { return self().child("ball"); }
  std::string key() const {
    return "crank:" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
  }

  void clearProgress() {
    done_.fill(false);
    doneFirst_ = false;
    showStuds();
  }

  // A stud swept in this press glows (its second state) until the press ends unfinished.
  void showStuds() {
    for (int k = 1; k <= kind_.checkpoints; ++k)
      if (Element* stud = self().child("hit" + std::to_string(k)))
        stud->gotoAndStop(done_[k] ? 2 : 1);
  }

  void dwn_Fun(const PointerEvent& ev) {
    if (Element* b = ball()) {
      Point local = self().stageToLocal(ev.stagePoint);
      b->x = local.x;
      b->y = local.y;
    }
    downHit_ = true;
    clip_ = handle();
    stage().onStageMove(key(), [this](Point p) { moveFun(p); });
    stage().onStageUp(key(), [this](Point) { upFun(); });
  }

  void moveFun(Point p) {
    Element* hand = clip_;
    Element* b = ball();
    if (!hand || !b) return;
    moveHit_ = true;
    Point local = self().stageToLocal(p);
    double angle = std::atan2(local.y, local.x) * 180 / std::numbers::pi;
    // However far the finger went, one move is one step, the way it went since the last move.
    double turn = angle < b->rotation() ? -kTurnStep : kTurnStep;
    b->setRotation(angle);
    hand->setRotation(hand->rotation() + turn);
    shell::Ads::of(*this).playSound("ratchet");
    checkpoints(*hand);
  }

  bool over(const Element& probe, int k) const {
    Element* stud = self().child("hit" + std::to_string(k));
    return stud && probe.hitTestObject(*stud);
  }

  // The first test that holds applies: a stud counts only with the one before it reached.
  bool chain(const Element& probe, int from, int to) {
    for (int k = from; k <= to; ++k) {
      if (!over(probe, k)) continue;
      if (k == from || done_[k - 1]) {
        done_[k] = true;
        showStuds();
        return true;
      }
      // A stud touched out of turn counts for nothing, and later tests still apply.
    }
    return false;
  }

  void checkpoints(Element& hand) {
    Element* probe = kind_.knobProbe ? hand.child("hit") : &hand;
    if (!probe) return;
    MyVar& mv = myVar(*this);
    const int first = std::min(4, kind_.checkpoints);
    if (!doneFirst_) {
      chain(*probe, 1, first);
      bool all = true;
      for (int k = 1; k <= first; ++k) all = all && done_[k];
      if (!all) return;
      doneFirst_ = true;
      if (kind_.checkpoints == first && !mv.flag(kind_.flag)) {
        hand.setRotation(0);
        success(hand);
      }
      return;
    }
    if (kind_.checkpoints == first) return;
    chain(*probe, first + 1, kind_.checkpoints);
    if (done_[kind_.checkpoints] && !mv.flag(kind_.flag)) success(hand);
  }

  void success(Element& hand) {
    stage().log("success.......");
    myVar(*this).setFlag(kind_.flag, true);
    lockInput();
    hand.off(PointerKind::Press, "dwn_Fun");
    hand.buttonMode = false;
    stopListening();
    after(kSuccessDelayMs, [this] {
      unlockInput();
      shell::Ads::of(*this).playSound("unlock");
      // Showing state 4 discards this crank: nothing of it is touched after.
      if (Element* box = self().parent()) box->gotoAndStop(4);
    });
  }

  void upFun() {
    if (!done_[kind_.checkpoints]) {
      if (Element* hand = handle()) hand->setRotation(0);
      clearProgress();
    }
    stopListening();
  }

  void stopListening() { stage().offStage(key()); }

  Kind kind_;
  bool downHit_ = false, moveHit_ = false, doneFirst_ = false;
  std::array<bool, 10> done_{};  // done1..done9 at 1..9
  Element* clip_ = nullptr;
};

bool flag(const Behaviour& b, const char* name) {
  return myVar(b).flag(name);
}

class PinBox : public LockingBehaviour {
 public:
  explicit PinBox(std::shared_ptr<const plan::Plan> house)
      : rewards_(std::move(house), "Symbol47_531") {}

  void onCreate() override {
    rewards_.bind(*this);
    fields.op("mcs", [this](const ValueList&) { self().gotoAndStop(2); });
    fields.op("w1_fun11", [this](const ValueList&) { clickfun1(); });
  }

  void onEnter(int state) override {
    self().stop();
    switch (state) {
      case 1:
        if (flag(*this, "pin_hit")) return self().gotoAndStop(2);
        if (Element* cc = self().child("cc"))
          cc->arm(PointerKind::Tap, "mcs", [this](const PointerEvent&) { self().gotoAndStop(2); });
        return;
      case 2:
        if (flag(*this, "pin_hit")) return self().gotoAndStop(3);
        if (Element* star = self().child("star")) star->alpha = 0;
        if (Element* w1 = self().child("w1"))
          w1->arm(PointerKind::Tap, "w1_fun11", [this](const PointerEvent&) { clickfun1(); });
        return;
      case 3:
        // The pin crank turns here; once turned the box stands open.
        if (flag(*this, "pindone")) self().gotoAndStop(4);
        return;
      case 4:
        rewards_.layOut(*this);
        return;
    }
  }

 private:
  void clickfun1() {
    if (self().state() != 2 || holdsLock()) return;
    if (!inventory::isSelected(*this, 23)) return inventory::refuse(*this);
    myVar(*this).setFlag("pin_hit", true);
    inventory::useSelected(*this);
    lockInput();
    Element* star = self().child("star");
    if (!star) return fadeFun2();
    tweens().to(*star, kFadeMs, {{"alpha", 1}}, Ease::Linear, [this] { fadeFun2(); });
  }

  void fadeFun2() {
    unlockInput();
    if (Element* star = self().child("star")) star->alpha = 1;
    self().gotoAndStop(3);
  }

  RewardSpots rewards_;
};

// One level deeper than the close-up: while zoomed it hides the close-up's Down button and
// offers its own.
class GunCabinetZoomBox : public Behaviour {
 public:
  void onCreate() override {
    fields.op("mcc", [this](const ValueList&) { self().gotoAndStop(2); });
    fields.op("mcs", [this](const ValueList&) { self().gotoAndStop(1); });
  }

  void onEnter(int state) override {
    self().stop();
    Element* down = closeUpDown(*this);
    if (state == 1) {
      if (down) down->visible = true;
      // Once the gun is taken the small view no longer opens.
      if (flag(*this, "gun_taken")) return;
      if (Element* cc = self().child("cc"))
        cc->arm(PointerKind::Tap, "mcc", [this](const PointerEvent&) { self().gotoAndStop(2); });
      return;
    }
    if (down) down->visible = false;
    if (Element* own = self().child("Down_btn"))
      own->arm(PointerKind::Tap, "mcs", [this](const PointerEvent&) { self().gotoAndStop(1); });
  }
};

class AxeBladeView : public Behaviour {
 public:
  void onEnter(int state) override {
    self().stop();
    if (state == 1 && flag(*this, "pindone")) return self().gotoAndStop(3);
    if (state == 3 && flag(*this, "axeblade_taken"))
      if (Element* blade = self().child("axeblade")) blade->visible = false;
  }
};

}  // namespace

void registerHandles(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house) {
  registry.add("Symbol53copy2_533", [] {
    return std::make_unique<Crank>(Crank::Kind{9, "pindone", true});
  });
  registry.add("Symbol53copy4_658", [] {
    return std::make_unique<Crank>(Crank::Kind{4, "handledone", false});
  });
  registry.add("Symbol47_531", [house] { return std::make_unique<PinBox>(house); });
  registry.add<GunCabinetZoomBox>("Symbol106_650");
  registry.add<AxeBladeView>("Symbol171_530");
}

}  // namespace mg::game::puzzles
