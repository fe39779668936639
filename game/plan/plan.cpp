/*
 * Loads a folder of JSON plan files into one Plan and stops at the first contradiction. The read
 * functions turn entries into rooms, hotspot sets, items and elements through a Reader, which
 * checks types and remembers the keys asked for. Entries refer to one another by plain names and
 * numbers, so validatePlan resolves these once the last file is in. Its later checks build on what
 * the earlier ones proved, so their order matters. Complaints are thrown as PlanError with the
 * place named in the text.
 */
#include "game/plan/plan.h"

#include <algorithm>
#include <functional>
#include <set>
#include "runtime/json.h"

#include "runtime/paths.h"
#include "runtime/text_io.h"

namespace mg::plan {

namespace {

// Reads one entry of a plan file, naming the file and entry in every complaint.
class Reader {
 public:
  // Keeps a reference to the JSON, so the parsed document must outlive the Reader. The object test
  // comes first because the other methods look keys up by name.
  Reader(const Json& j, std::string where) : j_(j), where_(std::move(where)) {
    if (!j_.isObject()) fail("expected an object");
  }

  [[noreturn]] void fail(const std::string& what) const { throw PlanError(where_ + ": " + what); }
  const std::string& where() const { return where_; }

  // Notes the key as known even when it is absent, which is what done() later compares against.
  // Asking for a key is therefore also how it becomes permitted.
  bool has(const char* key) {
    seen_.insert(key);
    return j_.contains(key);
  }
  // A missing optional text and one written as empty both come back empty, so callers cannot tell
  // them apart. A required text may be empty too; the key just has to be there.
  std::string text(const char* key, bool required = true) {
    if (!has(key)) {
      if (required) fail(std::string("missing \"") + key + "\"");
      return {};
    }
    if (!j_[key].isText()) fail(std::string("\"") + key + "\" must be text");
    return j_[key].asText();
  }
  // The default applies to an absent key alone; a value of the wrong type is refused even when the
  // key is optional.
  int number(const char* key, bool required = true, int otherwise = 0) {
    if (!has(key)) {
      if (required) fail(std::string("missing \"") + key + "\"");
      return otherwise;
    }
    if (!j_[key].isInteger()) fail(std::string("\"") + key + "\" must be a whole number");
    return j_[key].asInt();
  }
  bool flag(const char* key) {
    if (!has(key)) return false;
    if (!j_[key].isBool()) fail(std::string("\"") + key + "\" must be true or false");
    return j_[key].asBool();
  }
  // A list of texts; a single text counts as a list of one.
  std::vector<std::string> texts(const char* key) {
    std::vector<std::string> out;
    if (!has(key)) return out;
    const Json& v = j_[key];
    if (v.isText()) return {v.asText()};
    if (!v.isList()) fail(std::string("\"") + key + "\" must be a list of texts");
    for (const Json& e : v) {
      if (!e.isText()) fail(std::string("\"") + key + "\" must be a list of texts");
      out.push_back(e.asText());
    }
    return out;
  }
  // Unlike texts(), this takes no single value in place of a list: 5 is refused where [5] is read.
  std::vector<int> numbers(const char* key) {
    std::vector<int> out;
    if (!has(key)) return out;
    const Json& v = j_[key];
    if (!v.isList()) fail(std::string("\"") + key + "\" must be a list of whole numbers");
    for (const Json& e : v) {
      if (!e.isInteger()) fail(std::string("\"") + key + "\" must be a list of whole numbers");
      out.push_back(e.asInt());
    }
    return out;
  }
  // The pointer leads into the parsed document and is not owned by the caller; null means that the
  // key is absent, while an empty list gives a valid pointer.
  const Json* list(const char* key) {
    if (!has(key)) return nullptr;
    if (!j_[key].isList()) fail(std::string("\"") + key + "\" must be a list");
    return &j_[key];
  }
  const Json* object(const char* key) {
    if (!has(key)) return nullptr;
    if (!j_[key].isObject()) fail(std::string("\"") + key + "\" must be an object");
    return &j_[key];
  }
  // Leaves the type checks to the caller, for values that may take more than one shape or hold
  // nested lists.
  const Json& raw(const char* key) {
    seen_.insert(key);
    return j_.at(key);
  }
  // A misspelt key would silently drop a condition; refuse what we do not know.
  void done() const {
    // Compares with the keys asked for so far, so done() belongs after the last read of an entry;
    // called earlier it would refuse valid keys.
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!seen_.count(it.key())) fail("unknown key \"" + it.key() + "\"");
  }

 private:
  const Json& j_;
  std::string where_;
  std::set<std::string> seen_;
};

Place placeOf(Reader& r, const char* key) {
  std::string t = r.text(key);
  auto p = Place::parse(t);
  if (!p)
    r.fail("\"" + t +
           "\" is not a place (a room view, \"SET mN\", \"examine N\" or \"inside ID\")");
  return *p;
}

// Tests the six kind keys one after another and counts the hits, so an entry with both "take" and
// "use" reaches 2 and is refused, as is one with none.
Action readAction(const Json& j, const std::string& where) {
  Reader r(j, where);
  Action a;
  int kinds = 0;
  if (r.has("take")) {
    a.kind = Action::Kind::Take;
    a.item = r.number("take");
    // The single flag becomes the whole of sets, which is why validatePlan can read sets[0] of a
    // take without testing for an empty list.
    a.sets = {r.text("flag")};
    a.control = r.text("child", false);
    ++kinds;
  }
  if (r.has("use")) {
    a.kind = Action::Kind::Use;
    a.item = r.number("use");
    a.control = r.text("hit", false);
    // A use without its own hit area falls back to the child "w1".
    if (a.control.empty()) a.control = "w1";
    ++kinds;
  }
  if (r.has("tap")) {
    a.kind = Action::Kind::Tap;
    a.control = r.text("tap");
    ++kinds;
  }
  if (r.has("solve")) {
    a.kind = Action::Kind::Solve;
    a.control = r.text("solve");
    ++kinds;
  }
  if (r.has("see")) {
    a.kind = Action::Kind::See;
    a.sets = r.texts("see");
    ++kinds;
  }
  if (r.has("auto")) {
    a.kind = Action::Kind::Auto;
    a.control = r.text("auto");
    ++kinds;
  }
  if (kinds != 1) r.fail("an action is exactly one of take, use, tap, solve, see, auto");
  // Take and See have filled sets from their own keys by now, so reading "sets" here would
  // overwrite those flags. Asking for the key in the other branch gives a clearer complaint than
  // done() would.
  if (a.kind != Action::Kind::Take && a.kind != Action::Kind::See) {
    a.sets = r.texts("sets");
  } else if (r.has("sets")) {
    r.fail("\"sets\" does not go with take or see");
  }
  a.after = r.texts("after");
  a.shownAfter = r.texts("shownAfter");
  a.drops = r.numbers("drops");
  a.optional = r.flag("optional");
  a.does = r.text("does", false);
  // For a See this catches an empty list of flags, and for the other kinds a missing "sets".
  if (a.sets.empty() && !a.optional) r.fail("an action that sets no flag must be optional");
  r.done();
  return a;
}

// An absent list gives no actions. The numbers in complaints count from 1, matching the numbering
// in validatePlan.
std::vector<Action> readActions(Reader& r, const std::string& where) {
  std::vector<Action> out;
  if (const Json* list = r.list("actions")) {
    int n = 0;
    for (const Json& a : *list)
      out.push_back(readAction(a, where + ": action " + std::to_string(++n)));
  }
  return out;
}

// Checks the shape alone; whether the target exists and has those positions is settled in
// validatePlan, since it may stand in a file read later.
Clue readClue(const Json& j, const std::string& where) {
  Reader r(j, where);
  Clue c;
  c.forElement = r.text("for");
  c.positions = r.numbers("positions");
  c.shows = r.text("shows");
  r.done();
  return c;
}

// Fills in the mechanisms the entry carries and leaves the others unset, which validatePlan uses
// to tell whether a solve action fits. Nested objects get their own Reader, so their keys are
// checked apart from those of the element.
void readMechanisms(Reader& r, Element& e) {
  if (const Json* w = r.object("wheels")) {
    Reader m(*w, r.where() + ": wheels");
    e.wheels = Wheels{m.texts("faces"), m.numbers("solution"), m.text("checkButton", false)};
    m.done();
  }
  if (const Json* b = r.object("buttons")) {
    Reader m(*b, r.where() + ": buttons");
    e.buttons = Buttons{m.texts("names"), m.text("answer")};
    m.done();
  }
  if (const Json* d = r.object("dials")) {
    Reader m(*d, r.where() + ": dials");
    Dials dials;
    dials.names = m.texts("names");
    dials.start = m.numbers("start");
    dials.step = m.number("step");
    for (const Json& t : m.raw("turns")) {
      if (!t.isBool()) m.fail("\"turns\" must be a list of true or false");
      dials.turns.push_back(t.asBool());
    }
    m.done();
    e.dials = dials;
  }
  if (const Json* t = r.object("tiles")) {
    Reader m(*t, r.where() + ": tiles");
    e.tiles = Tiles{m.number("states"), m.numbers("start")};
    m.done();
  }
  if (const Json* s = r.object("swap")) {
    Reader m(*s, r.where() + ": swap");
    Swap swap;
    swap.pictures = m.texts("pictures");
    swap.start = m.numbers("start");
    swap.solution = m.numbers("solution");
    // Builds one row of piece numbers for each inner list, keeping the order of the file.
    for (const Json& n : m.raw("neighbours")) {
      std::vector<int> row;
      for (const Json& k : n) {
        if (!k.isInteger()) m.fail("\"neighbours\" must be lists of piece numbers");
        row.push_back(k.asInt());
      }
      swap.neighbours.push_back(row);
    }
    m.done();
    e.swap = swap;
  }
  if (const Json* c = r.object("crank")) {
    Reader m(*c, r.where() + ": crank");
    e.crank = Crank{m.number("checkpoints")};
    m.done();
  }
}

Element readElement(const Json& j, const std::string& file, const std::string& family, int n) {
  std::string where = file + ": entry " + std::to_string(n);
  // Peeks at the id before the Reader exists, so that even its first complaint can name the
  // element. Without a usable id the entry's number stands in. The isObject test has to come
  // first, as the entry may be anything.
  if (j.isObject() && j.contains("id") && j["id"].isText())
    where = file + ": '" + j["id"].asText() + "'";
  Reader r(j, where);
  Element e;
  e.id = r.text("id");
  e.role = r.text("role");
  e.className = r.text("class");
  e.file = file;
  e.family = family;
  // An entry without "state" gets 0.
  e.panelState = r.number("state", false);
  e.at = placeOf(r, "at");
  e.actions = readActions(r, where);
  if (r.has("clue")) {
    const Json& c = r.raw("clue");
    // A single clue may be written as a bare object; a list gives several.
    if (c.isList()) {
      for (const Json& one : c) e.clues.push_back(readClue(one, where + ": clue"));
    } else {
      e.clues.push_back(readClue(c, where + ": clue"));
    }
  }
  e.reads = r.texts("reads");
  e.note = r.text("note", false);
  e.mend = r.text("mend", false);
  readMechanisms(r, e);
  r.done();
  return e;
}

HotspotSet readSet(const Json& j, const std::string& file, int n) {
  std::string where = file + ": set " + std::to_string(n);
  if (j.isObject() && j.contains("name") && j["name"].isText())
    where = file + ": set '" + j["name"].asText() + "'";
  Reader r(j, where);
  HotspotSet s;
  s.name = r.text("name");
  s.role = r.text("role");
  s.file = file;
  s.className = r.text("class");
  s.holderClass = r.text("holder");
  s.at = placeOf(r, "at");
  s.alsoHides = r.texts("alsoHides");
  if (const Json* list = r.list("hotspots")) {
    for (const Json& h : *list) {
      // Uses the count of hotspots read so far plus one, so complaints speak of the position in
      // the list and not of the number in "m", which is yet to be read.
      Reader hr(h, where + ": hotspot " + std::to_string(s.hotspots.size() + 1));
      Hotspot spot;
      spot.number = hr.number("m");
      spot.disarm = hr.texts("disarm");
      spot.arm = hr.texts("arm");
      hr.done();
      s.hotspots.push_back(spot);
    }
  }
  s.actions = readActions(r, where);
  r.done();
  return s;
}

// Reads the entry with two Readers: the first gets the id while complaints can name the position
// alone, and the second names the item itself.
Item readItem(const Json& j, const std::string& file, int n) {
  Reader r(j, file + ": item entry " + std::to_string(n));
  Item item;
  item.id = r.number("id");
  Reader ir(j, file + ": item " + std::to_string(item.id));
  // The second Reader has its own record of keys, so the id is read again; otherwise done() would
  // refuse it as unknown.
  ir.number("id");
  // An item marked "never" may hold its id and that text, nothing else. The text is checked but
  // not stored, and the other fields keep their defaults.
  if (ir.has("never")) {
    ir.text("never");
    ir.done();
    return item;
  }
  item.name = ir.text("name");
  item.taken = ir.texts("taken");
  item.from = ir.text("from");
  if (const Json* uses = ir.list("usedAt")) {
    for (const Json& u : *uses) {
      Reader ur(u, ir.where() + ": usedAt");
      item.usedAt.push_back(ItemUse{ur.text("at"), ur.text("flag")});
      ur.done();
    }
  }
  if (const Json* up = ir.object("usedUp")) {
    Reader ur(*up, ir.where() + ": usedUp");
    item.usedUpBy = ur.text("by");
    item.usedUpWhen = ur.text("when");
    item.removal = ur.text("removal");
    ur.done();
  }
  item.examine = ir.number("examine", false);
  // Most items come as one piece, so units is 1 unless stated; validatePlan expects as many taken
  // flags.
  item.units = ir.number("units", false, 1);
  ir.done();
  return item;
}

Json readJson(const std::string& path) {
  // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is then used as
  // the file name.
  const std::string file = path.substr(path.rfind('/') + 1);
  std::optional<std::string> text = readWholeFile(path);
  if (!text) throw PlanError(file + ": cannot be read");
  try {
    return Json::parse(*text);
  } catch (const JsonError& e) {
    // Syntax errors are caught ahead of the general handler so that they get their own wording;
    // both become a PlanError that names the file.
    throw PlanError(file + ": not valid JSON (" + e.what() + ")");
  } catch (const std::exception& e) {
    throw PlanError(file + ": cannot be read (" + e.what() + ")");
  }
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

// Writes the spellings that parse reads, so the text of a parsed place can be parsed again.
std::string Place::text() const {
  switch (kind) {
    case Kind::Room:
      return room;
    case Kind::Hotspot:
      return set + " m" + std::to_string(hotspot);
    case Kind::Examine:
      return "examine " + std::to_string(item);
    case Kind::Inside:
      return "inside " + element;
  }
  return {};
}

// Accepts one or two words. "examine 17" gives item 17, "SET m2" gives hotspot 2 of SET, and a
// lone word is a room view, even if that word is "examine". The result is checked for form alone;
// whether the place exists is left to validatePlan.
std::optional<Place> Place::parse(const std::string& text) {
  std::vector<std::string> words = splitWords(text);
  if (words.empty() || words.size() > 2) return std::nullopt;
  const std::string first = words[0], second = words.size() > 1 ? words[1] : std::string();
  Place p;
  auto wholeNumber = [](const std::string& s) {
    // The limit of three digits keeps std::stoi within range, so "999" passes and "1000" is
    // refused.
    return !s.empty() && s.size() < 4 && std::all_of(s.begin(), s.end(), ::isdigit);
  };
  if (second.empty()) {
    p.kind = Kind::Room;
    p.room = first;
  } else if (first == "examine") {
    if (!wholeNumber(second)) return std::nullopt;
    p.kind = Kind::Examine;
    p.item = std::stoi(second);
  } else if (first == "inside") {
    p.kind = Kind::Inside;
    p.element = second;
  } else {
    // The length test comes first, so that the character and the substring after it exist. "m0"
    // passes here but fails in checkPlace, because hotspots are numbered from 1.
    if (second.size() < 2 || second[0] != 'm' || !wholeNumber(second.substr(1)))
      return std::nullopt;
    p.kind = Kind::Hotspot;
    p.set = first;
    p.hotspot = std::stoi(second.substr(1));
  }
  return p;
}

const Hotspot* HotspotSet::hotspot(int m) const {
  for (const Hotspot& h : hotspots)
    if (h.number == m) return &h;
  return nullptr;
}

const Element* Plan::element(const std::string& id) const {
  for (const Element& e : elements)
    if (e.id == id) return &e;
  return nullptr;
}
const HotspotSet* Plan::set(const std::string& name) const {
  for (const HotspotSet& s : sets)
    if (s.name == name) return &s;
  return nullptr;
}
// Indexes by id and so depends on items standing in order from 1, which validatePlan confirms
// before it looks any item up.
const Item* Plan::item(int id) const {
  if (id < 1 || id > static_cast<int>(items.size())) return nullptr;
  return &items[id - 1];
}
const Room* Plan::room(const std::string& label) const {
  for (const Room& r : rooms)
    if (r.label == label) return &r;
  return nullptr;
}
// Returns matches in plan order. The pointers lead into the elements vector and become invalid if
// that vector grows.
std::vector<const Element*> Plan::at(const Place& place) const {
  std::vector<const Element*> out;
  for (const Element& e : elements)
    if (e.at == place) out.push_back(&e);
  return out;
}

// Gathering into a std::set removes duplicates and leaves the flags sorted; validatePlan searches
// the result by halves and depends on that order.
std::vector<std::string> flagsSet(const Plan& plan) {
  std::set<std::string> flags;
  for (const HotspotSet& s : plan.sets)
    for (const Action& a : s.actions) flags.insert(a.sets.begin(), a.sets.end());
  for (const Element& e : plan.elements)
    for (const Action& a : e.actions) flags.insert(a.sets.begin(), a.sets.end());
  return {flags.begin(), flags.end()};
}

void validatePlan(const Plan& plan) {
  // This throws on each call, so the code after a failed test may use the pointer that was tested.
  auto fail = [](const std::string& what) { throw PlanError(what); };
  const std::vector<std::string> known = flagsSet(plan);
  auto checkFlags = [&](const std::vector<std::string>& flags, const std::string& where) {
    for (const std::string& f : flags)
      if (!std::binary_search(known.begin(), known.end(), f))
        fail(where + ": flag " + f + " is never set by anything in the plan");
  };
  auto checkPlace = [&](const Place& p, const std::string& where) {
    switch (p.kind) {
      case Place::Kind::Room:
        if (!plan.room(p.room)) fail(where + ": no room view \"" + p.room + "\"");
        break;
      case Place::Kind::Hotspot: {
        const HotspotSet* s = plan.set(p.set);
        if (!s) fail(where + ": no hotspot set \"" + p.set + "\"");
        if (!s->hotspot(p.hotspot))
          fail(where + ": set " + p.set + " has no hotspot m" + std::to_string(p.hotspot));
        break;
      }
      case Place::Kind::Examine: {
        const Item* item = plan.item(p.item);
        // An examine value of 0 marks an item without a panel state, so such an item cannot serve
        // as a place.
        if (!item || item->examine == 0)
          fail(where + ": item " + std::to_string(p.item) + " cannot be examined");
        break;
      }
      case Place::Kind::Inside:
        if (!plan.element(p.element)) fail(where + ": no element \"" + p.element + "\"");
        break;
    }
  };

  // Size and order are checked before anything else because Plan::item turns an id straight into
  // an index; with a row missing, later lookups would return the wrong item.
  if (plan.items.size() != 63)
    fail("items.json: expected items 1 to 63, found " + std::to_string(plan.items.size()));
  for (size_t i = 0; i < plan.items.size(); ++i)
    if (plan.items[i].id != static_cast<int>(i) + 1)
      fail("items.json: item " + std::to_string(plan.items[i].id) + " out of order (expected " +
           std::to_string(i + 1) + ")");

  // Room labels, element ids and set names share one pool, with "-set" added to the set names. A
  // set and an element may therefore both be called X, but no element may be called X-set.
  std::set<std::string> names;
  for (const Room& r : plan.rooms)
    if (!names.insert(r.label).second) fail("rooms.json: room view " + r.label + " twice");

  for (const HotspotSet& s : plan.sets) {
    const std::string where = "hotspots.json: set '" + s.name + "'";
    if (!names.insert(s.name + "-set").second) fail(where + ": named twice");
    checkPlace(s.at, where);
    if (s.at.kind == Place::Kind::Hotspot) {
      // checkPlace has just proved that the outer set exists, so the lookup cannot give null here.
      if (plan.set(s.at.set)->inner())
        fail(where + ": an inner set cannot sit in an inner close-up");
    } else if (s.at.kind != Place::Kind::Room) {
      fail(where + ": a set sits in a room view or an outer close-up");
    }
    for (size_t i = 0; i < s.hotspots.size(); ++i) {
      const Hotspot& h = s.hotspots[i];
      // The numbers must match the positions: a list of m1 and m3 fails at its second entry, where
      // m2 is expected.
      if (h.number != static_cast<int>(i) + 1)
        fail(where + ": hotspots must be m1, m2, ... in order (found m" + std::to_string(h.number) +
             ")");
      checkFlags(h.disarm, where + ": m" + std::to_string(h.number));
      checkFlags(h.arm, where + ": m" + std::to_string(h.number));
    }
  }

  // Names are checked in a pass of their own, because the lookups below return the first match and
  // would hide a second element of the same name.
  for (const Element& e : plan.elements) {
    const std::string where = e.file + ": '" + e.id + "'";
    if (!names.insert(e.id).second) fail(where + ": the name is taken twice");
  }

  // Sets pass null for the element, which makes a solve action in a set fail, since mechanisms
  // belong to elements.
  auto checkActions = [&](const std::vector<Action>& actions, const std::string& where,
                          const Element* e) {
    int n = 0;
    for (const Action& a : actions) {
      const std::string at = where + ": action " + std::to_string(++n);
      if (a.kind == Action::Kind::Take || a.kind == Action::Kind::Use) {
        const Item* item = plan.item(a.item);
        if (!item || !item->handedOut()) fail(at + ": unknown item " + std::to_string(a.item));
        // The flag of a pick-up must be among the item's own taken flags, so the two sides cannot
        // name different ones.
        if (a.kind == Action::Kind::Take && !contains(item->taken, a.sets[0]))
          fail(at + ": item " + std::to_string(a.item) + " is not taken with " + a.sets[0]);
      }
      // Drops are checked for all kinds of action, not just for uses.
      for (int d : a.drops)
        if (!plan.item(d) || !plan.item(d)->handedOut())
          fail(at + ": drops unknown item " + std::to_string(d));
      if (a.kind == Action::Kind::Solve) {
        bool has = (a.control == "wheels" && e && e->wheels) ||
                   (a.control == "buttons" && e && e->buttons) ||
                   (a.control == "dials" && e && e->dials) ||
                   (a.control == "tiles" && e && e->tiles) ||
                   (a.control == "swap" && e && e->swap) || (a.control == "crank" && e && e->crank);
        if (!has) fail(at + ": solves \"" + a.control + "\", which the element does not have");
      }
      checkFlags(a.after, at);
      checkFlags(a.shownAfter, at);
    }
  };

  for (const HotspotSet& s : plan.sets)
    checkActions(s.actions, "hotspots.json: set '" + s.name + "'", nullptr);

  for (const Element& e : plan.elements) {
    const std::string where = e.file + ": '" + e.id + "'";
    checkPlace(e.at, where);
    // Nothing may stand inside itself, however deep.
    std::set<std::string> chain{e.id};
    for (Place p = e.at; p.kind == Place::Kind::Inside;) {
      if (!chain.insert(p.element).second) fail(where + ": stands inside itself");
      p = plan.element(p.element)->at;
    }
    checkActions(e.actions, where, &e);
    checkFlags(e.reads, where + ": reads");
    for (const Clue& c : e.clues) {
      const Element* target = plan.element(c.forElement);
      if (!target) fail(where + ": clue for unknown element \"" + c.forElement + "\"");
      // Wheels have one position per solution entry, and buttons one per two characters of the
      // answer, so an answer of eight characters has four. Other mechanisms count as 0, which
      // refuses any position in a clue for them.
      size_t length = target->wheels    ? target->wheels->solution.size()
                      : target->buttons ? target->buttons->answer.size() / 2
                                        : 0;
      // Positions count from 1. The test for values below 1 comes first, so no negative number
      // reaches the cast.
      for (int pos : c.positions)
        if (pos < 1 || static_cast<size_t>(pos) > length)
          fail(where + ": clue shows position " + std::to_string(pos) + " of " + c.forElement +
               ", which has " + std::to_string(length));
    }
  }

  // The item table and the scenes must tell the same story about every item.
  auto source = [&](const std::string& id) -> const std::vector<Action>* {
    // Looks an id up as an element first and then as a set name with "-set" added; the shared pool
    // of names above keeps the two from clashing.
    if (const Element* e = plan.element(id)) return &e->actions;
    for (const HotspotSet& s : plan.sets)
      if (s.name + "-set" == id) return &s.actions;
    return nullptr;
  };
  for (const Item& item : plan.items) {
    const std::string where = "items.json: item " + std::to_string(item.id);
    if (!item.handedOut()) continue;
    // An item of three units needs three taken flags, one for each pick-up.
    if (item.taken.size() != static_cast<size_t>(item.units))
      fail(where + ": " + std::to_string(item.units) + " unit(s) need as many taken flags");
    if (item.examine && (item.examine < 2 || item.examine > 12))
      fail(where + ": examine states are 2 to 12");
    const std::vector<Action>* from = source(item.from);
    if (!from) fail(where + ": handed out by unknown \"" + item.from + "\"");
    std::set<std::string> flagsTaken;
    // Collects the flags with which the source hands out this very item, so a pick-up of another
    // item there does not count.
    for (const Action& a : *from)
      if (a.kind == Action::Kind::Take && a.item == item.id) flagsTaken.insert(a.sets[0]);
    for (const std::string& f : item.taken)
      if (!flagsTaken.count(f)) fail(where + ": " + item.from + " has no pick-up setting " + f);
    // A listed use needs a use action at that element which names this item and also sets the
    // listed flag; two separate actions that each meet half of this do not count.
    for (const ItemUse& use : item.usedAt) {
      const Element* at = plan.element(use.at);
      bool found = false;
      if (at)
        for (const Action& a : at->actions)
          found |= a.kind == Action::Kind::Use && a.item == item.id && contains(a.sets, use.flag);
      if (!found)
        fail(where + ": used at " + use.at + " (" + use.flag + "), but no such use is there");
    }
    if (!item.usedUpBy.empty()) {
      // Goes through source, so a hotspot set can use an item up as well as an element. The drop
      // and the flag have to belong to the same action.
      const std::vector<Action>* by = source(item.usedUpBy);
      bool found = false;
      if (by)
        for (const Action& a : *by)
          found |= std::count(a.drops.begin(), a.drops.end(), item.id) &&
                   contains(a.sets, item.usedUpWhen);
      if (!found)
        fail(where + ": used up by " + item.usedUpBy + " when " + item.usedUpWhen +
             ", but nothing there drops it");
    }
    // An item that is handed out must have a listed use or be used up somewhere, otherwise the
    // player would carry it to no purpose.
    if (item.usedAt.empty() && item.usedUpBy.empty()) fail(where + ": never used");
  }
  // Checks the opposite direction: the loop above starts from the item table, this one from the
  // scenes, so a pick-up or use missing from the table is found too. It looks items up without a
  // null test because checkActions has already accepted their ids.
  auto checkOneSource = [&](const std::vector<Action>& actions, const std::string& id) {
    for (const Action& a : actions) {
      if (a.kind == Action::Kind::Take && plan.item(a.item)->from != id)
        fail(id + ": hands out item " + std::to_string(a.item) +
             ", which the item table has from " + plan.item(a.item)->from);
      if (a.kind == Action::Kind::Use) {
        bool listed = false;
        for (const ItemUse& u : plan.item(a.item)->usedAt)
          listed |= u.at == id && contains(a.sets, u.flag);
        if (!listed)
          fail(id + ": uses item " + std::to_string(a.item) +
               ", which the item table does not list there");
      }
    }
  };
  for (const Element& e : plan.elements) checkOneSource(e.actions, e.id);
  for (const HotspotSet& s : plan.sets) checkOneSource(s.actions, s.name + "-set");
}

Plan loadPlan(const std::string& dir) {
  if (!isDirectory(dir)) throw PlanError(dir + ": no plan folder here");
  std::optional<std::vector<std::string>> names = folderNames(dir);
  if (!names) throw PlanError(dir + ": the plan folder cannot be read");
  // Sorting makes the order of entries, and with it the first complaint, independent of how the
  // system lists the folder.
  std::sort(names->begin(), names->end());
  std::vector<std::string> files;
  for (const std::string& name : *names) {
    const std::string path = joinPath(dir, name);
    // The extension is tested first, so other names in the folder are ignored whatever they are,
    // while a ".json" name that is no regular file stops the load.
    if (pathExtension(path) != ".json") continue;
    // A fifo would block the start for ever, a folder read as nothing.
    if (!isRegularFile(path))
      throw PlanError(path + ": not a regular file (a folder, a fifo, ...)");
    files.push_back(path);
  }

  Plan plan;
  for (const std::string& path : files) {
    const std::string file = path.substr(path.rfind('/') + 1);
    const Json doc = readJson(path);
    if (!doc.isObject()) throw PlanError(file + ": expected an object");
    // The key of a list decides what its entries become, not the file's name, so one file may hold
    // several lists and one kind may be spread over several files.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const std::string& key = it.key();
      if (!it->isList()) throw PlanError(file + ": \"" + key + "\" must be a list");
      // Restarts for each list, so a number in a complaint is the entry's position within its own
      // list.
      int n = 0;
      for (const Json& entry : *it) {
        ++n;
        if (key == "rooms") {
          Reader r(entry, file + ": room " + std::to_string(n));
          plan.rooms.push_back(Room{r.text("label"), r.text("name"), r.number("state")});
          r.done();
        } else if (key == "sets") {
          plan.sets.push_back(readSet(entry, file, n));
        } else if (key == "items") {
          plan.items.push_back(readItem(entry, file, n));
        } else if (key == "targets") {
          // Targets, pickups, views and puzzles share one reader and one vector; the family text
          // is what still tells them apart afterwards.
          plan.elements.push_back(readElement(entry, file, "target", n));
        } else if (key == "pickups") {
          plan.elements.push_back(readElement(entry, file, "pickup", n));
        } else if (key == "views") {
          plan.elements.push_back(readElement(entry, file, "view", n));
        } else if (key == "puzzles") {
          plan.elements.push_back(readElement(entry, file, "puzzle", n));
        } else {
          throw PlanError(file + ": unknown list \"" + key + "\"");
        }
      }
    }
  }
  // Waits until all files are read, because an entry may refer to one in a later file.
  validatePlan(plan);
  return plan;
}

}  // namespace mg::plan
