/*
 * Holds the game's variables as a list of values reached by name or by position. A constant table
 * gives each variable its name, kind and saved mark, and the row number there is also the slot
 * number in the value list. Reads by name go through `index` and fall back to a neutral value when
 * the name is unknown. Callers' writes end in `putAt`, which converts to the field's kind and
 * sends numbers through a range check. The constructor binds the same fields to `fields`, so
 * writes arriving there meet the same checks.
 */
#include "game/state/myvar.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <iterator>

#include "game/game.h"

namespace mg::game {

namespace {

// The fields as plain data: a list of strings built entry by entry was 11 KB of the page's code.
struct Row {
  // A pointer to a literal lets the whole table be constant; the `std::string` copies are made
  // once, when `myVarTable` first runs.
  const char* name;
  // Decides how `putAt` converts a write and what `startValue` gives the field after a reset.
  MyVarField::Kind kind;
  // Only passed on to the table here: the reset and the range check treat saved and unsaved fields
  // alike.
  bool saved;
};
// A row's place is the field's index: `lastFrame` is 0, `HitClip` 3 and `key_taken` 5. Names are
// matched letter for letter, so `poision_hit` and `poison_hit` are two separate fields. A row put
// in the middle shifts the indices after it; lookups by name follow by themselves, but a fixed
// number passed to `getAt` or `putAt` would then mean another field.
constexpr Row kRows[] = {{"lastFrame", MyVarField::Int, true},
                         {"TopCount", MyVarField::Int, true},
                         {"TopCount1", MyVarField::Int, true},
                         {"HitClip", MyVarField::Flag, true},
                         {"stone_taken", MyVarField::Flag, true},
                         {"key_taken", MyVarField::Flag, true},
                         {"pulu1_taken", MyVarField::Flag, true},
                         {"pulu2_taken", MyVarField::Flag, true},
                         {"pulu3_taken", MyVarField::Flag, true},
                         {"pulu4_taken", MyVarField::Flag, true},
                         {"pulu5_taken", MyVarField::Flag, true},
                         {"skull_taken", MyVarField::Flag, true},
                         {"candle1_taken", MyVarField::Flag, true},
                         {"candle3_taken", MyVarField::Flag, true},
                         {"candle4_taken", MyVarField::Flag, true},
                         {"lock_taken", MyVarField::Flag, true},
                         {"shavel_taken", MyVarField::Flag, true},
                         {"leaf1_taken", MyVarField::Flag, true},
                         {"leaf2_taken", MyVarField::Flag, true},
                         {"wheel1_taken", MyVarField::Flag, true},
                         {"hammer1_taken", MyVarField::Flag, true},
                         {"bottle_taken", MyVarField::Flag, true},
                         {"frag_taken", MyVarField::Flag, true},
                         {"stick_taken", MyVarField::Flag, true},
                         {"gan_taken", MyVarField::Flag, true},
                         {"axeblade_taken", MyVarField::Flag, true},
                         {"spoon_taken", MyVarField::Flag, true},
                         {"spoon1_taken", MyVarField::Flag, true},
                         {"longstick_taken", MyVarField::Flag, true},
                         {"pot1_taken", MyVarField::Flag, true},
                         {"piece1_taken", MyVarField::Flag, true},
                         {"siranj_taken", MyVarField::Flag, true},
                         {"brush_taken", MyVarField::Flag, true},
                         {"knife_taken", MyVarField::Flag, true},
                         {"candle2_taken", MyVarField::Flag, true},
                         {"key1_taken", MyVarField::Flag, true},
                         {"cutter_taken", MyVarField::Flag, true},
                         {"clue_taken", MyVarField::Flag, true},
                         {"plus_taken", MyVarField::Flag, true},
                         {"thread_taken", MyVarField::Flag, true},
                         {"piece2_taken", MyVarField::Flag, true},
                         {"oil_taken", MyVarField::Flag, true},
                         {"siranj1_taken", MyVarField::Flag, true},
                         {"pots_taken", MyVarField::Flag, true},
                         {"handle_taken", MyVarField::Flag, true},
                         {"gum_taken", MyVarField::Flag, true},
                         {"juck_taken", MyVarField::Flag, true},
                         {"tupe_taken", MyVarField::Flag, true},
                         {"gun_taken", MyVarField::Flag, true},
                         {"lens_taken", MyVarField::Flag, true},
                         {"kambi1_taken", MyVarField::Flag, true},
                         {"kambi2_taken", MyVarField::Flag, true},
                         {"wheel2_taken", MyVarField::Flag, true},
                         {"book_taken", MyVarField::Flag, true},
                         {"toruch_taken", MyVarField::Flag, true},
                         {"gan2_taken", MyVarField::Flag, true},
                         {"pin_taken", MyVarField::Flag, true},
                         {"tool_taken", MyVarField::Flag, true},
                         {"piece3_taken", MyVarField::Flag, true},
                         {"machine_taken", MyVarField::Flag, true},
                         {"box1_taken", MyVarField::Flag, true},
                         {"pot3_taken", MyVarField::Flag, true},
                         {"crowbar_taken", MyVarField::Flag, true},
                         {"gun2_taken", MyVarField::Flag, true},
                         {"fire_taken", MyVarField::Flag, true},
                         {"weights_taken", MyVarField::Flag, true},
                         {"bigbox_taken", MyVarField::Flag, true},
                         {"wood1_taken", MyVarField::Flag, true},
                         {"wood2_taken", MyVarField::Flag, true},
                         {"wood3_taken", MyVarField::Flag, true},
                         {"wood4_taken", MyVarField::Flag, true},
                         {"kilo_taken", MyVarField::Flag, true},
                         {"axe1_taken", MyVarField::Flag, true},
                         {"clues_taken", MyVarField::Flag, true},
                         {"bottle1_taken", MyVarField::Flag, true},
                         {"bottle2_taken", MyVarField::Flag, true},
                         {"green_taken", MyVarField::Flag, true},
                         {"red_taken", MyVarField::Flag, true},
                         {"pieces_taken", MyVarField::Flag, true},
                         {"hammer1_hit", MyVarField::Flag, true},
                         {"hammer2_hit", MyVarField::Flag, true},
                         {"shavel1_hit", MyVarField::Flag, true},
                         {"shavel2_hit", MyVarField::Flag, true},
                         {"plus_hit", MyVarField::Flag, true},
                         {"poision_hit", MyVarField::Flag, true},
                         {"fire_hit", MyVarField::Flag, true},
                         {"leaf1_hit", MyVarField::Flag, true},
                         {"leaf2_hit", MyVarField::Flag, true},
                         {"leaf_hit", MyVarField::Flag, true},
                         {"frag_hit", MyVarField::Flag, true},
                         {"bottle_hit", MyVarField::Flag, true},
                         {"key_hit", MyVarField::Flag, true},
                         {"axe_hit", MyVarField::Flag, true},
                         {"crowbar_hit", MyVarField::Flag, true},
                         {"pin_hit", MyVarField::Flag, true},
                         {"spoon_hit", MyVarField::Flag, true},
                         {"pot_hit", MyVarField::Flag, true},
                         {"knife_hit", MyVarField::Flag, true},
                         {"wheel_hit", MyVarField::Flag, true},
                         {"wheel1_hit", MyVarField::Flag, true},
                         {"wheel2_hit", MyVarField::Flag, true},
                         {"cutter_hit", MyVarField::Flag, true},
                         {"lens_hit", MyVarField::Flag, true},
                         {"box_hit", MyVarField::Flag, true},
                         {"siranj_hit", MyVarField::Flag, true},
                         {"gan_hit", MyVarField::Flag, true},
                         {"tupe_hit", MyVarField::Flag, true},
                         {"knife1_hit", MyVarField::Flag, true},
                         {"knife2_hit", MyVarField::Flag, true},
                         {"weightrope_hit", MyVarField::Flag, true},
                         {"lord_hit", MyVarField::Flag, true},
                         {"colorspoon_hit", MyVarField::Flag, true},
                         {"lord1_hit", MyVarField::Flag, true},
                         {"handle_hit", MyVarField::Flag, true},
                         {"axeblade_hit", MyVarField::Flag, true},
                         {"pot2_hit", MyVarField::Flag, true},
                         {"injuct_hit", MyVarField::Flag, true},
                         {"brush_hit", MyVarField::Flag, true},
                         {"gun_hit", MyVarField::Flag, true},
                         {"gun1_hit", MyVarField::Flag, true},
                         {"torch_hit", MyVarField::Flag, true},
                         {"keys_hit", MyVarField::Flag, true},
                         {"oil_hit", MyVarField::Flag, true},
                         {"stone_hit", MyVarField::Flag, true},
                         {"weight_hit", MyVarField::Flag, true},
                         {"wood_hit", MyVarField::Flag, true},
                         {"wood1_hit", MyVarField::Flag, true},
                         {"wood2_hit", MyVarField::Flag, true},
                         {"wood3_hit", MyVarField::Flag, true},
                         {"wood4_hit", MyVarField::Flag, true},
                         {"kambi_hit", MyVarField::Flag, true},
                         {"kambi1_hit", MyVarField::Flag, true},
                         {"kambi2_hit", MyVarField::Flag, true},
                         {"kambi3_hit", MyVarField::Flag, true},
                         {"kambi4_hit", MyVarField::Flag, true},
                         {"gum_hit", MyVarField::Flag, true},
                         {"round1_hit", MyVarField::Flag, true},
                         {"round2_hit", MyVarField::Flag, true},
                         {"round3_hit", MyVarField::Flag, true},
                         {"round4_hit", MyVarField::Flag, true},
                         {"pulu1_hit", MyVarField::Flag, true},
                         {"pulu3_hit", MyVarField::Flag, true},
                         {"pulu4_hit", MyVarField::Flag, true},
                         {"pulu5_hit", MyVarField::Flag, true},
                         {"pulu2_hit", MyVarField::Flag, true},
                         {"pulu_hit", MyVarField::Flag, true},
                         {"piece_hit", MyVarField::Flag, true},
                         {"piece1_hit", MyVarField::Flag, true},
                         {"piece2_hit", MyVarField::Flag, true},
                         {"piece3_hit", MyVarField::Flag, true},
                         {"bottle1_hit", MyVarField::Flag, true},
                         {"bottle2_hit", MyVarField::Flag, true},
                         {"bottles_hit", MyVarField::Flag, true},
                         {"rotdone", MyVarField::Flag, true},
                         {"pindone", MyVarField::Flag, true},
                         {"wheeldone", MyVarField::Flag, true},
                         {"colordone", MyVarField::Flag, true},
                         {"rounddone", MyVarField::Flag, true},
                         {"countclick", MyVarField::Flag, true},
                         {"puzzle", MyVarField::Flag, true},
                         {"numberdone", MyVarField::Flag, true},
                         {"colordone1", MyVarField::Flag, true},
                         {"handledone", MyVarField::Flag, true},
                         {"reach", MyVarField::Flag, true},
                         {"symboldone", MyVarField::Flag, true},
                         {"plusdone", MyVarField::Flag, true},
                         {"reach1", MyVarField::Flag, true},
                         {"countclick1", MyVarField::Flag, true},
                         {"potclick", MyVarField::Flag, true},
                         {"green", MyVarField::Flag, true},
                         {"red", MyVarField::Flag, true},
                         {"hint1", MyVarField::Flag, true},
                         {"hint2", MyVarField::Flag, true},
                         {"hint3", MyVarField::Flag, true},
                         {"hint4", MyVarField::Flag, true},
                         {"hint5", MyVarField::Flag, true},
                         {"hint6", MyVarField::Flag, true},
                         {"hint7", MyVarField::Flag, true},
                         {"hint8", MyVarField::Flag, true},
                         {"hint9", MyVarField::Flag, true},
                         {"hint10", MyVarField::Flag, true},
                         {"hint11", MyVarField::Flag, true},
                         {"hint12", MyVarField::Flag, true},
                         {"swap", MyVarField::Flag, true},
                         {"skulls", MyVarField::Flag, true},
                         {"click1", MyVarField::Flag, true},
                         {"click3", MyVarField::Flag, true},
                         {"click4", MyVarField::Flag, true},
                         {"click5", MyVarField::Flag, true},
                         {"click6", MyVarField::Flag, true},
                         {"click7", MyVarField::Flag, true},
                         {"click8", MyVarField::Flag, true},
                         {"click9", MyVarField::Flag, true},
                         {"click10", MyVarField::Flag, true},
                         {"click11", MyVarField::Flag, true},
                         {"click12", MyVarField::Flag, true},
                         {"click13", MyVarField::Flag, true},
                         {"click14", MyVarField::Flag, true},
                         {"click15", MyVarField::Flag, true},
                         {"click16", MyVarField::Flag, true},
                         {"click17", MyVarField::Flag, true},
                         {"click18", MyVarField::Flag, true},
                         {"click19", MyVarField::Flag, true},
                         {"click20", MyVarField::Flag, true},
                         {"click21", MyVarField::Flag, true},
                         {"clicks14", MyVarField::Flag, true},
                         {"reach5", MyVarField::Flag, true},
                         {"hammers_taken", MyVarField::Flag, true},
                         {"weights1_taken", MyVarField::Flag, true},
                         {"poison_taken", MyVarField::Flag, true},
                         {"hammers_hit", MyVarField::Flag, true},
                         {"weights_hit", MyVarField::Flag, true},
                         {"poison_hit", MyVarField::Flag, true},
                         {"IconCount", MyVarField::Real, true},
                         {"IconCount1", MyVarField::Real, true},
                         {"IconCount2", MyVarField::Real, true},
                         {"IconCount3", MyVarField::Real, true},
                         {"yes_Clicked", MyVarField::Flag, false},
                         {"no_Clicked", MyVarField::Flag, false},
                         {"screenDismiss", MyVarField::Flag, false},
                         {"monopen", MyVarField::Flag, false},
                         {"monVal", MyVarField::Flag, false},
                         {"Hint_clicked", MyVarField::Flag, false},
                         {"pause_clicked", MyVarField::Flag, false},
                         {"menu_clicked", MyVarField::Flag, false},
                         {"EntClip", MyVarField::Flag, false},
                         {"opens", MyVarField::Flag, false},
                         {"pframe", MyVarField::Text, false},
                         {"total", MyVarField::Int, false},
                         {"ZoomCount", MyVarField::Text, false},
                         {"s", MyVarField::Int, false},
                         {"NCount", MyVarField::Int, false},
                         {"cnt", MyVarField::Int, false},
                         {"ClueCount", MyVarField::Int, false}};

}  // namespace

// Built on the first call and unchanged after that, so references into it, such as `f` in
// `putNumber`, stay valid while the game runs. Being a local static, it is ready even for a caller
// that runs while other globals are still being set up.
const std::vector<MyVarField>& myVarTable() {
  static const std::vector<MyVarField> table = [] {
    std::vector<MyVarField> t;
    t.reserve(std::size(kRows));
    // Copying in order is what keeps entry `i` here, row `i` above and `values_[i]` the same
    // field.
    for (const Row& r : kRows) t.push_back({r.name, r.kind, r.saved});
    return t;
  }();
  return table;
}

namespace {

// Turns a name into its index, built once from the table. `std::less<>` lets `find` and `count`
// take a `string_view` directly, without making a `std::string` for each flag read.
const std::map<std::string, std::size_t, std::less<>>& positions() {
  static const auto map = [] {
    std::map<std::string, std::size_t, std::less<>> m;
    const auto& t = myVarTable();
    // `emplace` keeps the first entry for a name. Were a name listed twice, lookups would reach
    // the earlier row, and the later one would hold a slot in `values_` that no name lookup finds.
    for (std::size_t i = 0; i < t.size(); ++i) m.emplace(t[i].name, i);
    return m;
  }();
  return map;
}

// Stands for "no such field". As the largest `size_t` it can't be a real index, and each read or
// write by name has to test for it before touching `values_`.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

// The numbers a saved game (or the console) may bring back and what the game can have written
// there; anything else is damage and reads as the field's start value.
struct Range {
  std::string_view name;
  // Both ends are allowed values: 4 and 8 are good for `lastFrame`, and 63 is good for
  // `IconCount`.
  double lo, hi;
};
// A name here has to match its row in `kRows` exactly; a misspelt one limits nothing, and the
// field gets the wide range in `putNumber`. Only Int and Real fields are worth listing, since
// flags and texts don't reach that check.
constexpr Range kRanges[] = {
    {"lastFrame", 4, 8},                           // the room views; 0 is "none yet"
    {"TopCount", 0, 99},   {"TopCount1", 0, 99},   // a hotspot's number, 0 for none
    {"IconCount", 0, 63},  {"IconCount1", 0, 63},  // how many of one item are held
    {"IconCount2", 0, 63}, {"IconCount3", 0, 63},
};

// Null means the field has no limits of its own, not that the field is unknown. The scan covers
// seven rows and runs once for each number written.
const Range* rangeOf(std::string_view name) {
  for (const Range& r : kRanges)
    if (r.name == name) return &r;
  return nullptr;
}

}  // namespace

// Makes one slot per table row, fills in the start values, then offers each field under its name
// through `fields`. The log may be null; it is tested before each use.
MyVar::MyVar(KeyValueStore* store, LogSink* logSink) : so(store), log(logSink) {
  const auto& t = myVarTable();
  // The slots have to exist before `reset_fun`, which walks `values_` by its own size and would
  // set nothing on an empty list.
  values_.resize(t.size());
  reset_fun();
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::string& name = t[i].name;
    // Picked by the number behind `kind`, so the order has to follow the enum's: Flag, Int, Real,
    // Text. A kind put into the middle of the enum would bind the later ones wrongly without any
    // error.
    static constexpr Fields::Takes takes[] = {Fields::Takes::Flag, Fields::Takes::Int,
                                              Fields::Takes::Number, Fields::Takes::Text};
    // The reader goes straight to slot `i`, while the writer goes through `put` and so gets the
    // same conversion and range check as the game's own writes. Both capture `this`, so the object
    // must stay at one address for as long as `fields` can call them.
    fields.bind(
        name, [this, i] { return values_[i]; }, [this, name](const Value& v) { put(name, v); },
        takes[t[i].kind]);
  }
  fields.op("reset_fun", [this](const ValueList&) { reset_fun(); });
}

// Each read or write by name comes through here, so a wrong name is logged every time it is used,
// not just once. The caller gets `npos` and chooses its own neutral answer.
std::size_t MyVar::index(std::string_view name) const {
  const auto& p = positions();
  auto it = p.find(name);
  if (it != p.end()) return it->second;
  // A typo in a flag name would otherwise read as "not done yet" forever.
  if (log) log->line("MyVar has no field '" + std::string(name) + "'");
  return npos;
}

// Asks the map and not `index`, so testing for a name that may not exist leaves no line in the
// log.
bool MyVar::has(std::string_view name) const {
  return positions().count(name) != 0;
}

// Gives the value a field has after a reset, which is also what it falls back to when a number out
// of range is written. The index is not checked, so it must come from the table or from `values_`.
Value MyVar::startValue(std::size_t i) const {
  const MyVarField& f = myVarTable()[i];
  switch (f.kind) {
    case MyVarField::Flag:
      return Value(false);
    case MyVarField::Int:
      // `total` is the one Int field that doesn't start at 0, so a bad number written to it reads
      // as 63.
      return Value(f.name == "total" ? 63 : 0);
    case MyVarField::Real:
      return Value(0.0);
    case MyVarField::Text:
      return Value(std::string());
  }
  // Reached only if `kind` is none of the four cases above.
  return {};
}

// Fills the slots directly, not through `putAt`, as start values need no check. Saved and unsaved
// fields are reset alike, and the store is not written here.
void MyVar::reset_fun() {
  for (std::size_t i = 0; i < values_.size(); ++i) values_[i] = startValue(i);
}

// An unknown name reads as false, just like a flag not set yet; only the log line from `index`
// tells the two apart.
bool MyVar::flag(std::string_view name) const {
  std::size_t i = index(name);
  return i == npos ? false : values_[i].asBool();
}

// The three setters all end in `put`, where the field's kind and not the setter decides what is
// stored: `setFlag` on a Text field leaves a text.
void MyVar::setFlag(std::string_view name, bool on) {
  put(name, Value(on));
}

double MyVar::num(std::string_view name) const {
  std::size_t i = index(name);
  return i == npos ? 0.0 : values_[i].asReal();
}

// A number out of range is not cut to the limit: `setNum("IconCount", 64)` leaves 0, neither 63
// nor the former count.
void MyVar::setNum(std::string_view name, double value) {
  put(name, Value(value));
}

std::string MyVar::text(std::string_view name) const {
  std::size_t i = index(name);
  return i == npos ? std::string() : values_[i].asText();
}

void MyVar::setText(std::string_view name, const std::string& value) {
  put(name, Value(value));
}

// Unlike the typed reads, this hands back the value in the field's own kind, and an unknown name
// gives a default `Value`.
Value MyVar::get(std::string_view name) const {
  std::size_t i = index(name);
  return i == npos ? Value() : values_[i];
}

// A write to an unknown name is dropped once `index` has logged it; no field is created.
void MyVar::put(std::string_view name, const Value& v) {
  std::size_t i = index(name);
  if (i != npos) putAt(i, v);
}

// Skips the name lookup for callers that already hold an index, and `at` throws on a bad one. The
// reference is to the live slot, so a later write changes what it shows; copy the value to keep
// it.
const Value& MyVar::getAt(std::size_t i) const {
  return values_.at(i);
}

// `at` on the table checks the index, which also covers the unchecked `values_[i]` below, as both
// lists have had the same length since the constructor. Each branch stores the field's own kind,
// so a slot's kind stays the same whatever a caller passes in.
void MyVar::putAt(std::size_t i, const Value& v) {
  switch (myVarTable().at(i).kind) {
    case MyVarField::Flag:
      values_[i] = Value(v.asBool());
      break;
    case MyVarField::Int:
    case MyVarField::Real:
      putNumber(i, v);
      break;
    case MyVarField::Text:
      values_[i] = Value(v.asText());
      break;
  }
}

// Stores a number that fits, or else the start value. For `lastFrame`, 7 is stored, 0 is stored
// because it is the start value, and 9 is logged and becomes 0, whatever the field held before.
void MyVar::putNumber(std::size_t i, const Value& v) {
  const MyVarField& f = myVarTable()[i];
  const Value start = startValue(i);
  // The check works on the double, before any change to int, so 3000000000 for an Int field is
  // seen as too large.
  const double d = v.asReal();
  // Whole-number fields are ints to their readers.
  Range any{f.name, f.kind == MyVarField::Int ? INT_MIN : -DBL_MAX,
            f.kind == MyVarField::Int ? INT_MAX : DBL_MAX};
  const Range* r = rangeOf(f.name);
  // A field without a row of its own takes the full range of its type, so only NaN, infinities
  // and, for Int, numbers beyond an int are refused. `r` then points to a local and must not
  // outlive this call.
  if (!r) r = &any;
  // The start value passes even when it lies outside the limits; without that, writing 0 back to
  // `lastFrame` would be logged as damage.
  const bool fits = std::isfinite(d) && ((d >= r->lo && d <= r->hi) || d == start.asReal());
  if (!fits) {
    if (log)
      log->line("MyVar: " + f.name + " " + formatBrief(v) + " is out of range; it reads as " +
                format(start));
    // The caller gets no error, so one bad number costs only its own field and the writes after it
    // go on as usual.
    values_[i] = start;
    return;
  }
  // `setNum` delivers a double even for Int fields; 5.0 for `lastFrame` is turned into the whole
  // number 5 here.
  values_[i] = f.kind == MyVarField::Int ? Value(v.asInt()) : Value(d);
}

// Reaches the variables through the behaviour's game, so element code needs no pointer of its own.
// The result is a reference, so a write through it changes the game's own values.
MyVar& myVar(const Behaviour& anyBehaviour) {
  return gameOf(anyBehaviour).myVar();
}

}  // namespace mg::game
