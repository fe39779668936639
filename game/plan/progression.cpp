/*
 * Plays a house plan through from a set of flags and held items, and records each view visited,
 * each step taken and a fault for whatever could not be done. Walker lists the views and
 * everything with actions once, then greedily visits the first open view that has something to do
 * until none is left. Every step adds flags, and those flags decide which hotspots and actions
 * open or shut next. When the walk stalls, the same data is searched backwards to explain each
 * undone action. The helpers ahead of it work out how a mechanism is solved, and serve both the
 * walk and the wording of steps and clues.
 */
#include "game/plan/progression.h"

#include <algorithm>
#include <deque>
#include <map>
#include <numeric>
#include <optional>

namespace mg::plan {

namespace {

std::string join(const std::vector<std::string>& v, const std::string& sep = ", ") {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : sep) + s;
  return out;
}

// Spells `answer` from button names; the taps, or nothing when it cannot be spelt.
std::optional<std::vector<std::string>> spell(const Buttons& b) {
  // best[i] holds one series of taps that spells the first i characters, so shorter and longer
  // names can compete. With answer "aab" and buttons "aa" and "ab", "aa" reaches position 2 and
  // sticks there; adding a button "a" reaches 1, from where "ab" completes the answer. A greedy
  // longest match would miss that.
  const std::string& a = b.answer;
  std::vector<std::optional<std::vector<std::string>>> best(a.size() + 1);
  // Zero characters need zero taps. An empty answer therefore counts as spelt, with an empty list
  // rather than nothing.
  best[0] = std::vector<std::string>{};
  for (size_t i = 0; i < a.size(); ++i) {
    if (!best[i]) continue;
    for (const std::string& name : b.names) {
      // A match means the whole name fits in the rest of the answer, so i + name.size() stays
      // within best; that test has to come before the index. The first series found for a position
      // is kept.
      if (name.empty() || a.compare(i, name.size(), name) != 0 || best[i + name.size()]) continue;
      auto taps = *best[i];
      taps.push_back(name);
      best[i + name.size()] = taps;
    }
  }
  return best[a.size()];
}

// Brings an angle into 0..359. The remainder of a negative number is negative in C++, hence the
// added turn: -90 stays -90 after the first %, then becomes 270.
int normalised(int degrees) {
  return ((degrees % 360) + 360) % 360;
}

// Taps that bring a dial from `start` to upright, if any.
std::optional<int> dialTaps(int start, int step) {
  // A dial that does not move is only right if it already stands upright, which takes 0 taps.
  if (step == 0) return normalised(start) == 0 ? std::optional<int>(0) : std::nullopt;
  // Whole-degree angles repeat after at most 360 taps, so the search is exhaustive, and the first
  // hit is the smallest count. From 90 with a step of 45 it returns 6, as 90 + 270 = 360.
  for (int k = 0; k <= 360; ++k)
    if (normalised(start + k * step) == 0) return k;
  return std::nullopt;
}

// The fewest neighbour swaps from the start pictures to the solution, as pairs of pieces.
std::optional<std::vector<std::pair<int, int>>> swaps(const Swap& s) {
  using Order = std::vector<int>;
  // Breadth-first search over picture orders. Each order is stored with the path that first
  // reached it, which is a shortest one, and a start equal to the solution gives an empty path.
  std::map<Order, std::vector<std::pair<int, int>>> seen{{s.start, {}}};
  std::deque<Order> queue{s.start};
  while (!queue.empty()) {
    Order order = queue.front();
    queue.pop_front();
    if (order == s.solution) return seen[order];
    for (size_t p = 0; p < s.neighbours.size(); ++p) {
      for (int q : s.neighbours[p]) {
        // A swap is the same from both sides, so it is tried only from the lower-numbered piece:
        // the pair 1-2 counts when 2 is listed under piece 1, not when 1 is listed under piece 2.
        // The test also keeps both indexes inside the order.
        if (q < 1 || static_cast<size_t>(q) > order.size() || static_cast<int>(p) + 1 >= q)
          continue;
        Order next = order;
        std::swap(next[p], next[q - 1]);
        // Skipping orders already reached keeps the shortest path for each and makes the search
        // end, since there are only finitely many arrangements.
        if (seen.count(next)) continue;
        auto path = seen[order];
        path.push_back({static_cast<int>(p) + 1, q});
        seen[next] = path;
        queue.push_back(next);
      }
    }
  }
  return std::nullopt;
}

// Wheel states count from 1, so state 1 is faces[0]. A state without a face is still worded, as
// "state N", instead of being read out of range.
std::string face(const Wheels& w, int state) {
  if (state >= 1 && static_cast<size_t>(state) <= w.faces.size()) return w.faces[state - 1];
  return "state " + std::to_string(state);
}

}  // namespace

// Returns the reason a mechanism cannot be worked, or an empty string when it can. Callers test
// for empty, so each passing branch must return {}; falling through to the end means the element
// lacks the named mechanism.
std::string unsolvable(const Element& e, const std::string& mechanism) {
  if (mechanism == "wheels" && e.wheels) {
    if (e.wheels->solution.empty()) return "it has no solution";
    for (size_t k = 0; k < e.wheels->solution.size(); ++k) {
      int v = e.wheels->solution[k];
      if (v < 1 || static_cast<size_t>(v) > e.wheels->faces.size())
        return "wheel d" + std::to_string(k + 1) + " would have to show state " +
               std::to_string(v) + " of " + std::to_string(e.wheels->faces.size());
    }
    return {};
  }
  if (mechanism == "buttons" && e.buttons) {
    if (!spell(*e.buttons))
      return "its answer \"" + e.buttons->answer + "\" cannot be entered with buttons " +
             join(e.buttons->names);
    return {};
  }
  if (mechanism == "dials" && e.dials) {
    const Dials& d = *e.dials;
    // The loop below indexes all three lists with the same k, so their lengths have to agree
    // first. Dials that do not turn are then left out of the upright test.
    if (d.start.size() != d.names.size() || d.turns.size() != d.names.size())
      return "its dials, start angles and turns do not match up";
    for (size_t k = 0; k < d.names.size(); ++k)
      if (d.turns[k] && !dialTaps(d.start[k], d.step))
        return "dial " + d.names[k] + " never comes upright";
    return {};
  }
  if (mechanism == "tiles" && e.tiles) {
    if (e.tiles->start.empty()) return "it has no tiles";
    for (size_t k = 0; k < e.tiles->start.size(); ++k)
      if (e.tiles->start[k] < 1 || e.tiles->start[k] > e.tiles->states)
        return "tile d" + std::to_string(k + 1) + " starts outside its states";
    return {};
  }
  if (mechanism == "swap" && e.swap) {
    if (!swaps(*e.swap)) return "its solution cannot be reached by swapping neighbours";
    return {};
  }
  if (mechanism == "crank" && e.crank) {
    if (e.crank->checkpoints < 1) return "it has no checkpoints";
    return {};
  }
  return "it has no " + mechanism;
}

// The check at the top is what allows the branches below to dereference the mechanism and the
// results of spell, dialTaps and swaps without testing them again. A new mechanism needs a branch
// both here and in unsolvable.
std::string solution(const Element& e, const std::string& mechanism) {
  if (!unsolvable(e, mechanism).empty()) return "cannot be done";
  if (mechanism == "wheels") {
    const Wheels& w = *e.wheels;
    // The tap count assumes the wheel begins in state 1, so state 4 is 3 taps away.
    if (w.solution.size() == 1)
      return "tap the wheel until it shows " + face(w, w.solution[0]) + " (state " +
             std::to_string(w.solution[0]) + ", " + std::to_string(w.solution[0] - 1) + " taps)";
    std::vector<std::string> faces;
    for (int v : w.solution) faces.push_back(face(w, v));
    return "set the wheels to " + join(faces) +
           (w.checkButton.empty() ? "" : ", then tap " + w.checkButton);
  }
  if (mechanism == "buttons") return "tap " + join(*spell(*e.buttons));
  if (mechanism == "dials") {
    std::vector<std::string> turns;
    const Dials& d = *e.dials;
    for (size_t k = 0; k < d.names.size(); ++k)
      if (d.turns[k])
        turns.push_back(d.names[k] + " " + std::to_string(*dialTaps(d.start[k], d.step)) +
                        " times");
    return "turn every dial upright: " + join(turns);
  }
  if (mechanism == "tiles") {
    int taps = 0;
    // A tile runs up to its last state and then back to 1. With 4 states, one starting at 2 needs
    // (4 - 2 + 1) % 4 = 3 taps, and one starting at 1 needs 4 % 4 = 0. The check above has ruled
    // out zero states.
    for (int s : e.tiles->start) taps += (e.tiles->states - s + 1) % e.tiles->states;
    return "turn every tile until the picture is whole (" + std::to_string(taps) + " taps)";
  }
  if (mechanism == "swap") {
    std::vector<std::string> moves;
    const auto path = *swaps(*e.swap);
    for (auto [p, q] : path)
      moves.push_back("m" + std::to_string(p) + " with m" + std::to_string(q));
    return "swap " + join(moves);
  }
  if (mechanism == "crank")
    return "press the handle and circle it past all " + std::to_string(e.crank->checkpoints) +
           " checkpoints without letting go";
  return {};
}

// Gives the values a clue has to show, read from the puzzle's own solution so that the two cannot
// drift apart. The result is empty for an unknown puzzle, or for one without wheels, buttons or
// swap pieces.
std::string clueValues(const Plan& plan, const Clue& clue) {
  const Element* p = plan.element(clue.forElement);
  if (!p) return {};
  // A copy, because an empty list is filled in below to mean every position and the clue itself
  // must stay as it is.
  std::vector<int> positions = clue.positions;
  if (p->wheels) {
    if (positions.empty())
      for (size_t k = 1; k <= p->wheels->solution.size(); ++k)
        positions.push_back(static_cast<int>(k));
    std::vector<std::string> out;
    for (int pos : positions) {
      // Positions count from 1 and are not range-checked here, so the plan has to keep them within
      // the solution.
      int v = p->wheels->solution[pos - 1];
      out.push_back((p->wheels->solution.size() > 1 ? "wheel " + std::to_string(pos) + ": " : "") +
                    face(*p->wheels, v) + " (state " + std::to_string(v) + ")");
    }
    return join(out, "; ");
  }
  if (p->buttons) {
    const std::string& a = p->buttons->answer;
    // Each position covers two characters of the answer, whatever the lengths of the button names.
    // For "abcdef" there are three positions, and position 2 is substr(2, 2), "cd".
    if (positions.empty())
      for (size_t k = 1; k <= a.size() / 2; ++k) positions.push_back(static_cast<int>(k));
    std::vector<std::string> out;
    for (int pos : positions)
      out.push_back(std::to_string(pos) + ": " + a.substr((pos - 1) * 2, 2));
    return join(out, "; ");
  }
  if (p->swap) {
    std::vector<std::string> out;
    // A swap clue lists every piece and ignores the clue's positions.
    for (size_t k = 0; k < p->swap->solution.size(); ++k) {
      int pic = p->swap->solution[k];
      out.push_back("m" + std::to_string(k + 1) + ": " + p->swap->pictures.at(pic - 1));
    }
    return join(out, "; ");
  }
  return {};
}

int Walkthrough::stepCount() const {
  int n = 0;
  for (const Visit& v : visits) n += static_cast<int>(v.steps.size());
  return n;
}

namespace {

// A view the player can have open, innermost last in `path`.
struct Spot {
  Place place;
  // Includes `place` itself as the last entry, so a check along the path covers the view and all
  // that encloses it.
  std::vector<Place> path;
  std::string room;  // the room view it belongs to; empty for the examine panel
};

struct Owner {
  std::string id;  // element id or "<set>-set"
  std::string role;
  // Points into the plan, as does `element`. The address of an action serves as its identity in
  // cutOff_ and in the chains of reasons, so the plan must not be copied or changed during a walk.
  const std::vector<Action>* actions;
  const Element* element;  // null for a set
};

// Good for one run: flags, held items and the result build up in its fields. Flags are only ever
// added, so an action once done stays done and a disarmed hotspot never opens again.
class Walker {
 public:
  Walker(const Plan& plan, const Start& from)
      : plan_(plan), owners_(everyOwner()), flags_(from.flags), held_(from.held) {
    // The start gives flags, not a list of taken items, so that list is derived here. For a
    // counted item, one of its flags is enough.
    for (const Item& item : plan.items)
      for (const std::string& f : item.taken)
        if (flags_.count(f)) result_.taken.insert(item.id);
    // If the conditions of an Auto action already hold at the start but its result does not, the
    // moment that would have caused it has passed. It is barred for the whole walk, and why()
    // names this as the reason.
    for (const Owner& o : owners_)
      for (const Action& a : *o.actions)
        if (a.kind == Action::Kind::Auto && !done(a) && !a.after.empty() && all(a.after))
          cutOff_.insert(&a);
    for (const Item& item : plan.items)
      if (item.examine)
        spots_.push_back(Spot{{Place::Kind::Examine, "", "", 0, item.id, ""}, {}, ""});
    // Runs while only examine views are in the list; each is its own whole path. The room views
    // added next bring their own.
    for (Spot& s : spots_) s.path = {s.place};
    for (const Room& room : plan.rooms) {
      Place r{Place::Kind::Room, room.label, "", 0, 0, ""};
      // Only sets standing in the room itself are added here; addHotspots descends into the inner
      // ones. The order of spots_ is the order of visits, so a room view comes before its
      // close-ups and an outer close-up before its inner ones.
      spots_.push_back(Spot{r, {r}, room.label});
      for (const HotspotSet& set : plan.sets)
        if (set.at == r) addHotspots(set, {r}, room.label);
    }
  }

  Walkthrough run() {
    std::string room = plan_.rooms.empty() ? "" : plan_.rooms.front().label;
    // Nothing is ever undone or tried another way: the first open view with work wins, and the
    // search then starts afresh, since a step may have opened an earlier view. It ends because
    // every visit performs at least one action that was not done before.
    while (true) {
      const Spot* next = nullptr;
      for (const Spot* s : order(room))
        if (open(*s) && anythingToDo(*s)) {
          next = s;
          break;
        }
      if (!next) break;
      visit(*next);
      // The examine panel belongs to no room, so after using it the player is still where he was.
      if (!next->room.empty()) room = next->room;
    }
    result_.flags = flags_;
    result_.ended = flags_.count(kEndFlag) > 0;
    finalFaults();
    return result_;
  }

 private:
  void addHotspots(const HotspotSet& set, std::vector<Place> path, const std::string& room) {
    for (const Hotspot& h : set.hotspots) {
      Place p{Place::Kind::Hotspot, "", set.name, h.number, 0, ""};
      auto inner = path;
      inner.push_back(p);
      spots_.push_back(Spot{p, inner, room});
      for (const HotspotSet& s : plan_.sets)
        if (s.at == p) addHotspots(s, inner, room);
    }
  }

  // The examine panel first (it is always at hand), then the room the player is in, then the
  // others in the order the arrows take him.
  std::vector<const Spot*> order(const std::string& room) const {
    std::vector<const Spot*> out;
    for (const Spot& s : spots_)
      if (s.room.empty()) out.push_back(&s);
    // Rotates the room list to begin at the current room: with rooms A, B, C and the player in B,
    // the order is B, C, A. An unknown label begins at the first room.
    size_t start = 0;
    for (size_t i = 0; i < plan_.rooms.size(); ++i)
      if (plan_.rooms[i].label == room) start = i;
    for (size_t k = 0; k < plan_.rooms.size(); ++k) {
      const std::string& r = plan_.rooms[(start + k) % plan_.rooms.size()].label;
      for (const Spot& s : spots_)
        if (s.room == r) out.push_back(&s);
    }
    return out;
  }

  // True for an empty list, so an action or hotspot without conditions is free from the start.
  bool all(const std::vector<std::string>& flags) const {
    return std::all_of(flags.begin(), flags.end(),
                       [&](const std::string& f) { return flags_.count(f) > 0; });
  }
  std::vector<std::string> missing(const std::vector<std::string>& flags) const {
    std::vector<std::string> out;
    for (const std::string& f : flags)
      if (!flags_.count(f)) out.push_back(f);
    return out;
  }

  const Hotspot& hotspotAt(const Place& p) const { return *plan_.set(p.set)->hotspot(p.hotspot); }
  // Needs the test for an empty list, because all() would otherwise make a hotspot with no disarm
  // flags count as shut from the beginning.
  bool disarmed(const Hotspot& h) const { return !h.disarm.empty() && all(h.disarm); }

  // Whether the player could open this view now, starting from a closed room view.
  bool open(const Spot& s) const {
    // Every view on the way must be open, so an inner close-up is lost as soon as its outer one is
    // disarmed, and an examine view as soon as its item leaves the bar.
    for (const Place& p : s.path) {
      if (p.kind == Place::Kind::Examine && held(p.item) == 0) return false;
      if (p.kind == Place::Kind::Hotspot) {
        const Hotspot& h = hotspotAt(p);
        if (!all(h.arm) || disarmed(h)) return false;
      }
    }
    return true;
  }

  int held(int item) const {
    auto it = held_.find(item);
    return it == held_.end() ? 0 : it->second;
  }

  // Everything that stands in a view and is live while it is the innermost one open.
  std::vector<Owner> owners(const Place& place) const {
    std::vector<Owner> out;
    if (place.kind == Place::Kind::Room)
      for (const HotspotSet& s : plan_.sets)
        if (s.at == place && !s.actions.empty())
          out.push_back(Owner{s.name + "-set", s.role, &s.actions, nullptr});
    std::vector<const Element*> todo = plan_.at(place);
    // The list grows during the loop as children are appended, so it is walked by index; an
    // iterator could be invalidated by push_back. Nested children are reached in the same way, at
    // any depth.
    for (size_t i = 0; i < todo.size(); ++i) {
      const Element* e = todo[i];
      out.push_back(Owner{e->id, e->role, &e->actions, e});
      for (const Element* child : plan_.at(Place{Place::Kind::Inside, "", "", 0, 0, e->id}))
        todo.push_back(child);
    }
    return out;
  }

  // Everything in a close-up, its inner close-ups included: what must be spent before it shuts.
  std::vector<Owner> contents(const Place& hotspot) const {
    std::vector<Owner> out = owners(hotspot);
    for (const HotspotSet& s : plan_.sets)
      if (s.at == hotspot) {
        if (!s.actions.empty()) out.push_back(Owner{s.name + "-set", s.role, &s.actions, nullptr});
        for (const Hotspot& h : s.hotspots) {
          auto inner = contents(Place{Place::Kind::Hotspot, "", s.name, h.number, 0, ""});
          out.insert(out.end(), inner.begin(), inner.end());
        }
      }
    return out;
  }

  // An action that sets no flag never counts as done. The walk therefore relies on each action
  // that is not optional setting at least one, or it would repeat that action forever.
  bool done(const Action& a) const { return !a.sets.empty() && all(a.sets); }

  // `after` is tested against the flags as they are now, but shownAfter against `shown`, the flags
  // held when the view was opened. An action whose shownAfter flag is set during a visit thus has
  // to wait until the view is opened again.
  bool possible(const Owner& o, const Action& a, const std::set<std::string>& shown) const {
    if (a.optional || done(a) || !all(a.after) || cutOff_.count(&a)) return false;
    for (const std::string& f : a.shownAfter)
      if (!shown.count(f)) return false;
    if (a.kind == Action::Kind::Use && held(a.item) == 0) return false;
    // A Solve step needs an element to hold its mechanism, and a set's owner has none.
    if (a.kind == Action::Kind::Solve && !unsolvable(*o.element, a.control).empty()) return false;
    // The final control ends the play-through, so it comes after everything else.
    if (std::count(a.sets.begin(), a.sets.end(), kEndFlag) && !everythingElseDone(a)) return false;
    return true;
  }

  bool everythingElseDone(const Action& last) const {
    for (const Owner& o : owners_)
      for (const Action& a : *o.actions)
        if (&a != &last && !a.optional && !done(a)) return false;
    return true;
  }

  // Passes the current flags as `shown`, since that is what visit() would record if it opened the
  // view now. The two must agree, or run() could choose a view in which nothing then happens.
  bool anythingToDo(const Spot& s) const {
    for (const Owner& o : owners(s.place))
      for (const Action& a : *o.actions)
        if (possible(o, a, flags_)) return true;
    return false;
  }

  std::string itemName(int id) const {
    return "item " + std::to_string(id) + " (" + plan_.item(id)->name + ")";
  }

  std::string describe(const Owner& o, const Action& a) const {
    std::string the = "the " + o.role;
    switch (a.kind) {
      case Action::Kind::Take:
        return "take " + itemName(a.item) + " from " + the;
      case Action::Kind::Use:
        return "use " + itemName(a.item) + " on " + the + (a.does.empty() ? "" : ": " + a.does);
      case Action::Kind::Tap:
        return a.does.empty() ? "tap " + a.control + " on " + the : the + ": " + a.does;
      case Action::Kind::Solve:
        return "solve " + the + ": " + solution(*o.element, a.control);
      case Action::Kind::See:
        return "look at " + the + " (" + join(a.sets) + ")";
      case Action::Kind::Auto:
        return the + ": " + a.control;
    }
    return {};
  }

  // Order matters here: flags first, then the bar, then the count and the step's text, and last
  // the check for close-ups that this step shut, which compares with the flags saved at the top.
  void perform(const Owner& o, const Action& a, Visit& visit) {
    const std::set<std::string> before = flags_;
    flags_.insert(a.sets.begin(), a.sets.end());
    if (a.kind == Action::Kind::Take) {
      ++held_[a.item];
      result_.taken.insert(a.item);
    } else if (a.kind == Action::Kind::Use) {
      const Item& item = *plan_.item(a.item);
      bool keep = false;
      if (item.twoUse()) {
        // This step's own flag is already set, so the item stays only while another use is open.
        // With use flags x and y, the first use sets x and the item is kept for y; the second
        // leaves nothing open and it goes.
        for (const ItemUse& u : item.usedAt) keep |= !flags_.count(u.flag);
      }
      if (item.units > 1) {
        // A counted item loses one unit per use.
        --held_[a.item];
      } else if (!keep) {
        held_[a.item] = 0;
      }
    }
    for (int d : a.drops) held_[d] = 0;
    int count = 0;
    // Entries that have dropped to zero remain in the map, so only positive ones count. Several
    // units of one item fill one place in the bar.
    for (auto [id, n] : held_) count += n > 0;
    result_.mostHeld = std::max(result_.mostHeld, count);
    visit.steps.push_back(Step{o.id, &a, describe(o, a), count});
    checkClosings(before, visit.steps.back().text);
  }

  // A close-up whose disarm condition comes to hold shuts for good: all it holds must be spent.
  void checkClosings(const std::set<std::string>& before, const std::string& step) {
    for (const HotspotSet& s : plan_.sets)
      for (const Hotspot& h : s.hotspots) {
        if (!disarmed(h)) continue;
        // Only a condition completed by this very step matters. As flags never go away, each
        // hotspot passes this point at most once, and one already shut at the start never does.
        bool was = std::all_of(h.disarm.begin(), h.disarm.end(),
                               [&](const std::string& f) { return before.count(f) > 0; });
        if (was) continue;
        const std::string name = s.name + " m" + std::to_string(h.number);
        // The key has to be spelt as Place::text() spells a hotspot, "token m5", because why()
        // looks it up by that text. A missing entry is reported there as shut when the game began.
        closedBy_[name] = step;
        for (const Owner& o : contents(Place{Place::Kind::Hotspot, "", s.name, h.number, 0, ""})) {
          std::vector<std::string> left;
          for (const Action& a : *o.actions)
            if (!a.optional && !done(a)) left.push_back(describeLeft(o, a));
          // A clue is still needed while its puzzle is unsolved, even if the element showing it
          // has no steps left, so this is checked apart from the unfinished actions.
          if (o.element)
            for (const Clue& c : o.element->clues)
              if (!solved(c.forElement))
                result_.faults.push_back(
                    "hotspot " + name + " shuts for good once " + hold(h.disarm) + " (" + step +
                    "), but the " + o.role + " in it is the clue to the " +
                    plan_.element(c.forElement)->role + ", which is not solved yet");
          if (!left.empty())
            result_.faults.push_back("hotspot " + name + " shuts for good once " + hold(h.disarm) +
                                     " (" + step + "), but the " + o.role +
                                     " in it still waits for: " + join(left, "; "));
        }
      }
  }

  // A puzzle is solved once its mechanism has been worked; one without a mechanism once all its
  // steps are done.
  bool solved(const std::string& id) const {
    const Element* e = plan_.element(id);
    bool any = false;
    // If there are Solve steps, they alone decide: a worked puzzle counts as solved although its
    // pick-up still lies there. Without any, the other required steps decide, and Take is again
    // left out.
    for (const Action& a : e->actions)
      if (a.kind == Action::Kind::Solve) {
        any = true;
        if (!done(a)) return false;
      }
    if (any) return true;
    for (const Action& a : e->actions)
      if (!a.optional && a.kind != Action::Kind::Take && !done(a)) return false;
    return true;
  }

  // Completes a sentence that begins with the role and place of the owner, while describeLeft
  // supplies what follows "still waits for:". A new action kind needs wording in both and in
  // describe().
  std::string never(const Action& a) const {
    const std::string flags = " (" + join(a.sets) + ")";
    switch (a.kind) {
      case Action::Kind::Take:
        return "never hands out " + itemName(a.item) + flags;
      case Action::Kind::Use:
        return "never gets " + itemName(a.item) + flags;
      case Action::Kind::Tap:
        return "is never tapped on " + a.control + flags;
      case Action::Kind::Solve:
        return "is never solved" + flags;
      case Action::Kind::See:
        return "is never seen" + flags;
      case Action::Kind::Auto:
        return "never gets as far as: " + a.control + flags;
    }
    return {};
  }

  static std::string hold(const std::vector<std::string>& flags) {
    return join(flags, " and ") + (flags.size() == 1 ? " holds" : " hold");
  }

  std::string describeLeft(const Owner& o, const Action& a) const {
    switch (a.kind) {
      case Action::Kind::Take:
        return "taking " + itemName(a.item) + " (" + a.sets[0] + ")";
      case Action::Kind::Use:
        return "using " + itemName(a.item) + " (" + join(a.sets) + ")";
      case Action::Kind::Tap:
        return "a tap on " + a.control + " (" + join(a.sets) + ")";
      case Action::Kind::Solve:
        return "being solved (" + join(a.sets) + ")";
      case Action::Kind::See:
        return "being seen (" + join(a.sets) + ")";
      case Action::Kind::Auto:
        return a.control + " (" + join(a.sets) + ")";
    }
    (void)o;
    return {};
  }

  void visit(const Spot& s) {
    Visit v;
    for (const Place& p : s.path) {
      v.path.push_back(p.text());
      if (p.kind == Place::Kind::Hotspot) opened_.insert(p.text());
    }
    // Frozen for the whole visit: this is the `shown` that possible() tests shownAfter against.
    const std::set<std::string> shown = flags_;
    const std::vector<Owner> here = owners(s.place);
    // After each action the search restarts at the first owner, because the new flags may have
    // freed something earlier in the list. Whether the view is still open is not asked again until
    // the visit has run dry.
    for (bool again = true; again;) {
      again = false;
      for (const Owner& o : here) {
        for (const Action& a : *o.actions)
          if (possible(o, a, shown)) {
            perform(o, a, v);
            again = true;
            break;
          }
        if (again) break;
      }
    }
    result_.visits.push_back(v);
  }

  // Where an owner stands, as the chain of views a player opens to reach it.
  const Spot* spotOf(const std::string& id) const {
    // An element inside others is traced up to the one that stands in a view, since only views are
    // in spots_. An id that is no element is taken for a set's.
    const Element* e = plan_.element(id);
    Place p;
    if (e) {
      p = e->at;
      while (p.kind == Place::Kind::Inside) p = plan_.element(p.element)->at;
    } else {
      for (const HotspotSet& s : plan_.sets)
        if (s.name + "-set" == id) p = s.at;
    }
    for (const Spot& s : spots_)
      if (s.place == p) return &s;
    return nullptr;
  }

  // Why an action never happened: a chain of reasons that ends at the root of it (a puzzle that
  // cannot be worked, a close-up that waits on its own contents, one that shut too early).
  using Seen = std::set<const Action*>;

  // Tests run from the outside in: being cut off, then the views from outermost to innermost, then
  // the action's own conditions. Each call follows at most one cause, the first missing flag or
  // the item's taker, so the result is a single chain. `seen` holds the actions already on it and
  // stops a circle of mutual waiting from recursing forever.
  std::vector<std::string> why(const Owner& o, const Action& a, Seen& seen) const {
    seen.insert(&a);
    if (cutOff_.count(&a))
      return {"it was cut off from what causes it (" + join(a.after) +
              " were already set at the start)"};
    if (const Spot* s = spotOf(o.id)) {
      for (const Place& p : s->path) {
        // Asks whether the item was ever taken, not whether it is held now. One that was used up
        // did come to hand, so the reason is sought further down.
        if (p.kind == Place::Kind::Examine && !result_.taken.count(p.item)) {
          std::vector<std::string> out{"it is in the examine panel of " + itemName(p.item) +
                                       ", which never comes to hand"};
          return extend(out, takerOf(p.item), seen);
        }
        if (p.kind != Place::Kind::Hotspot) continue;
        const Hotspot& h = hotspotAt(p);
        const std::string name = p.text();
        std::vector<std::string> lacking = missing(h.arm);
        if (!lacking.empty()) {
          std::vector<std::string> out{"hotspot " + name + " never opens: it needs " +
                                       join(lacking)};
          return explainFlag(out, lacking[0], seen);
        }
        if (disarmed(h))
          return {"hotspot " + name + (opened_.count(name) ? "" : ", never opened,") +
                  " shut for good when " +
                  (closedBy_.count(name) ? closedBy_.at(name) : "the game began")};
      }
    }
    std::vector<std::string> lacking = missing(a.after);
    if (!lacking.empty()) {
      std::vector<std::string> out{"it waits for " + join(lacking)};
      return explainFlag(out, lacking[0], seen);
    }
    lacking = missing(a.shownAfter);
    if (!a.shownAfter.empty()) {
      std::vector<std::string> out{"it shows only when its view opens after " + join(a.shownAfter)};
      // The chain ends here if these flags did come to hold, as there is no missing flag left to
      // trace.
      if (lacking.empty()) return out;
      return explainFlag(out, lacking[0], seen);
    }
    if (a.kind == Action::Kind::Use) {
      // Taken at some time and yet this use never happened, so the item had left the bar before it
      // was needed.
      if (result_.taken.count(a.item)) return {itemName(a.item) + " is gone from the bar by then"};
      std::vector<std::string> out{itemName(a.item) + " never comes to hand"};
      return extend(out, takerOf(a.item), seen);
    }
    if (a.kind == Action::Kind::Solve) {
      std::string reason = unsolvable(*o.element, a.control);
      if (!reason.empty()) return {"the " + o.role + " can never be solved: " + reason};
    }
    if (std::count(a.sets.begin(), a.sets.end(), kEndFlag))
      return {"it comes last, after everything else"};
    return {"nothing leads to it"};
  }

  struct Doer {
    const Owner* owner = nullptr;
    const Action* action = nullptr;
  };

  // Passes over pick-ups already done, so for a counted item it finds the next unit still lying
  // somewhere. The pointers lead into owners_, which must not change after construction.
  Doer takerOf(int item) const {
    for (const Owner& o : owners_)
      for (const Action& a : *o.actions)
        if (a.kind == Action::Kind::Take && a.item == item && !done(a)) return {&o, &a};
    return {};
  }

  std::vector<std::string> extend(std::vector<std::string> out, Doer d, Seen& seen) const {
    if (!d.action) {
      out.push_back("nothing hands it out");
    } else if (seen.count(d.action)) {
      out.push_back("which waits on this very thing");
    } else {
      out.push_back("the " + d.owner->role + " at " + where(*d.owner) + " would hand it out");
      auto more = why(*d.owner, *d.action, seen);
      out.insert(out.end(), more.begin(), more.end());
    }
    return out;
  }

  std::vector<std::string> explainFlag(std::vector<std::string> out, const std::string& flag,
                                       Seen& seen) const {
    // Only the first action in owner order that sets the flag is followed, even if others set it
    // too.
    for (const Owner& o : owners_)
      for (const Action& a : *o.actions) {
        if (!std::count(a.sets.begin(), a.sets.end(), flag)) continue;
        if (seen.count(&a)) {
          out.push_back("which only the " + o.role + " at " + where(o) +
                        " sets, and that waits on this very thing");
          return out;
        }
        out.push_back("which the " + o.role + " at " + where(o) + " sets");
        auto more = why(o, a, seen);
        out.insert(out.end(), more.begin(), more.end());
        return out;
      }
    out.push_back("which nothing sets");
    return out;
  }

  // This order, sets before elements, decides which action explainFlag and takerOf find first and
  // how faults of equal rank are listed.
  std::vector<Owner> everyOwner() const {
    std::vector<Owner> out;
    for (const HotspotSet& s : plan_.sets)
      if (!s.actions.empty()) out.push_back(Owner{s.name + "-set", s.role, &s.actions, nullptr});
    for (const Element& e : plan_.elements) out.push_back(Owner{e.id, e.role, &e.actions, &e});
    return out;
  }

  std::string where(const Owner& o) const {
    if (o.element) return o.element->at.text();
    return spotOf(o.id) ? spotOf(o.id)->place.text() : "?";
  }

  void finalFaults() {
    // Root causes first: the shorter the chain of reasons, the nearer the fault is to its cause.
    std::vector<std::pair<size_t, std::string>> found;
    auto add = [&](const std::string& what, const Owner& o, const Action& a) {
      // Each fault begins with an empty `seen`; a shared one would make later chains break off at
      // actions that an earlier one had explained.
      Seen seen;
      auto chain = why(o, a, seen);
      found.push_back({chain.size(), what + ": " + join(chain, "; ")});
    };
    for (const Item& item : plan_.items) {
      if (!item.handedOut() || result_.taken.count(item.id)) continue;
      Doer d = takerOf(item.id);
      if (!d.action) {
        found.push_back({1, itemName(item.id) + " is never taken: nothing hands it out"});
        continue;
      }
      add(itemName(item.id) + " is never taken (" + d.action->sets[0] + "): it lies in the " +
              d.owner->role + " at " + where(*d.owner),
          *d.owner, *d.action);
    }
    // Pick-ups are left out because the item loop has reported them, and the step that sets the
    // end flag because it has its own message at the bottom.
    for (const Owner& o : owners_)
      for (const Action& a : *o.actions)
        if (!a.optional && !done(a) && a.kind != Action::Kind::Take &&
            !std::count(a.sets.begin(), a.sets.end(), kEndFlag))
          add("the " + o.role + " at " + where(o) + " " + never(a), o, a);
    // Suppose a puzzle has no solution and a tap waits for its flag. The puzzle's chain has one
    // reason; the tap's has three: the flag it waits for, who sets it, and why that fails. The
    // puzzle is listed first, and stable sorting keeps ties in the order found. Faults from
    // close-ups that shut too early were added during the walk and stay ahead of all these.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& f : found) result_.faults.push_back(f.second);
    if (!result_.ended)
      result_.faults.push_back(std::string("the end screen is never reached: ") + kEndFlag +
                               " is never set");
  }

  // Has to be declared before owners_: members are initialised in this order, and everyOwner()
  // reads plan_.
  const Plan& plan_;
  std::vector<Owner> owners_;  // everything with actions, in plan order
  std::vector<Spot> spots_;
  std::set<std::string> flags_;
  std::map<int, int> held_;
  std::set<const Action*> cutOff_;  // results the start holds apart from their causes
  std::set<std::string> opened_;
  std::map<std::string, std::string> closedBy_;
  Walkthrough result_;
};

}  // namespace

// Each recorded step is given the address of its action inside `plan`, so the plan has to stay
// alive and unchanged for as long as those steps are used. The same holds for the overload below.
Walkthrough walk(const Plan& plan) {
  return Walker(plan, Start{}).run();
}

Walkthrough walk(const Plan& plan, const Start& from) {
  return Walker(plan, from).run();
}

}  // namespace mg::plan
