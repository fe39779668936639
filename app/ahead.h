#pragma once
// The room views a player can reach next, for the window to paint ahead in frames where nothing
// happens: each room view built bare from the library (the root in that view's state, every
// element in its first state, no behaviours, so nothing runs and the game sees none of it). The
// looks they share with the room the player then enters (its walls, furniture, the bar) are
// cached before the arrow is tapped; whatever the game has changed since is painted then.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "game/game.h"
#include "runtime/behaviour.h"
#include "runtime/stage.h"

namespace mg::app {

class RoomsAhead {
 public:
  // The root's states of the room views, hall to cellar.
  static constexpr int kFirstRoom = 4, kLastRoom = 8;

  explicit RoomsAhead(const Library& library) : library_(library), clock_(game::kFrameRate) {}

  // The room views the arrows of `root` (the game's root, in the view on screen) lead to first,
  // then the others nearest it; the view on screen left out. From a screen before the rooms,
  // the hall first.
  std::vector<const Stage*> from(const Element* root) {
    const int current = root ? root->state() : 0;
    std::vector<int> order;
    auto add = [&](int s) {
      if (s >= kFirstRoom && s <= kLastRoom && s != current &&
          std::find(order.begin(), order.end(), s) == order.end())
        order.push_back(s);
    };
    if (current >= kFirstRoom && current <= kLastRoom && root->behaviour())
      for (const char* arrow : {"Tstr", "Rstr", "Ustr"})
        if (std::optional<Value> label = root->behaviour()->fields.get(arrow);
            label && label->isText())
          if (std::optional<int> s = root->def().stateOf(label->asText())) add(*s);
    for (int d = 0; d <= kLastRoom - kFirstRoom; ++d)
      for (int s = kFirstRoom; s <= kLastRoom; ++s)
        if (distance(s, current) == d) add(s);
    std::vector<const Stage*> out;
    for (int s : order) out.push_back(&room(s));
    return out;
  }

 private:
  // Rooms lie round a ring (the arrows lead on from the cellar to the hall).
  static int distance(int s, int current) {
    if (current < kFirstRoom || current > kLastRoom) return s - kFirstRoom;
    int d = std::abs(s - current), n = kLastRoom - kFirstRoom + 1;
    return std::min(d, n - d);
  }
  const Stage& room(int state) {
    std::unique_ptr<Stage>& stage = rooms_[state];
    if (!stage) {
      stage = std::make_unique<Stage>(library_, none_, clock_, services_, game::kDesignWidth,
                                      game::kDesignHeight);
      std::shared_ptr<Element> root = stage->create("Ads", "Ads");
      if (root) root->gotoAndStop(state);
      stage->setRoot(root);
    }
    return *stage;
  }

  const Library& library_;
  BehaviourRegistry none_;
  Scheduler clock_;
  Services services_;
  std::map<int, std::unique_ptr<Stage>> rooms_;
};

}  // namespace mg::app
