/*
 * Converts loosely typed values between their stored kind, the kind a caller asks for and their
 * text. The readers test the variant's alternatives in turn and fall back to an empty result, so
 * none of them throws on a mismatch. Printing and parsing mirror each other: format visits the
 * variant and calls itself for list items, and parseValue tries bool, number and list before
 * settling for text. The kind can change on the way round: the real 2.0 prints as "2", which
 * parses as an integer.
 */
#include "runtime/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "runtime/real_chars.h"

namespace mg {

// Only bools and numbers can read as true: the text "true" gives false, while NaN gives true
// because it differs from 0.0.
bool Value::asBool() const {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i != 0;
  if (auto* d = std::get_if<double>(&v)) return *d != 0.0;
  return false;
}

std::int64_t Value::asInt() const {
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) {
    // Casting NaN or an out-of-range double to an integer is undefined, so these cases leave
    // before the cast. The bounds sit slightly inside the 64-bit range, so 9.21e18 already gives
    // INT64_MAX.
    if (std::isnan(*d)) return 0;
    if (*d >= 9.2e18) return INT64_MAX;
    if (*d <= -9.2e18) return INT64_MIN;
    return static_cast<std::int64_t>(*d);
  }
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return 0;
}

double Value::asReal() const {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return 0.0;
}

std::string Value::asText() const {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (isEmpty()) return "";
  return format(*this);
}

const ValueList& Value::asList() const {
  // The shared empty list outlives every call, which lets a reference be returned for the other
  // kinds too.
  static const ValueList empty;
  if (auto* l = std::get_if<ValueList>(&v)) return *l;
  return empty;
}

std::string formatReal(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  // Whole numbers below 1e15 print all their digits, without point or exponent; -0.0 would come
  // out as "-0" and is turned into "0".
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return std::string(buf) == "-0" ? "0" : buf;
  }
  char buf[64];
  auto res = realToChars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

std::string format(const Value& value) {
  struct Printer {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return formatReal(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const ValueList& l) const {
      std::string out = "[";
      for (size_t i = 0; i < l.size(); ++i) {
        if (i) out += ",";
        out += format(l[i]);
      }
      return out + "]";
    }
  };
  return std::visit(Printer{}, value.v);
}

std::string formatBrief(const Value& value, std::size_t most) {
  std::string text = format(value);
  if (text.size() > most) text = text.substr(0, most) + "...";
  return text;
}

namespace {

bool parseNumber(const std::string& t, Value& out) {
  if (t.empty()) return false;
  std::int64_t i = 0;
  auto ri = std::from_chars(t.data(), t.data() + t.size(), i);
  // The whole text must be consumed, so "12abc" is no integer. One too large for 64 bits fails
  // here and is tried as a real.
  if (ri.ec == std::errc{} && ri.ptr == t.data() + t.size()) {
    out = Value(i);
    return true;
  }
  double d = 0;
  auto rd = realFromChars(t.data(), t.data() + t.size(), d);
  if (rd.ec == std::errc{} && rd.ptr == t.data() + t.size()) {
    out = Value(d);
    return true;
  }
  return false;
}

}  // namespace

Value parseValue(const std::string& text) {
  if (text == "true") return Value(true);
  if (text == "false") return Value(false);
  Value number;
  if (parseNumber(text, number)) return number;
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    ValueList items;
    const std::string inner = text.substr(1, text.size() - 2);
    // Without this return "[]" would become a list holding one empty text, since the loop below
    // also runs once for an empty inner.
    if (inner.empty()) return Value(std::move(items));
    // Items end at the commas outside any inner brackets.
    size_t start = 0;
    int depth = 0;
    // Runs one step past the end so that the last item is pushed too. For "1,[2,3]" the comma at 1
    // cuts off "1", the one at 4 is skipped at depth 1, and i == 7 pushes "[2,3]".
    for (size_t i = 0; i <= inner.size(); ++i) {
      if (i < inner.size() && inner[i] == '[') ++depth;
      if (i < inner.size() && inner[i] == ']') --depth;
      if (i == inner.size() || (inner[i] == ',' && depth == 0)) {
        items.push_back(parseValue(inner.substr(start, i - start)));
        start = i + 1;
      }
    }
    return Value(std::move(items));
  }
  return Value(text);
}

int listDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  for (char c : text) {
    if (c == '[') deepest = std::max(deepest, ++depth);
    // A closing bracket with nothing open is ignored; otherwise "]]][1]" would start below zero
    // and hide the real depth of 1.
    if (c == ']' && depth > 0) --depth;
  }
  return deepest;
}

}  // namespace mg
