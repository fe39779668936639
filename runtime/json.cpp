/*
 * Parses JSON text into a tree of Json values by recursive descent, then answers lookups on that
 * tree. Json::parse sets a JsonReader over the text and calls value(), which picks a branch by the
 * first character and is called again by list() and object() for what they hold. The reading
 * methods share the cursor p and on success leave it just past what they read; errors take their
 * place from it. object() leaves keys_ sorted and in step with items_, which the key lookups need
 * for their binary search.
 */
#include "runtime/json.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace mg {

namespace {

// Deeper than any file of ours by far; the reader recurses, so a hostile file stops here
// instead of at the end of the stack.
constexpr int kDeepest = 256;

// One static null, so that a lookup that finds nothing can still return a reference, and lookups
// can be chained through a missing entry.
const Json& nullValue() {
  static const Json none;
  return none;
}

const char* kindName(Json::Kind k) {
  switch (k) {
    case Json::Kind::Null:
      return "null";
    case Json::Kind::Bool:
      return "true or false";
    case Json::Kind::Number:
      return "a number";
    case Json::Kind::Text:
      return "a text";
    case Json::Kind::List:
      return "a list";
    case Json::Kind::Object:
      return "an object";
  }
  return "?";
}

[[noreturn]] void wrongKind(Json::Kind want, Json::Kind is) {
  throw std::runtime_error(std::string("JSON value is ") + kindName(is) + ", not " +
                           kindName(want));
}

// The lead byte tells the length and each later byte carries six bits under 0x80. So 0xE9 becomes
// C3 A9 and 0x20AC becomes E2 82 AC.
void putUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// The reader holds only a view, so the text must live as long as it does. p stays at or below
// s.size(): the subtractions in hex4() and utf8() would wrap, and substr() in word() would throw,
// if it went past.
struct JsonReader {
  std::string_view s;
  std::size_t p = 0;

  // "line L, column C" of the reader's place, for a person to find it.
  std::string place() const {
    // Found by counting from the start, a cost paid only when an error is raised. Columns count
    // bytes, not characters, and both numbers start at 1.
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < p && i < s.size(); ++i) {
      if (s[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw JsonError("syntax error at " + place() + ": " + what, p);
  }
  std::string found() const {
    if (p >= s.size()) return "the end of the text";
    const unsigned char c = static_cast<unsigned char>(s[p]);
    // A byte outside printable ASCII is given as a number, so part of a UTF-8 character is not put
    // into the message: 0xC3 reads "byte 195".
    if (c < 0x20 || c >= 0x7F) return "byte " + std::to_string(c);
    return std::string("'") + s[p] + "'";
  }

  void blanks() {
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r')) ++p;
  }
  bool take(char c) {
    if (p < s.size() && s[p] == c) {
      ++p;
      return true;
    }
    return false;
  }
  void expect(char c, const char* where) {
    if (!take(c)) fail(std::string("expected '") + c + "' " + where + ", found " + found());
  }

  // Skips blanks before the value but not after it, so callers call blanks() before they look for
  // a comma, a bracket or the end.
  Json value(int depth) {
    // The outermost value has depth 0, so one at depth 256 is still read and one at 257 is
    // refused.
    if (depth > kDeepest) fail("values nested more than " + std::to_string(kDeepest) + " deep");
    blanks();
    Json v;
    if (p >= s.size()) fail("expected a value, found the end of the text");
    const char c = s[p];
    if (c == '{') {
      object(v, depth);
    } else if (c == '[') {
      list(v, depth);
    } else if (c == '"') {
      v.kind_ = Json::Kind::Text;
      v.text_ = text();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      number(v);
    } else if (word("true")) {
      v.kind_ = Json::Kind::Bool;
      v.bool_ = true;
    } else if (word("false")) {
      // bool_ already starts as false, just as a fresh Json is already null, so the "null" branch
      // has nothing to set.
      v.kind_ = Json::Kind::Bool;
    } else if (!word("null")) {
      fail("expected a value, found " + found());
    }
    return v;
  }

  // Looks no further than the word itself: "truex" reads as true here, and the caller then fails
  // on the 'x'.
  bool word(std::string_view w) {
    if (s.substr(p, w.size()) != w) return false;
    p += w.size();
    return true;
  }

  void list(Json& v, int depth) {
    v.kind_ = Json::Kind::List;
    ++p;
    blanks();
    if (take(']')) return;
    for (;;) {
      // After a comma a value must follow, so "[1,]" fails inside value() at the ']'.
      v.items_.push_back(value(depth + 1));
      blanks();
      if (take(']')) return;
      expect(',', "or ']' in a list");
    }
  }

  void object(Json& v, int depth) {
    v.kind_ = Json::Kind::Object;
    ++p;
    blanks();
    if (take('}')) return;
    // Gathered in the order written and put in order once at the end, rather than inserted one by
    // one into sorted vectors.
    std::vector<std::string> keys;
    std::vector<Json> values;
    for (;;) {
      blanks();
      if (p >= s.size() || s[p] != '"') fail("expected a key in quotes, found " + found());
      keys.push_back(text());
      blanks();
      expect(':', "after a key");
      values.push_back(value(depth + 1));
      blanks();
      if (take('}')) break;
      expect(',', "or '}' in an object");
    }
    // Sorted by key; of a key written twice the last one stays.
    std::vector<std::size_t> order(keys.size());
    // Sorts indexes, not the pairs, so keys and values stay matched. Equal keys are ordered by
    // position, which puts the last one written at the end of its run.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const int c = keys[a].compare(keys[b]);
      return c < 0 || (c == 0 && a < b);
    });
    for (std::size_t n = 0; n < order.size(); ++n) {
      const std::size_t i = order[n];
      // Skips an entry when the next has the same key: {"b":1,"a":2,"b":3} gives the order 1, 0, 2
      // and keeps a=2, b=3. It has to look ahead, since the keys behind may already be moved out.
      if (n + 1 < order.size() && keys[order[n + 1]] == keys[i]) continue;
      v.keys_.push_back(std::move(keys[i]));
      v.items_.push_back(std::move(values[i]));
    }
  }

  std::uint32_t hex4() {
    if (s.size() - p < 4) fail("a \\u escape wants four hex digits");
    std::uint32_t c = 0;
    for (int i = 0; i < 4; ++i, ++p) {
      const char h = s[p];
      c <<= 4;
      if (h >= '0' && h <= '9')
        c |= h - '0';
      else if (h >= 'a' && h <= 'f')
        c |= h - 'a' + 10;
      else if (h >= 'A' && h <= 'F')
        c |= h - 'A' + 10;
      else
        fail("a \\u escape wants four hex digits");
    }
    return c;
  }

  // One UTF-8 character from the text as it stands, checked (no overlong forms, no surrogates).
  void utf8(std::string& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(p);
    // The count of bytes that follow the lead byte. C0 and C1 could only begin overlong forms and
    // get -1; F5 and above fall into the 2 case and are refused by the next check.
    const int more = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (more < 0 || b > 0xF4 || s.size() - p <= static_cast<std::size_t>(more))
      fail("a text holds bytes that are not UTF-8");
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes.
    std::uint32_t c = b & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
      if ((byte(p + i) & 0xC0) != 0x80) fail("a text holds bytes that are not UTF-8");
      c = (c << 6) | (byte(p + i) & 0x3F);
    }
    // Two-byte forms need no check here, since a lead byte of C2 or more already means at least
    // 0x80.
    if ((more == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (more == 3 && (c < 0x10000 || c > 0x10FFFF)))
      fail("a text holds bytes that are not UTF-8");
    out.append(s.substr(p, more + 1));
    p += more + 1;
  }

  // Called with p on the opening quote; returns the unescaped text with p after the closing one.
  // It serves both keys and text values.
  std::string text() {
    ++p;  // the opening quote
    std::string out;
    for (;;) {
      if (p >= s.size()) fail("a text runs to the end without its closing quote");
      const unsigned char c = static_cast<unsigned char>(s[p]);
      if (c == '"') {
        ++p;
        return out;
      }
      if (c < 0x20) fail("a text holds an unescaped control character (" + found() + ")");
      if (c >= 0x80) {
        utf8(out);
        continue;
      }
      ++p;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (p >= s.size()) fail("a text runs to the end without its closing quote");
      const char e = s[p++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t u = hex4();
          // Surrogates come only as a high one followed at once by a low one. Either alone would
          // make putUtf8() write bytes that are not valid UTF-8.
          if (u >= 0xDC00 && u <= 0xDFFF) fail("a \\u escape holds a lone low surrogate");
          if (u >= 0xD800 && u <= 0xDBFF) {
            if (!word("\\u")) fail("a high surrogate wants a low one after it");
            const std::uint32_t low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("a high surrogate wants a low one after it");
            // Each half gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          }
          putUtf8(out, u);
          break;
        }
        default:
          // Steps back so that found() and the reported place are those of the escape letter, not
          // of what follows it.
          --p;
          fail("unknown escape \\" + found());
      }
    }
  }

  void digits(const char* what) {
    const std::size_t from = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
    if (p == from) fail(std::string("a number wants digits ") + what + ", found " + found());
  }

  void number(Json& v) {
    const std::size_t from = p;
    take('-');
    // A leading zero stands alone: "01" ends after the 0, and the caller then fails on the 1.
    if (!take('0')) digits("after its sign");
    bool whole = true;
    if (take('.')) {
      whole = false;
      digits("after its point");
    }
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
      whole = false;
      ++p;
      if (!take('+')) take('-');
      digits("in its exponent");
    }
    // strtoll and strtod need a terminated string, which a view into the text does not give.
    const std::string token(s.substr(from, p - from));
    v.kind_ = Json::Kind::Number;
    errno = 0;
    if (whole) {
      char* end = nullptr;
      const long long n = std::strtoll(token.c_str(), &end, 10);
      // A whole number beyond 64 bits is not an error. 9223372036854775808 falls through to strtod
      // and is kept as a double, with integer_ false.
      if (errno == 0) {
        v.integer_ = true;
        v.int_ = n;
        v.double_ = static_cast<double>(n);
        return;
      }
    }
    v.double_ = std::strtod(token.c_str(), nullptr);
    // Only overflow is refused, such as 1e400; a number too small for a double is taken as strtod
    // gives it. p goes back so that place() points at the number's start.
    if (!std::isfinite(v.double_)) {
      p = from;
      throw JsonError("number overflow parsing '" + token + "' at " + place(), from);
    }
  }
};

// The value copies its texts and keys, so it does not depend on `text` afterwards. Anything but
// blanks after the first value is an error.
Json Json::parse(std::string_view text) {
  JsonReader r{text};
  Json v = r.value(0);
  r.blanks();
  if (r.p != text.size()) r.fail("expected the end of the text, found " + r.found());
  return v;
}

bool Json::asBool() const {
  if (kind_ != Kind::Bool) wrongKind(Kind::Bool, kind_);
  return bool_;
}

// Works for integers too, as number() fills double_ either way; past 2^53 the double may be
// rounded.
double Json::asDouble() const {
  if (kind_ != Kind::Number) wrongKind(Kind::Number, kind_);
  return double_;
}

int Json::asInt() const {
  if (kind_ != Kind::Number) wrongKind(Kind::Number, kind_);
  // int_ is filled only for integers, so 2.9 has to come from double_, giving 2.
  return integer_ ? static_cast<int>(int_) : static_cast<int>(double_);
}

const std::string& Json::asText() const {
  if (kind_ != Kind::Text) wrongKind(Kind::Text, kind_);
  return text_;
}

std::size_t Json::size() const {
  if (kind_ == Kind::List || kind_ == Kind::Object) return items_.size();
  return kind_ == Kind::Null ? 0 : 1;
}

// Lets a caller loop over a single value as if it were a list of one. An index past the end gives
// the shared null, not an exception.
const Json& Json::operator[](std::size_t i) const {
  if (kind_ != Kind::List && kind_ != Kind::Object)
    return i == 0 && !isNull() ? *this : nullValue();
  return i < items_.size() ? items_[i] : nullValue();
}

bool Json::contains(std::string_view key) const {
  return kind_ == Kind::Object && std::binary_search(keys_.begin(), keys_.end(), key);
}

const Json& Json::operator[](std::string_view key) const {
  if (kind_ != Kind::Object) return nullValue();
  // lower_bound gives the first key not less than `key`, which may be a different one, hence the
  // comparison. Its position is also the value's index in items_.
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  return it != keys_.end() && *it == key ? items_[it - keys_.begin()] : nullValue();
}

const Json& Json::at(std::string_view key) const {
  // Needs contains() because operator[] gives null both for a missing key and for one whose value
  // is null.
  if (!contains(key)) throw std::out_of_range("no key '" + std::string(key) + "' here");
  return (*this)[key];
}

}  // namespace mg
