/*
 * Keeps two tables, one of named getters and setters and one of named operations, so variables can
 * be read and written as Value by name. The typed binds wrap a variable in a pair of closures and
 * note which kind of value it takes. Checking and writing are separate steps: refusal() judges a
 * value, while set() passes it on unchecked, so a value from outside should go through refusal()
 * first.
 */
#include "runtime/fields.h"

#include <climits>
#include <cmath>

namespace mg {

namespace {

// Compares in 64 bits, before anything is narrowed to int.
bool isWhole(const Value& v, std::int64_t lo, std::int64_t hi) {
  return v.isInt() && v.asInt() >= lo && v.asInt() <= hi;
}

// What a field of each kind wants, or nothing when `v` is such a value.
const char* wants(Fields::Takes takes, const Value& v) {
  switch (takes) {
    case Fields::Takes::Any:
      return nullptr;
    case Fields::Takes::Flag:
      return v.isBool() ? nullptr : "true or false";
    case Fields::Takes::Int:
      return isWhole(v, INT_MIN, INT_MAX) ? nullptr
                                          : "a whole number from -2147483648 to 2147483647";
    case Fields::Takes::Int64:
      return v.isInt() ? nullptr : "a whole number";
    case Fields::Takes::Number:
      // Whole numbers pass too; NaN and the infinities do not.
      return v.isInt() || (v.isReal() && std::isfinite(v.asReal())) ? nullptr : "a number";
    case Fields::Takes::Text:
      // Takes everything but a list, since the setter turns the value into text.
      return v.isList() ? "a text" : nullptr;
    case Fields::Takes::IntList:
      if (v.isList()) {
        // Stays true for an empty list, which is therefore accepted.
        bool whole = true;
        for (const Value& item : v.asList()) whole = whole && isWhole(item, INT_MIN, INT_MAX);
        if (whole) return nullptr;
      }
      return "a list of whole numbers like [12,3]";
  }
  return nullptr;
}

}  // namespace

// The closures hold a reference, not a copy: the variable must stay at its address for as long as
// the table may be used. The same goes for the other typed binds.
void Fields::bind(const std::string& name, bool& ref) {
  bind(
      name, [&ref] { return Value(ref); }, [&ref](const Value& v) { ref = v.asBool(); },
      Takes::Flag);
}
void Fields::bind(const std::string& name, int& ref) {
  bind(
      name, [&ref] { return Value(ref); },
      [&ref](const Value& v) { ref = static_cast<int>(v.asInt()); }, Takes::Int);
}
void Fields::bind(const std::string& name, std::int64_t& ref) {
  bind(
      name, [&ref] { return Value(ref); }, [&ref](const Value& v) { ref = v.asInt(); },
      Takes::Int64);
}
void Fields::bind(const std::string& name, double& ref) {
  bind(
      name, [&ref] { return Value(ref); }, [&ref](const Value& v) { ref = v.asReal(); },
      Takes::Number);
}
void Fields::bind(const std::string& name, std::string& ref) {
  bind(
      name, [&ref] { return Value(ref); }, [&ref](const Value& v) { ref = v.asText(); },
      Takes::Text);
}
void Fields::bind(const std::string& name, std::vector<int>& ref) {
  bind(
      name,
      [&ref] {
        ValueList l;
        for (int i : ref) l.push_back(Value(i));
        return Value(std::move(l));
      },
      [&ref](const Value& v) {
        // Setting replaces the whole list rather than adding to it.
        ref.clear();
        for (const auto& item : v.asList()) ref.push_back(static_cast<int>(item.asInt()));
      },
      Takes::IntList);
}
void Fields::bind(const std::string& name, Value& ref) {
  bind(
      name, [&ref] { return ref; }, [&ref](const Value& v) { ref = v; });
}
// Binding a name again replaces the earlier field. A null setter makes the field read-only.
void Fields::bind(const std::string& name, Getter get, Setter set, Takes takes) {
  fields_[name] = Field{std::move(get), std::move(set), takes};
}
void Fields::op(const std::string& name, Operation fn) {
  ops_[name] = std::move(fn);
}

// An empty optional means there is no such field, which differs from a field holding an empty
// value.
std::optional<Value> Fields::get(const std::string& name) const {
  auto it = fields_.find(name);
  if (it == fields_.end()) return std::nullopt;
  return it->second.get();
}

bool Fields::set(const std::string& name, const Value& v) {
  auto it = fields_.find(name);
  if (it == fields_.end() || !it->second.set) return false;
  it->second.set(v);
  return true;
}

// An unknown name also gives an empty text, and read-only fields are judged like others, so the
// result of set() still matters.
std::string Fields::refusal(const std::string& name, const Value& v) const {
  auto it = fields_.find(name);
  if (it == fields_.end()) return {};
  const char* want = wants(it->second.takes, v);
  return want ? "'" + name + "' wants " + want + ", not '" + formatBrief(v) + "'" : std::string();
}

// False means only that the name is unknown; the operation itself reports nothing back.
bool Fields::call(const std::string& name, const ValueList& args) const {
  auto it = ops_.find(name);
  if (it == ops_.end()) return false;
  Operation fn = it->second;  // the operation may rebind its own table
  fn(args);
  return true;
}

std::vector<std::string> Fields::fieldNames() const {
  // The map keeps the names sorted, so the order does not depend on when they were bound.
  std::vector<std::string> out;
  for (const auto& [name, f] : fields_) out.push_back(name);
  return out;
}

}  // namespace mg
