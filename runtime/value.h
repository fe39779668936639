#pragma once
// A loosely typed value: what the game's store keeps, what the console prints and parses.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace mg {

struct Value;
using ValueList = std::vector<Value>;

struct Value {
  // monostate = "no value" (a key the store does not hold, a field never set).
  std::variant<std::monostate, bool, std::int64_t, double, std::string, ValueList> v;

  Value() = default;
  Value(bool b) : v(b) {}
  Value(int i) : v(std::int64_t{i}) {}
  Value(std::int64_t i) : v(i) {}
  Value(double d) : v(d) {}
  Value(const char* s) : v(std::string(s)) {}
  Value(std::string s) : v(std::move(s)) {}
  Value(ValueList l) : v(std::move(l)) {}

  bool isEmpty() const { return std::holds_alternative<std::monostate>(v); }
  bool isBool() const { return std::holds_alternative<bool>(v); }
  bool isInt() const { return std::holds_alternative<std::int64_t>(v); }
  bool isReal() const { return std::holds_alternative<double>(v); }
  bool isNumber() const { return isInt() || isReal(); }
  bool isText() const { return std::holds_alternative<std::string>(v); }
  bool isList() const { return std::holds_alternative<ValueList>(v); }

  // Lenient readers: a value of another kind reads as the kind's empty value.
  bool asBool() const;
  std::int64_t asInt() const;
  double asReal() const;
  std::string asText() const;
  const ValueList& asList() const;

  bool operator==(const Value&) const = default;
};

// true/false, integers, reals without trailing zeros, texts as they are, lists as [12,3,40].
std::string format(const Value& value);

// The console's reading of a word: true/false, an integer, a real, a [..] list, else text.
// Lists nest: "[1,[2,3]]". Check listDepth first: each level of nesting is one call deep.
Value parseValue(const std::string& text);

// How deeply brackets nest in `text`: 0 for "12", 2 for "[[1],2]".
int listDepth(const std::string& text);

// As format, cut to `most` characters with "..." after: for log lines about odd values.
std::string formatBrief(const Value& value, std::size_t most = 40);

// Reals print as the shortest text that reads back to the same number, without trailing zeros.
std::string formatReal(double d);

}  // namespace mg
