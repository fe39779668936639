#pragma once
// What a player can see next, for the window to paint ahead in frames where nothing happens:
// the neighbouring room views and the close-ups a tap would open in the view on screen, and from
// the start-up screen or the title the instructions screen Play opens. Each room view is built
// as the player will find it: a game of its own, continued from a copy of the saved game as it
// stands into that view (its hotspot sets placed, what was taken gone, what was opened open), on
// its own clock, store and silent services. Nothing of it reaches the game on screen: the copy
// is read, never written, and the other games' timers never run.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/bare_root.h"
#include "app/view.h"
#include "game/game.h"
#include "game/shell/ads.h"
#include "platform/headless/headless.h"
#include "runtime/stage.h"

namespace mg::app {

class RoomsAhead {
 public:
  // The root's states of the room views, hall to cellar.
  static constexpr int kFirstRoom = 4, kLastRoom = 8;
  // Close-ups of the view on screen painted ahead, at most (each is about a screen of pixels).
  static constexpr std::size_t kCloseUps = 4;

  // In a room view: the rooms its arrows lead to, then the close-ups a tap would open there
  // (inside an open close-up, the inner ones), then the other rooms, nearest first. In a
  // close-up, the view it closes to comes first. From a screen before the rooms, the room the
  // saved game would continue in first; from the start-up screen or the title, the instructions
  // screen before it, unless a game in progress is saved (Continue is then the likelier tap);
  // from the instructions screen, the hall as Next opens it. They are built anew when the
  // view on screen changes, a step of one a call (none in the call that sees the change, which
  // copies the saved game, nor in the next, which orders the views): a null entry after those
  // built says more come in a later call.
  std::vector<const Stage*> from(game::Game& game) {
    const std::string view = viewOf(game);
    if (view != view_) {
      view_ = view;
      Copy copy;
      game.copySaved(copy);
      if (!sameRooms(copy.data(), saved_))
        for (auto& [at, shown] : shown_) shown.stale = true;
      saved_ = std::move(copy.data());
      const bool fromInstructions = game.ads() && game.ads()->state() == game::shell::kInstructions;
      if (fromInstructions != fromInstructions_) {
        fromInstructions_ = fromInstructions;
        if (auto it = shown_.find({kFirstRoom, 0, 0}); it != shown_.end()) it->second.stale = true;
      }
      // What comes in which order is found in the next call, and building the first in the
      // one after: on a slow phone the copy, the order and one view take a frame each (the
      // copy and the order together were 10 to 25 ms of one).
      ordered_ = false;
      return {nullptr};
    }
    if (!ordered_) {
      ordered_ = true;
      order_ = order(game);
      if (std::find(order_.begin(), order_.end(), kPlayOpens) == order_.end())
        instructions_.reset();
      // Close-ups of another view are not kept; their games go one a call once the views
      // ahead are built (each is a slowed phone's frame of work).
      for (auto it = shown_.begin(); it != shown_.end();) {
        auto at = it++;
        if (at->first[1] > 0 && std::find(order_.begin(), order_.end(), at->first) == order_.end())
          retired_.push_back(shown_.extract(at));
      }
      return {nullptr};
    }
    std::vector<const Stage*> out;
    bool built = false;
    for (const View& v : order_) {
      if (v == kPlayOpens) {
        if (!instructions_) {
          if (built) {
            out.push_back(nullptr);
            break;
          }
          built = true;
          instructions_ = std::make_unique<BareRoot>(game.stage().library());
          instructions_->stage.root()->gotoAndStop(game::shell::kInstructions);
        }
        out.push_back(&instructions_->stage);
        continue;
      }
      Shown& shown = shown_[v];
      if (shown.stale) {
        if (built) {
          out.push_back(nullptr);
          break;
        }
        built = true;
        if (!build(shown, v, game)) {
          out.push_back(nullptr);
          break;
        }
      }
      if (shown.game) out.push_back(&shown.game->stage());
    }
    if (!built && !retired_.empty()) {
      retired_.pop_back();
      out.push_back(nullptr);
    }
    return out;
  }

 private:
  // A room view, the close-up open in it and the inner close-up open in that (0: none).
  using View = std::array<int, 3>;
  // The instructions screen, as a tap on Play opens it: the same whatever the saved game holds,
  // so a bare root shows it (no game made, nothing runs).
  static constexpr View kPlayOpens{game::shell::kInstructions, 0, 0};
  // The saved game, copied straight into a map.
  struct Copy : BufferedStore {
    bool flush() override { return true; }
    void clear() override { data_.clear(); }
    std::map<std::string, Value>& data() { return data_; }
  };

  // Rooms lie round a ring (the arrows lead on from the cellar to the hall).
  static int distance(int s, int current) {
    if (current < kFirstRoom || current > kLastRoom) return s - kFirstRoom;
    int d = std::abs(s - current), n = kLastRoom - kFirstRoom + 1;
    return std::min(d, n - d);
  }
  static bool isRoom(int s) { return s >= kFirstRoom && s <= kLastRoom; }

  // Whether two saved games build the same views: what the clock, the ad countdown, the view on
  // screen and its open close-ups alone change is left out (the clock is drawn in the frame
  // anyway, and each view ahead sets its own close-up).
  static bool sameRooms(const std::map<std::string, Value>& a,
                        const std::map<std::string, Value>& b) {
    static const char* const kAside[] = {"lastFrame", "pframe", "timeCnt",  "timerunss", "min",
                                         "sec",       "score",  "TopCount", "TopCount1", "HitClip"};
    auto aside = [](const std::string& key) {
      return std::any_of(std::begin(kAside), std::end(kAside),
                         [&](const char* k) { return key == k; });
    };
    // Keys are sorted in both: a key both hold is looked up among those left out only when its
    // values differ (most of 242 are the same flags, and the look-up cost a slowed phone ms).
    auto i = a.begin(), j = b.begin();
    while (i != a.end() || j != b.end()) {
      if (i != a.end() && j != b.end() && i->first == j->first) {
        if (!(i->second == j->second) && !aside(i->first)) return false;
        ++i, ++j;
      } else if (i != a.end() && aside(i->first)) {
        ++i;
      } else if (j != b.end() && aside(j->first)) {
        ++j;
      } else {
        return false;
      }
    }
    return true;
  }

  std::vector<View> order(game::Game& game) const {
    const Element* root = game.ads();
    const int current = root ? root->state() : 0;
    std::vector<View> order;
    auto add = [&](View v) {
      if (std::find(order.begin(), order.end(), v) == order.end()) order.push_back(v);
    };
    auto addRoom = [&](int s) {
      if (isRoom(s) && s != current) add({s, 0, 0});
    };
    const bool inRoom = isRoom(current) && root->behaviour();
    if (inRoom) {
      // A close-up is open: the view it closes to comes first.
      const int outer = static_cast<int>(game.myVar().num("TopCount"));
      if (game.myVar().num("TopCount1") >= 1)
        add({current, outer, 0});
      else if (outer >= 1)
        add({current, 0, 0});
      const std::vector<int> closeUps = game.closeUpsToOpen();
      for (const char* arrow : {"Tstr", "Rstr", "Ustr"})
        if (std::optional<Value> label = root->behaviour()->fields.get(arrow);
            label && label->isText())
          if (std::optional<int> s = root->def().stateOf(label->asText())) addRoom(*s);
      for (std::size_t i = 0; i < closeUps.size() && i < kCloseUps; ++i)
        add(outer >= 1 ? View{current, outer, closeUps[i]} : View{current, closeUps[i], 0});
    } else {
      auto it = saved_.find("lastFrame");
      const int last = it != saved_.end() && it->second.isNumber() ? int(it->second.asInt()) : 0;
      auto over = saved_.find("gameStatus");
      const bool inProgress =
          isRoom(last) && !(over != saved_.end() && over->second.isBool() && over->second.asBool());
      const bool beforePlay = current == game::shell::kStartup || current == game::shell::kTitle;
      if (beforePlay && !inProgress) add(kPlayOpens);
      addRoom(last);
      if (beforePlay) add(kPlayOpens);
    }
    for (int d = 0; d <= kLastRoom - kFirstRoom; ++d)
      for (int s = kFirstRoom; s <= kLastRoom; ++s)
        if (distance(s, current) == d) addRoom(s);
    return order;
  }

  // A game of its own for one view, nothing of it shared with the one on screen but the
  // behaviours of the house.
  struct Shown {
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

  // Builds a view a step a call, each about a slowed phone's frame of work: the game made and
  // started (or, built before, its room taken down), then continued into the view. False while
  // a step is left.
  bool build(Shown& shown, View v, const game::Game& onScreen) {
    // Timers of the copies never run: a copy that has gathered many starts afresh.
    if (shown.game && shown.clock.timerCount() > kMostTimers) {
      shown.game.reset();
      return false;
    }
    try {
      if (!shown.game) {
        shown.services.log = &shown.log;
        shown.services.store = &shown.store;
        shown.services.network = &shown.network;
        shown.services.lifecycle = &shown.lifecycle;
        shown.game = std::make_unique<game::Game>(onScreen, shown.clock, shown.services);
        shown.game->start();
        return false;
      }
      // Taking the room down and building it again were one step of 10 to 20 ms.
      if (const Element* root = shown.game->ads(); root && game::shell::roomView(root->state())) {
        shown.game->leaveRoom();
        return false;
      }
      shown.store.clear();
      for (const auto& [key, value] : saved_) shown.store.set(key, value);
      shown.store.set("TopCount", Value(v[1]));
      shown.store.set("TopCount1", Value(v[2]));
      // From the instructions screen the hall is the new game Next begins (its ad countdown
      // set going), not the saved one Continue would load.
      if (fromInstructions_ && v == View{kFirstRoom, 0, 0})
        shown.game->playThenNext();
      else
        shown.game->continueInto(v[0]);
    } catch (const std::exception&) {
      shown.game.reset();  // not painted ahead; the frame that shows it paints it
    }
    shown.stale = false;
    return true;
  }

  static constexpr std::size_t kMostTimers = 2000;
  std::string view_;
  std::map<std::string, Value> saved_;
  std::vector<View> order_;
  std::map<View, Shown> shown_;
  std::unique_ptr<BareRoot> instructions_;
  bool fromInstructions_ = false;  // the hall ahead is the one Next opens
  bool ordered_ = false;           // order_ is this view's
  std::vector<std::map<View, Shown>::node_type> retired_;
};

}  // namespace mg::app
