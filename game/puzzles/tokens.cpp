// The token throw: the board goes round its loop and stands still for half a second at four
// spots; a token thrown while it stands still is a hit. Five hits, scored in a fixed order
// whichever tokens were picked up, solve it. Hits are kept in MyVar and survive leaving.

#include <string>

#include "game/inventory/inventory.h"
#include "game/inventory/use.h"
#include "game/puzzles/mechanisms.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"
#include "runtime/tween.h"

namespace mg::game::puzzles {

namespace {

constexpr const char* kTargetClass = "Symbol28_235";
constexpr const char* kAnimationClass = "Symbol147_245";
constexpr int kToken = 5;
constexpr int kHits = 5;
constexpr double kPauseMs = 500;
constexpr double kShownMs = 300;
constexpr double kCloseMs = 310;

// The four pauses: the state the board stands still in, and the label it moves on from.
struct Pause {
  int state;
  const char* moveOn;
};
constexpr Pause kPauses[] = {{18, "b1"}, {69, "b2"}, {116, "b3"}, {159, "b4"}};

std::string hitFlag(int k) {
  return "pulu" + std::to_string(k) + "_hit";
}

class TokenTarget : public Behaviour {
  MG_BEHAVIOUR_KIND(TokenTarget, Behaviour)

  void onCreate() override {
    fields.op("callfun", [this](const ValueList&) { callfun(); });
    fields.op("clickfunsz1", [this](const ValueList&) { clickfunsz1(); });
    fields.op("w1_fun1", [this](const ValueList&) { w1_fun1(); });
    fields.op("checkfun", [this](const ValueList&) { checkfun(); });
  }

  void onEnter(int state) override {
    self().stop();
    if (state != 1) return;
    if (myVar(*this).flag("pulu_hit")) {
      self().gotoAndStop(2);
      return;
    }
    callfun();
  }

  // The counter from the flags, and the throw spot armed (one handler however often).
  void callfun() {
    if (self().state() != 1) return;
    MyVar& mv = myVar(*this);
    // The counter rests on its state, none home included: left alone it would play round.
    if (Element* mm = self().child("mm")) {
      int hits = 0;
      for (int k = kHits; k >= 1 && !hits; --k)
        if (mv.flag(hitFlag(k))) hits = k;
      mm->gotoAndStop(hits + 1);
    }
    clickfunsz1();
  }

  void clickfunsz1() {
    if (Element* w1 = self().child("w1")) {
      w1->arm(PointerKind::Tap, "w1_fun1", [this](const PointerEvent&) { w1_fun1(); });
      w1->buttonMode = true;
    }
  }

  void w1_fun1() {
    shell::Ads& ads = shell::Ads::of(*this);
    ads.playSound("numtext");
    MyVar& mv = myVar(*this);
    if (!inventory::isSelected(*this, kToken)) return inventory::refuse(*this);
    if (mv.num("IconCount") < 1) return;
    int k = 1;
    while (k <= kHits && mv.flag(hitFlag(k))) ++k;
    if (k > kHits || !paused()) return;
    mv.setFlag(hitFlag(k), true);
    ads.playSound("whoosh");
    Element* b1 = self().child("b1");
    Element* w1 = self().child("w1");
    if (b1 && w1) {
      b1->x = w1->x;
      b1->y = w1->y;
      // The token flies from the throw spot to the board where it stands still, and is put
      // away when its time is up wherever the flight has got to.
      if (Element* board = landing()) {
        Point to = self().stageToLocal(board->stageTransform().apply(Point{0, 0}));
        tweens().to(*b1, kShownMs, {{"x", to.x}, {"y", to.y}}, Ease::QuadOut);
      }
      after(kShownMs, [this] {
        Element* b = self().child("b1");
        Element* t = self().child("t1");
        if (b && t) {
          tweens().stopAll(*b);
          b->x = t->x;
          b->y = t->y;
        }
      });
    }
    checkfun();
  }

  void checkfun() {
    shell::Ads& ads = shell::Ads::of(*this);
    ads.inventory().prev();
    if (Element* mm = self().child("mm"); mm && mm->state() < mm->stateCount())
      mm->gotoAndStop(mm->state() + 1);
    ads.inventory().useToken();
    MyVar& mv = myVar(*this);
    std::string line;
    bool all = true;
    for (int k = 1; k <= kHits; ++k) {
      line += (k > 1 ? " " : "") + hitFlag(k) + "=" + (mv.flag(hitFlag(k)) ? "true" : "false");
      all = all && mv.flag(hitFlag(k));
    }
    stage().log(line);
    if (!all) return;
    if (Element* fish = self().child("fish")) {
      fish->gotoAndStop(1);
      fish->visible = false;
    }
    mv.setFlag("pulu_hit", true);
    ads.DisabledFunc();
    after(kCloseMs, [this] {
      shell::Ads::of(*this).EnabledFunc();
      self().gotoAndStop(2);
    });
  }

 private:
  Element* landing() const {
    Element* fish = self().child("fish");
    return fish ? fish->child("board") : nullptr;
  }

  bool paused() const {
    Element* fish = self().child("fish");
    if (!fish) return false;
    for (const Pause& p : kPauses)
      if (fish->state() == p.state) return true;
    return false;
  }
};

// The board's loop: plays on by itself and tells its target where it stands.
class TargetAnimation : public ScriptedBehaviour {
 public:
  TargetAnimation() {
    for (const Pause& p : kPauses)
      script(p.state, [this, p] {
        callParent();
        self().stop();
        after(kPauseMs, [this, p] { self().gotoAndPlay(p.moveOn); });
      });
    for (auto [from, to] : {std::pair{70, 76}, {117, 122}, {160, 166}, {210, 217}})
      for (int s = from; s <= to; ++s) script(s, [this] { callParent(); });
  }

 private:
  void callParent() {
    if (Element* p = self().parent())
      if (auto* t = p->as<TokenTarget>()) t->callfun();
  }
};

}  // namespace

void registerTokens(BehaviourRegistry& registry) {
  registry.add<TokenTarget>(kTargetClass);
  registry.add<TargetAnimation>(kAnimationClass);
}

}  // namespace mg::game::puzzles
