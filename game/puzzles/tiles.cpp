// The tile picture: three missing pieces go in, then every tile is turned until the picture is
// whole. The turns are not kept: the puzzle starts from its start layout on every showing.

#include <string>
#include <vector>

#include "game/inventory/use.h"
#include "game/puzzles/kit.h"
#include "game/puzzles/mechanisms.h"
#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/stage.h"

namespace mg::game::puzzles {

namespace {

constexpr const char* kContainerClass = "fydySymbol64_614";
constexpr const char* kTilesClass = "Symbol141_615";
constexpr double kFadeMs = 300;
constexpr double kOpenDelayMs = 200;

// The container: small view, zoomed picture with its own Down button, open box.
class TilePicture : public Behaviour {
 public:
  explicit TilePicture(std::shared_ptr<const plan::Plan> house)
      : rewards_(std::move(house), kContainerClass) {}

  void onCreate() override {
    fields.op("mcs", [this](const ValueList&) { mcs(); });
    fields.op("mcsw", [this](const ValueList&) { mcsw(); });
    rewards_.bind(*this);
  }

  void onEnter(int state) override {
    self().stop();
    if (state == 1) {
      if (myVar(*this).flag("puzzle")) {
        self().gotoAndStop(4);
        return;
      }
      armTap(*this, "cc", "mcs", [this] { mcs(); });
    } else if (state == 2) {
      showCloseUpDown(*this, false);
      if (Element* d = armTap(*this, "Down_btn", "mcsw", [this] { mcsw(); })) d->visible = true;
    } else if (state == 4) {
      rewards_.layOut(*this);
    }
  }

  void mcs() { self().gotoAndStop(2); }
  void mcsw() {
    if (self().state() != 2) return;
    if (Element* d = self().child("Down_btn")) d->visible = false;
    showCloseUpDown(*this, true);
    self().gotoAndStop(1);
  }

 private:
  RewardSpots rewards_;
};

// The picture itself: state 1 waits for the pieces, state 2 is the turning puzzle.
class TileElement : public Behaviour {
 public:
  explicit TileElement(std::shared_ptr<const plan::Plan> house) : house_(std::move(house)) {
    if (const plan::Element* e = planEntry(*house_, kTilesClass); e && e->tiles) tiles_ = *e->tiles;
  }

  void onCreate() override {
    fields.op("clickfun1", [this](const ValueList&) { clickfun1(); });
    fields.op("w1_fun11", [this](const ValueList&) { w1_fun11(); });
    fields.op("NumberFun", [this](const ValueList&) { NumberFun(); });
    fields.op("NumberFunDone", [this](const ValueList&) { NumberFunDone(); });
  }

  void onEnter(int state) override {
    self().stop();
    MyVar& mv = myVar(*this);
    if (state == 1) {
      if (mv.flag("piece_hit")) {
        self().gotoAndStop(2);
        return;
      }
      layOutStart();
      for (const Piece& p : kPieces)
        if (Element* t = tile(p.tile)) t->alpha = mv.flag(p.flag) ? 1 : 0;
      clickfun1();
    } else if (state == 2) {
      NumberFun();
      layOutStart();
    }
  }

  void clickfun1() {
    armTap(*this, "w1", "w1_fun11", [this] { w1_fun11(); });
  }

  // The first missing piece the selected item fills, in the house's order.
  void w1_fun11() {
    if (self().state() != 1) return;
    MyVar& mv = myVar(*this);
    for (const Piece& p : kPieces) {
      if (!inventory::isSelected(*this, p.item)) continue;
      Element* t = tile(p.tile);
      if (!t) return;
      mv.setFlag(p.flag, true);
      // The last piece completes the picture at once, with the piece leaving the bar: a save
      // taken during its fade must not hold the pieces gone and the picture still incomplete.
      if (allPiecesIn()) mv.setFlag("piece_hit", true);
      inventory::useSelected(*this);
      lockedFade(*this, *t, kFadeMs, 1, [this, n = p.tile] { pieceIn(n); });
      return;
    }
    inventory::refuse(*this);
  }

  void NumberFun() {
    for (int k = 1; k <= tileCount(); ++k)
      if (Element* t = tile(k))
        t->arm(PointerKind::Tap, "FunCall", [this, k](const PointerEvent&) { FunCall(k); });
  }

  void FunCall(int k) {
    Element* t = tile(k);
    if (!t || self().state() != 2) return;
    shell::Ads::of(*this).playSound("tile");
    const int states = tiles_.states > 0 ? tiles_.states : t->stateCount();
    t->gotoAndStop(t->state() % states + 1);
    NumberFunDone();
  }

  void NumberFunDone() {
    int home = 0;
    for (int k = 1; k <= tileCount(); ++k)
      if (Element* t = tile(k); t && t->state() == 1) ++home;
    if (home != tileCount() || tileCount() == 0) return;
    shell::Ads::of(*this).DisabledFunc();
    for (int k = 1; k <= tileCount(); ++k) disarm(tile(k), PointerKind::Tap, "FunCall");
    myVar(*this).setFlag("puzzle", true);
    // The container outlives this picture (opening it discards us), so the delay is its own.
    Element* box = self().parent();
    if (!box || !box->behaviour()) return;
    Behaviour* owner = box->behaviour();
    owner->after(kOpenDelayMs, [owner] {
      showCloseUpDown(*owner, true);
      shell::Ads::of(*owner).EnabledFunc();
      shell::Ads::of(*owner).playSound("unlock");
      owner->self().gotoAndPlay(4);
    });
  }

 private:
  struct Piece {
    int item;
    int tile;
    const char* flag;
  };
  static constexpr Piece kPieces[] = {
      {31, 46, "piece1_hit"}, {41, 5, "piece2_hit"}, {56, 42, "piece3_hit"}};

  int tileCount() const { return static_cast<int>(tiles_.start.size()); }
  Element* tile(int k) const { return self().child("d" + std::to_string(k)); }

  void layOutStart() {
    for (int k = 1; k <= tileCount(); ++k)
      if (Element* t = tile(k)) t->gotoAndStop(tiles_.start[static_cast<std::size_t>(k - 1)]);
  }

  bool allPiecesIn() const {
    MyVar& mv = myVar(*this);
    for (const Piece& p : kPieces)
      if (!mv.flag(p.flag)) return false;
    return true;
  }

  void pieceIn(int n) {
    if (Element* t = tile(n)) t->alpha = 1;
    if (myVar(*this).flag("piece_hit")) self().gotoAndStop(2);
  }

  std::shared_ptr<const plan::Plan> house_;
  plan::Tiles tiles_;
};

}  // namespace

void registerTiles(BehaviourRegistry& registry, std::shared_ptr<const plan::Plan> house) {
  registry.add(kContainerClass, [house] { return std::make_unique<TilePicture>(house); });
  registry.add(kTilesClass, [house] { return std::make_unique<TileElement>(house); });
}

}  // namespace mg::game::puzzles
