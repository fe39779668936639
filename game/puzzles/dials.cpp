// The dial lock: three dials turned a step a tap until all stand upright like the fixed first.
// Angles are not kept: the dials go back to their start angles on every showing.

#include <cmath>
#include <string>

#include "game/puzzles/kit.h"
#include "game/puzzles/mechanisms.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"
#include "runtime/text_io.h"

namespace mg::game::puzzles {

namespace {

constexpr const char* kDialLockClass = "Symbol85_601";
constexpr double kTurnMs = 300;
constexpr double kOpenDelayMs = 300;

// States 1 and 2 lead to the dials in state 3, state 4 passes on to 5 if cutter_hit is set, and
// state 5 lays out the rewards. A tap runs mcclick, whose tween ends in endFun, where the angles
// are judged. Once rounddone is set, states 1 and 3 skip to 4.
class DialLock : public Behaviour {
 public:
  // The plan must not be null, since it is dereferenced here. Without dials in its entry, dials_
  // keeps its defaults.
  explicit DialLock(std::shared_ptr<const plan::Plan> house) : rewards_(house, kDialLockClass) {
    if (const plan::Element* e = planEntry(*house, kDialLockClass); e && e->dials)
      dials_ = *e->dials;
  }

  void onCreate() override {
    fields.op("mcs", [this](const ValueList&) { mcs(); });
    fields.op("endFun", [this](const ValueList&) { endFun(); });
    rewards_.bind(*this);
  }

  void onEnter(int state) override {
    self().stop();
    MyVar& mv = myVar(*this);
    switch (state) {
      case 1:
        if (mv.flag("rounddone")) {
          self().gotoAndStop(4);
          return;
        }
        armTap(*this, "cc", "mcs", [this] { mcs(); });
        break;
      case 2:
        self().gotoAndStop(3);
        break;
      case 3:
        // The lists names, start and turns share one index, so they must run in parallel.
        for (std::size_t i = 0; i < dials_.names.size(); ++i)
          if (Element* d = self().child(dials_.names[i])) d->setRotation(dials_.start[i]);
        if (mv.flag("rounddone")) {
          self().gotoAndStop(4);
          return;
        }
        for (std::size_t i = 0; i < dials_.names.size(); ++i) {
          if (!dials_.turns[i]) continue;
          Element* d = self().child(dials_.names[i]);
          if (!d) continue;
          d->arm(PointerKind::Tap, "mcclick", [this, d](const PointerEvent&) { mcclick(*d); });
        }
        break;
      case 4:
        if (mv.flag("cutter_hit")) self().gotoAndStop(5);
        break;
      case 5:
        rewards_.layOut(*this);
        break;
      default:
        break;
    }
  }

  void mcs() {
    if (self().state() == 1) self().gotoAndStop(2);
  }

  // The lock ignores taps while a dial turns; the rest of the game stays live.
  void mcclick(Element& dial) {
    self().mouseEnabled = false;
    self().mouseChildren = false;
    shell::Ads::of(*this).playSound("dial");
    // Rounding lands each turn on a whole degree, so endFun can compare with exactly 0: a dial at
    // -44.8 with a step of 45 goes to 0.2, rounded to 0.
    const double to = std::round(dial.rotation() + dials_.step);
    tweens().to(dial, kTurnMs, {{"rotation", to}}, Ease::Linear, [this] { endFun(); });
  }

  void endFun() {
    self().mouseEnabled = true;
    self().mouseChildren = true;
    std::string line;
    // A lock with no dials never counts as upright.
    bool upright = !dials_.names.empty();
    for (std::size_t i = 0; i < dials_.names.size(); ++i) {
      Element* d = self().child(dials_.names[i]);
      const double a = d ? d->rotation() : 0;
      line += (i ? " " : "") + dials_.names[i] + "=" + shortNumber(a);
      // Only the turning dials are judged. One whose child is missing keeps the lock shut,
      // although its angle reads as 0.
      if (dials_.turns[i] && (!d || a != 0)) upright = false;
    }
    stage().log(line);
    // The named operation can run endFun in another state too, so upright dials open the lock only
    // in state 3.
    if (!upright || self().state() != 3) return;
    shell::Ads::of(*this).DisabledFunc();
    // Disarmed before the delay, so that no further tap turns a dial out of place while it runs.
    for (const std::string& n : dials_.names) disarm(self().child(n), PointerKind::Tap, "mcclick");
    after(kOpenDelayMs, [this] {
      shell::Ads::of(*this).EnabledFunc();
      shell::Ads::of(*this).playSound("unlock");
      self().gotoAndStop(4);
      myVar(*this).setFlag("rounddone", true);
    });
  }

 private:
  RewardSpots rewards_;
  plan::Dials dials_;
};

}  // namespace

void registerDials(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house) {
  registry.add(kDialLockClass, [house] { return std::make_unique<DialLock>(house); });
}

}  // namespace mg::game::puzzles
