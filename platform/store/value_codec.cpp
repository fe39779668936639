/*
 * Turns a list into one string of tagged, length-prefixed values and parses it back. Encoding
 * walks the value tree recursively and appends to a single output string. Decoding moves one
 * cursor over the text, with value and listBody calling each other for nested lists. The first
 * failed read returns false all the way up, so decodeList gives a whole list or nothing.
 */
#include "platform/store/value_codec.h"

#include <charconv>

#include "runtime/real_chars.h"

namespace mg::store {
namespace {

// Deep enough for any list the game builds, shallow enough that a hostile file cannot
// exhaust the stack.
constexpr int kMaxDepth = 64;

void encode(const Value& value, std::string& out) {
  char buf[64];
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out += 'n';
        } else if constexpr (std::is_same_v<T, bool>) {
          out += v ? "b1" : "b0";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          // A 64-bit integer needs at most 20 characters with its sign, so buf cannot run short
          // and only the end pointer is kept.
          auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
          out += 'i';
          out.append(buf, end);
          out += ';';
        } else if constexpr (std::is_same_v<T, double>) {
          auto end = realToChars(buf, buf + sizeof buf, v).ptr;
          out += 'r';
          out.append(buf, end);
          out += ';';
        } else if constexpr (std::is_same_v<T, std::string>) {
          out += 's';
          out += std::to_string(v.size());
          out += ':';
          out += v;
        } else {
          // The count is of direct items, not bytes: [[1],2] becomes "l2:l1:i1;i2;".
          out += 'l';
          out += std::to_string(v.size());
          out += ':';
          for (const auto& item : v) encode(item, out);
        }
      },
      value.v);
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Reads one value and leaves the cursor just past it. After false the cursor may already have
  // moved, so a caller has to give up rather than retry.
  bool value(Value& out, int depth) {
    if (depth > kMaxDepth || pos_ >= text_.size()) return false;
    char tag = text_[pos_++];
    switch (tag) {
      case 'n':
        out = Value();
        return true;
      case 'b': {
        if (pos_ >= text_.size() || (text_[pos_] != '0' && text_[pos_] != '1')) return false;
        out = Value(text_[pos_++] == '1');
        return true;
      }
      case 'i': {
        std::int64_t i = 0;
        if (!number(i)) return false;
        out = Value(i);
        return true;
      }
      case 'r': {
        double d = 0;
        if (!number(d)) return false;
        out = Value(d);
        return true;
      }
      case 's': {
        std::size_t n = 0;
        // count runs first and moves the cursor past the ':'. Comparing with the bytes left,
        // instead of adding n to pos_, cannot overflow on a huge length.
        if (!count(n) || n > text_.size() - pos_) return false;
        out = Value(std::string(text_.substr(pos_, n)));
        pos_ += n;
        return true;
      }
      case 'l': {
        ValueList list;
        if (!listBody(list, depth)) return false;
        out = Value(std::move(list));
        return true;
      }
      default:
        return false;
    }
  }

  bool listBody(ValueList& list, int depth) {
    std::size_t n = 0;
    // Every value takes at least one byte, so a larger count is a lie.
    if (!count(n) || n > text_.size() - pos_) return false;
    list.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
      Value item;
      if (!value(item, depth + 1)) return false;
      list.push_back(std::move(item));
    }
    return true;
  }

  bool expect(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool atEnd() const { return pos_ == text_.size(); }

 private:
  template <typename T>
  bool number(T& out) {
    const char* begin = text_.data() + pos_;
    const char* end = text_.data() + text_.size();
    auto [ptr, ec] = read(begin, end, out);
    if (ec != std::errc() || ptr == begin) return false;
    pos_ += static_cast<std::size_t>(ptr - begin);
    // Parsing stops at the first character that is not part of the number, so "i12x;" fails here
    // on the 'x'.
    return expect(';');
  }
  // Since n is unsigned, from_chars takes no minus sign and "-1:" is refused.
  bool count(std::size_t& n) {
    const char* begin = text_.data() + pos_;
    const char* end = text_.data() + text_.size();
    auto [ptr, ec] = std::from_chars(begin, end, n);
    if (ec != std::errc() || ptr == begin) return false;
    pos_ += static_cast<std::size_t>(ptr - begin);
    return expect(':');
  }

  static std::from_chars_result read(const char* begin, const char* end, std::int64_t& out) {
    return std::from_chars(begin, end, out);
  }
  static std::from_chars_result read(const char* begin, const char* end, double& out) {
    return realFromChars(begin, end, out);
  }

  // Only a view: the text has to outlive the Reader, though decoded strings are copies.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string encodeList(const ValueList& list) {
  std::string out;
  encode(Value(list), out);
  return out;
}

std::optional<ValueList> decodeList(std::string_view text) {
  Reader r(text);
  ValueList list;
  // Items of the outermost list are at depth 1. The atEnd test refuses leftovers, as in "l1:i5;x".
  if (!r.expect('l') || !r.listBody(list, 0) || !r.atEnd()) return std::nullopt;
  return list;
}

// Indexed by the variant's position, so the words must stay in the order of Value's alternatives.
// The strings are static, which lets flush bind them without a copy.
const char* kindOf(const Value& value) {
  static constexpr const char* kinds[] = {"none", "bool", "int", "real", "text", "list"};
  return kinds[value.v.index()];
}

}  // namespace mg::store
