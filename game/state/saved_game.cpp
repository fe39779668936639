// The saved game: 25 values of the controller, headed by the room view, then every saved field
// of the game-state store in its table's order. 242 keys in all; `once` is read, never written.

#include <algorithm>
#include <climits>
#include <string>
#include <type_traits>
#include <vector>

#include "game/shell/ads.h"
#include "game/state/myvar.h"
#include "runtime/callback.h"

namespace mg::game::shell {

namespace {

// One value of the controller that travels in the saved game.
struct AdsKey {
  const char* name;
  Callback<Value(const Ads&)> write;
  Callback<void(Ads&, const Value&)> read;
};

ValueList idsToList(const std::vector<int>& ids) {
  ValueList out;
  for (int id : ids) out.push_back(Value(id));
  return out;
}

// The ids held, newest first: each an item id, each once. A saved list with other entries is
// damaged there; those entries are dropped, with one line in the log.
std::vector<int> listToIds(Ads& ads, const Value& v) {
  std::vector<int> out;
  std::size_t dropped = 0;
  for (const Value& id : v.asList()) {
    const bool item = id.isInt() && id.asInt() >= 1 && id.asInt() <= ads.total;
    if (item && std::find(out.begin(), out.end(), id.asInt()) == out.end())
      out.push_back(static_cast<int>(id.asInt()));
    else
      ++dropped;
  }
  if (dropped)
    ads.log("saved game: array " + formatBrief(v) + " holds " + std::to_string(dropped) +
            " entries that are no item or one twice; they are dropped");
  return out;
}

// Handles of sounds, timers and elements mean nothing in another run: they are written as "no
// value", and whatever comes back is ignored, since each is made anew before it is used.
AdsKey runtimeObject(const char* name) {
  return {name, [](const Ads&) { return Value(); }, [](Ads&, const Value&) {}};
}

// A number the game cannot have written (out of range, not finite, not a number) is damage: it
// reads as the start value 0, with one line in the log. An absent key reads as 0 silently.
template <class T>
AdsKey number(const char* name, T Ads::*field, double lo = INT_MIN, double hi = INT_MAX) {
  return {name, [field](const Ads& a) { return Value(a.*field); },
          [field, name, lo, hi](Ads& a, const Value& v) {
            const double d = v.asReal();
            if (!v.isEmpty() && !(v.isNumber() && d >= lo && d <= hi)) {
              a.log(std::string("saved game: ") + name + " " + formatBrief(v) +
                    " is out of range; it reads as 0");
              a.*field = T{};
            } else if constexpr (std::is_same_v<T, double>) {
              a.*field = d;
            } else {
              a.*field = static_cast<T>(v.asInt());
            }
          }};
}

// Far beyond any play-through, and far enough from the int limit that a clock ticking on
// (a second and 7 points at a time) never reaches it.
constexpr double kMostSeconds = 100'000'000, kMostScore = 1'000'000'000;

AdsKey flag(const char* name, bool Ads::*field) {
  return {name, [field](const Ads& a) { return Value(a.*field); },
          [field](Ads& a, const Value& v) { a.*field = v.asBool(); }};
}

AdsKey text(const char* name, std::string Ads::*field) {
  return {name, [field](const Ads& a) { return Value(a.*field); },
          [field](Ads& a, const Value& v) { a.*field = v.asText(); }};
}

AdsKey list(const char* name, ValueList Ads::*field) {
  return {name, [field](const Ads& a) { return Value(a.*field); },
          [field](Ads& a, const Value& v) { a.*field = v.asList(); }};
}

// After `lastFrame`, in the order of writing.
const std::vector<AdsKey>& adsKeys() {
  static const std::vector<AdsKey> keys = {
      number("timeCnt", &Ads::timeCnt, 0, kBreakEverySeconds),
      flag("gameStatus", &Ads::gameStatus),
      {"array", [](const Ads& a) { return Value(idsToList(a.array)); },
       [](Ads& a, const Value& v) { a.array = listToIds(a, v); }},
      number("timerunss", &Ads::timerunss, 0, kMostSeconds),
      text("min", &Ads::min),
      text("sec", &Ads::sec),
      number("score", &Ads::score, 0, kMostScore),
      runtimeObject("bgSndObj"),
      runtimeObject("subSoundObj"),
      runtimeObject("gid"),
      runtimeObject("cleartimer"),
      runtimeObject("anothermov"),
      runtimeObject("dummymovieclip"),
      runtimeObject("sizingMc"),
      number("ans", &Ads::ans),
      list("clueArr", &Ads::clueArr),
      list("backArray", &Ads::backArray),
      list("puzzlearry", &Ads::puzzlearry),
      // `arr` carries the value of `dummyarry` and restores both.
      {"arr", [](const Ads& a) { return Value(a.dummyarry); },
       [](Ads& a, const Value& v) { a.arr = a.dummyarry = v.asList(); }},
      number("ksk", &Ads::ksk),
      number("objectTaken", &Ads::objectTaken),
      number("gesec", &Ads::gesec),
      number("sub", &Ads::sub),
      number("mm", &Ads::mm),
      text("pFrame", &Ads::pFrame),
  };
  return keys;
}

constexpr const char* kRoomKey = "lastFrame";

}  // namespace

void Ads::saveFun() {
  if (!once) return;
  KeyValueStore* so = myVar(*this).so;
  if (!so) return;
  saveTo(*so);
  // Nothing is told to the player: a failed flush keeps the previous save whole.
  so->flush();
}

void Ads::saveTo(KeyValueStore& so) const {
  const MyVar& mv = myVar(*this);
  so.set(kRoomKey, mv.get(kRoomKey));
  for (const AdsKey& k : adsKeys()) so.set(k.name, k.write(*this));
  const std::vector<MyVarField>& table = myVarTable();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].saved && table[i].name != kRoomKey) so.set(table[i].name, mv.getAt(i));
}

void Ads::loadFun() {
  MyVar& mv = myVar(*this);
  KeyValueStore* so = mv.so;
  if (!so) return;
  // A key the store lacks reads as "no value", which every reader takes as its kind's empty.
  auto stored = [so](const std::string& key) { return so->get(key).value_or(Value()); };
  for (const AdsKey& k : adsKeys()) k.read(*this, stored(k.name));
  once = stored("once").asBool();
  const std::vector<MyVarField>& table = myVarTable();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].saved) mv.putAt(i, stored(table[i].name));
}

}  // namespace mg::game::shell
