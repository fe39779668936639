#pragma once
// The game-state store `MyVar`: every flag and counter of one play-through, by name.
//
// One table lists every field with its kind and whether the saved game carries it. The saved
// fields come first, in the order the saved game writes them; the saved game walks the table.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fields.h"
#include "runtime/services.h"
#include "runtime/value.h"

namespace mg {
class Behaviour;
}

namespace mg::game {

struct MyVarField {
  std::string name;
  enum Kind { Flag, Int, Real, Text } kind;
  bool saved;
};

// Every field of the store: the saved ones in writing order, then the never-saved ones.
const std::vector<MyVarField>& myVarTable();

class MyVar {
 public:
  explicit MyVar(KeyValueStore* store = nullptr, LogSink* log = nullptr);
  MyVar(const MyVar&) = delete;
  MyVar& operator=(const MyVar&) = delete;

  bool has(std::string_view name) const;

  bool flag(std::string_view name) const;
  void setFlag(std::string_view name, bool on);
  // Int and Real fields alike; counters are 64-bit reals.
  double num(std::string_view name) const;
  void setNum(std::string_view name, double value);
  std::string text(std::string_view name) const;
  void setText(std::string_view name, const std::string& value);

  // Typed by the table: Flag reads as a Boolean, Int as an integer, Real as a real, Text as
  // text. `put` converts whatever it is given to the field's kind.
  Value get(std::string_view name) const;
  void put(std::string_view name, const Value& value);
  // The same by the field's place in myVarTable(), for walks of the whole table (the saved game
  // reads and writes every saved field: by name that was a lookup each).
  const Value& getAt(std::size_t i) const;
  void putAt(std::size_t i, const Value& value);

  // Back to the start of a new play-through: false, 0, "" everywhere, `total` 63. `so` stays.
  void reset_fun();

  // The local store "morrowgate" that holds the saved game.
  KeyValueStore* so = nullptr;
  LogSink* log = nullptr;
  // Every field by its name, for the console.
  Fields fields;

 private:
  // Position in the table; npos (and one log line) for a name the table lacks.
  std::size_t index(std::string_view name) const;
  Value startValue(std::size_t i) const;
  // A number out of its field's range (or not finite) is damage: the start value, one log line.
  void putNumber(std::size_t i, const Value& v);

  std::vector<Value> values_;  // parallel to myVarTable()
};

// The one store of the game a behaviour belongs to.
MyVar& myVar(const Behaviour& anyBehaviour);

}  // namespace mg::game
