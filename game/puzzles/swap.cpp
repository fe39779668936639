// The swap box: four things stood into its slots, then a ring of four pictures swapped between
// neighbours until they stand as the gum's wrapper shows. The pictures are not kept: they start
// again from the start order whenever the ring is shown.

#include <algorithm>
#include <string>
#include <vector>

#include "game/inventory/inventory.h"
#include "game/inventory/use.h"
#include "game/puzzles/kit.h"
#include "game/puzzles/mechanisms.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"
#include "runtime/tween.h"

namespace mg::game::puzzles {

namespace {

// States of this box: 1 waits for the four slots to be filled, 2 is the picture ring, 3 is the
// open box with its rewards. The flags wood_hit and swap carry the progress from one state to the
// next.
constexpr const char* kBoxClass = "Symbol51_502";
constexpr const char* kViewClass = "Symbol50_501";
constexpr double kSwapMs = 400;
constexpr double kUnglowMs = 50;
constexpr int kGum = 49;

// What each slot takes, in the order a tap tries them.
struct Slot {
  int item;
  const char* flag;
};
// Position matters as well as content: entry k-1 belongs to the child "d" plus k. Item 55 sits at
// index 1, so it sets wood2_hit and shows d2. SwapBoxView reads the same table, so a reordering
// moves the things in both pictures.
constexpr Slot kSlots[] = {
    {24, "wood1_hit"}, {55, "wood2_hit"}, {36, "wood3_hit"}, {35, "wood4_hit"}};

Filter glow() {
  Filter f;
  f.kind = Filter::Kind::Glow;
  f.color = Color{0xFF, 0xFF, 0x00, 0xFF};
  f.blurX = f.blurY = 4;
  f.strength = 3;
  return f;
}

class SwapBox : public Behaviour {
 public:
  explicit SwapBox(std::shared_ptr<const plan::Plan> house) : rewards_(house, kBoxClass) {
    // A plan without a swap entry leaves the ring empty: startOf() then falls back to the piece's
    // own number, and no piece has neighbours.
    if (const plan::Element* e = planEntry(*house, kBoxClass); e && e->swap) ring_ = *e->swap;
  }

  void onCreate() override {
    fields.op("clickfun1", [this](const ValueList&) { clickfun1(); });
    fields.op("w1_fun11", [this](const ValueList&) { w1_fun11(); });
    // Two operations differ only in the case of one letter: checkfun tests the four slots,
    // checkFun tests the ring.
    fields.op("checkfun", [this](const ValueList&) { checkfun(); });
    fields.op("MoveFun1", [this](const ValueList&) { MoveFun1(); });
    fields.op("checkFun", [this](const ValueList&) { checkFun(); });
    rewards_.bind(*this);
  }

  void onEnter(int state) override {
    self().stop();
    MyVar& mv = myVar(*this);
    if (state == 1) {
      // Finished stages are passed over by flag, here and in state 2, so a solved box shown again
      // at state 1 goes on to 2 and from there to 3. The return keeps this state's setup from
      // running after the move.
      if (mv.flag("wood_hit")) {
        self().gotoAndStop(2);
        return;
      }
      for (int k = 1; k <= 4; ++k)
        if (Element* d = slot(k)) {
          d->gotoAndStop(k);
          d->visible = mv.flag(kSlots[k - 1].flag);
        }
      clickfun1();
    } else if (state == 2) {
      // A selection or a half-counted swap from an earlier entry must not leak into this one,
      // because fun1() decides by these values what a tap means.
      temp_ = second_ = 0;
      correctCount_ = glowCount_ = 0;
      if (mv.flag("swap")) {
        self().gotoAndStop(3);
        return;
      }
      for (int k = 1; k <= 4; ++k)
        if (Element* m = piece(k)) m->gotoAndStop(startOf(k));
      MoveFun1();
    } else if (state == 3) {
      rewards_.layOut(*this);
    }
  }

  void clickfun1() {
    armTap(*this, "w1", "w1_fun11", [this] { w1_fun11(); });
  }

  // One tap spot serves all four slots: the selected item decides which slot is filled, not the
  // place tapped. An item that fits none is refused.
  void w1_fun11() {
    if (self().state() != 1) return;
    MyVar& mv = myVar(*this);
    for (int k = 1; k <= 4; ++k) {
      const Slot& s = kSlots[k - 1];
      if (!inventory::isSelected(*this, s.item)) continue;
      // The flag has to be set before checkfun() runs, or the fourth item would not complete the
      // set.
      mv.setFlag(s.flag, true);
      if (Element* d = slot(k)) d->visible = true;
      inventory::useSelected(*this);
      checkfun();
      return;
    }
    inventory::refuse(*this);
  }

  void checkfun() {
    MyVar& mv = myVar(*this);
    for (const Slot& s : kSlots)
      if (!mv.flag(s.flag)) return;
    mv.setFlag("wood_hit", true);
    self().gotoAndStop(2);
  }

  // Records where each piece rests, so it must run while none is gliding. Swaps aim at these
  // places and endFun() puts the pieces back on them.
  void MoveFun1() {
    for (int k = 1; k <= 4; ++k) {
      Element* m = piece(k);
      if (!m) continue;
      home_[k - 1] = {m->x, m->y};
      m->filters.clear();
      m->arm(PointerKind::Tap, "fun1", [this, k](const PointerEvent&) { fun1(k); });
      m->buttonMode = true;
    }
  }

  // The first tap picks a piece, the second either starts a swap with a neighbour or cancels. Taps
  // during a swap find both numbers taken and push glowCount_ to 3 or more, so they miss the
  // cancel branch, which wants exactly 2.
  void fun1(int k) {
    if (self().state() != 2) return;
    ++glowCount_;
    bool swapping = false;
    if (!temp_) {
      temp_ = k;
      glowCount_ = 1;
      piece(k)->filters = {glow()};
    } else if (!second_) {
      glowCount_ = 2;
      const std::vector<int>& next = neighbours(temp_);
      std::string emp = "emp=";
      for (std::size_t i = 0; i < next.size(); ++i) emp += (i ? "," : "") + std::to_string(next[i]);
      stage().log(emp);
      if (std::find(next.begin(), next.end(), k) != next.end()) {
        second_ = k;
        swapping = true;
        startSwap();
      }
    }
    if (glowCount_ == 2 && !swapping) {
      // Cancelled: the same piece again, or one across the ring.
      const int first = temp_;
      temp_ = 0;
      glowCount_ = 0;
      // Nothing has moved, but the ring is tested again: pictures that already stand right open
      // the box here if bottles_hit has been set since the last test.
      checkFun();
      after(kUnglowMs, [this, first] {
        // If the same piece is picked again before the delay ends, temp_ equals first once more
        // and the new glow is left alone.
        if (Element* m = piece(first); m && temp_ != first) m->filters.clear();
      });
    }
  }

  // Both tweens of a swap end here, so the first call only counts and the second does the work.
  // The pieces return to their own places and exchange states instead: if piece 1 showed 3 and
  // piece 2 showed 4, piece 1 now shows 4 and piece 2 shows 3. Piece numbers therefore keep their
  // place in the ring, and the neighbour lists stay true.
  void endFun() {
    if (++correctCount_ < 2) return;
    Element* a = piece(temp_);
    Element* b = piece(second_);
    if (a && b) {
      for (auto [m, k] : {std::pair{a, temp_}, {b, second_}}) {
        m->x = home_[k - 1].x;
        m->y = home_[k - 1].y;
        m->filters.clear();
      }
      a->gotoAndStop(fm_[1]);
      b->gotoAndStop(fm_[0]);
    }
    shell::Ads::of(*this).EnabledFunc();
    // Cleared before the check, so that the next tap starts a new selection if the ring is not yet
    // right.
    temp_ = second_ = 0;
    correctCount_ = glowCount_ = 0;
    checkFun();
  }

  // The ring is solved when each piece shows the state the plan gives for its number. A missing
  // piece, or a right ring without bottles_hit, leaves everything as it is.
  void checkFun() {
    if (self().state() != 2) return;
    for (int k = 1; k <= 4; ++k) {
      Element* m = piece(k);
      if (!m || m->state() != solutionOf(k)) return;
    }
    if (!myVar(*this).flag("bottles_hit")) return;
    stage().log("sucess");
    for (int k = 1; k <= 4; ++k) disarm(piece(k), PointerKind::Tap, "fun1");
    shell::Ads::of(*this).inventory().removeItem(kGum);
    myVar(*this).setFlag("swap", true);
    shell::Ads::of(*this).playSound("unlock");
    self().gotoAndStop(3);
  }

 private:
  struct Point2 {
    double x = 0, y = 0;
  };

  Element* slot(int k) const { return self().child("d" + std::to_string(k)); }
  Element* piece(int k) const { return k ? self().child("m" + std::to_string(k)) : nullptr; }
  int startOf(int k) const {
    return k <= static_cast<int>(ring_.start.size()) ? ring_.start[k - 1] : k;
  }
  int solutionOf(int k) const {
    return k <= static_cast<int>(ring_.solution.size()) ? ring_.solution[k - 1] : 0;
  }
  // Returns a reference, so the empty list is static and outlives the call. A piece with no list
  // makes every second tap a cancel.
  const std::vector<int>& neighbours(int k) const {
    static const std::vector<int> none;
    return k <= static_cast<int>(ring_.neighbours.size()) ? ring_.neighbours[k - 1] : none;
  }

  // Both pieces glide to each other's place under the input lock.
  void startSwap() {
    Element* a = piece(temp_);
    Element* b = piece(second_);
    // The states are noted before the glide because endFun() needs both old values: once one piece
    // has changed, the other could no longer read them from it.
    fm_[0] = a->state();
    fm_[1] = b->state();
    b->filters = {glow()};
    shell::Ads::of(*this).DisabledFunc();
    shell::Ads::of(*this).playSound("slide");
    const Point2 pa = home_[temp_ - 1], pb = home_[second_ - 1];
    tweens().to(*a, kSwapMs, {{"x", pb.x}, {"y", pb.y}}, Ease::Linear, [this] { endFun(); });
    tweens().to(*b, kSwapMs, {{"x", pa.x}, {"y", pa.y}}, Ease::Linear, [this] { endFun(); });
  }

  RewardSpots rewards_;
  plan::Swap ring_;
  int temp_ = 0, second_ = 0;  // piece numbers, 0 = none
  int correctCount_ = 0, glowCount_ = 0;
  int fm_[2] = {0, 0};  // the states the two pieces showed before their swap
  Point2 home_[4];
};

// The box seen from across the study.
class SwapBoxView : public Behaviour {
 public:
  void onEnter(int state) override {
    self().stop();
    MyVar& mv = myVar(*this);
    if (state == 1) {
      if (mv.flag("swap")) {
        self().gotoAndStop(3);
        return;
      }
      for (int k = 1; k <= 4; ++k)
        if (Element* d = self().child("d" + std::to_string(k)))
          d->visible = mv.flag(kSlots[k - 1].flag);
    } else if (state == 3) {
      // The reward stays in the distant view until piece1_taken is set.
      if (Element* p = self().child("piece1")) p->visible = !mv.flag("piece1_taken");
    }
  }
};

}  // namespace

void registerSwap(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house) {
  registry.add(kBoxClass, [house] { return std::make_unique<SwapBox>(house); });
  registry.add<SwapBoxView>(kViewClass);
}

}  // namespace mg::game::puzzles
