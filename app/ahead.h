#pragma once
// The room views a player can reach next, for the window to paint ahead in frames where nothing
// happens. Each is built as the player will find it: a game of its own, continued from a copy of
// the saved game as it stands into that view (its hotspot sets placed, what was taken gone, what
// was opened open), on its own clock, store and silent services. Nothing of it reaches the game
// on screen: the copy is read, never written, and the other games' timers never run.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/view.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "runtime/stage.h"

namespace mg::app {

class RoomsAhead {
 public:
  // The root's states of the room views, hall to cellar.
  static constexpr int kFirstRoom = 4, kLastRoom = 8;

  explicit RoomsAhead(const Library& library) : library_(library) {}

  // The room views the arrows of the view on screen lead to first, then the others nearest it;
  // the view on screen left out. From a screen before the rooms, the room the saved game would
  // continue in first (the hall after Play). They are built anew when the view on screen
  // changes, one a call: a null entry after those built says more come in a later call.
  std::vector<const Stage*> from(game::Game& game) {
    const std::string view = viewOf(game);
    if (view != view_) {
      view_ = view;
      headless::MemoryStore copy(std::make_shared<std::map<std::string, Value>>());
      game.copySaved(copy);
      std::map<std::string, Value> saved;
      for (const std::string& key : copy.keys()) saved[key] = *copy.get(key);
      if (!sameRooms(saved, saved_))
        for (auto& [state, room] : rooms_) room.stale = true;
      saved_ = std::move(saved);
    }
    std::vector<const Stage*> out;
    bool built = false;
    for (int s : order(game.ads())) {
      Room& room = rooms_[s];
      if (room.stale) {
        if (built) {
          out.push_back(nullptr);
          break;
        }
        build(room, s);
        built = true;
      }
      if (room.game) out.push_back(&room.game->stage());
    }
    return out;
  }

 private:
  // Rooms lie round a ring (the arrows lead on from the cellar to the hall).
  static int distance(int s, int current) {
    if (current < kFirstRoom || current > kLastRoom) return s - kFirstRoom;
    int d = std::abs(s - current), n = kLastRoom - kFirstRoom + 1;
    return std::min(d, n - d);
  }
  static bool isRoom(int s) { return s >= kFirstRoom && s <= kLastRoom; }

  // Whether two saved games build the same rooms: what the clock, the ad countdown, the view on
  // screen and its open close-ups alone change is left out (the clock is drawn in the frame
  // anyway, and a room walked into has no close-up open).
  static bool sameRooms(const std::map<std::string, Value>& a,
                        const std::map<std::string, Value>& b) {
    static const char* const kAside[] = {"lastFrame", "pframe", "timeCnt",  "timerunss", "min",
                                         "sec",       "score",  "TopCount", "TopCount1", "HitClip"};
    auto aside = [](const std::string& key) {
      return std::any_of(std::begin(kAside), std::end(kAside),
                         [&](const char* k) { return key == k; });
    };
    auto next = [&](const std::map<std::string, Value>& m, auto it) {
      while (it != m.end() && aside(it->first)) ++it;
      return it;
    };
    auto i = next(a, a.begin()), j = next(b, b.begin());
    for (; i != a.end() && j != b.end(); i = next(a, ++i), j = next(b, ++j))
      if (i->first != j->first || !(i->second == j->second)) return false;
    return i == a.end() && j == b.end();
  }

  std::vector<int> order(const Element* root) const {
    const int current = root ? root->state() : 0;
    std::vector<int> order;
    auto add = [&](int s) {
      if (isRoom(s) && s != current && std::find(order.begin(), order.end(), s) == order.end())
        order.push_back(s);
    };
    if (isRoom(current) && root->behaviour()) {
      for (const char* arrow : {"Tstr", "Rstr", "Ustr"})
        if (std::optional<Value> label = root->behaviour()->fields.get(arrow);
            label && label->isText())
          if (std::optional<int> s = root->def().stateOf(label->asText())) add(*s);
    } else if (auto it = saved_.find("lastFrame"); it != saved_.end() && it->second.isNumber()) {
      add(static_cast<int>(it->second.asInt()));
    }
    for (int d = 0; d <= kLastRoom - kFirstRoom; ++d)
      for (int s = kFirstRoom; s <= kLastRoom; ++s)
        if (distance(s, current) == d) add(s);
    return order;
  }

  // A game of its own for one room view, nothing of it shared with the one on screen.
  struct Room {
    Scheduler clock{game::kFrameRate};
    headless::MemoryStore store{std::make_shared<std::map<std::string, Value>>()};
    headless::FakeNetwork network;
    headless::FakeLifecycle lifecycle;
    struct Quiet : LogSink {
      void line(const std::string&) override {}
    } log;
    Services services;
    std::unique_ptr<game::Game> game;
    bool stale = true;
  };

  void build(Room& room, int state) {
    room.stale = false;
    // Timers of the copies never run: a copy that has gathered many starts afresh.
    if (room.game && room.clock.timerCount() > kMostTimers) room.game.reset();
    try {
      if (!room.game) {
        room.services.log = &room.log;
        room.services.store = &room.store;
        room.services.network = &room.network;
        room.services.lifecycle = &room.lifecycle;
        room.game = std::make_unique<game::Game>(library_, room.clock, room.services);
        room.game->start();
      }
      room.store.clear();
      for (const auto& [key, value] : saved_) room.store.set(key, value);
      // Walked into by an arrow: no close-up is open there.
      room.store.set("TopCount", Value(0));
      room.store.set("TopCount1", Value(0));
      room.game->continueInto(state);
    } catch (const std::exception&) {
      room.game.reset();  // not painted ahead; the frame that shows it paints it
    }
  }

  static constexpr std::size_t kMostTimers = 2000;
  const Library& library_;
  std::string view_;
  std::map<std::string, Value> saved_;
  std::map<int, Room> rooms_;
};

}  // namespace mg::app
