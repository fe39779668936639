#pragma once
// JSON as the content and the house plan are written, read into a tree of values: a small
// reader of our own (the general library it replaces was a twentieth of the page's program).
// Objects keep their keys sorted (a key twice: the last one counts), as the loaders have
// always walked them.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mg {

// A text that is not JSON: `byte` is where the reader stopped, for a line number.
struct JsonError : std::runtime_error {
  JsonError(const std::string& what, std::size_t at) : std::runtime_error(what), byte(at) {}
  std::size_t byte;
};

class Json {
 public:
  enum class Kind { Null, Bool, Number, Text, List, Object };

  // The whole of `text` as one value (blanks around it allowed); throws JsonError.
  static Json parse(std::string_view text);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const { return kind_ == Kind::Number; }
  // A number written without a point or an exponent that fits 64 bits.
  bool isInteger() const { return kind_ == Kind::Number && integer_; }
  bool isText() const { return kind_ == Kind::Text; }
  bool isList() const { return kind_ == Kind::List; }
  bool isObject() const { return kind_ == Kind::Object; }

  // Each throws std::runtime_error on a value of another kind. asInt() cuts a number as a
  // static_cast does.
  bool asBool() const;
  double asDouble() const;
  int asInt() const;
  const std::string& asText() const;

  // The entries of a list or an object; a single value counts as one, null as none.
  std::size_t size() const;
  const Json& operator[](std::size_t i) const;
  bool contains(std::string_view key) const;
  // An object's value under `key`; null when it has none (or is no object).
  const Json& operator[](std::string_view key) const;
  // The same, but a missing key throws std::out_of_range.
  const Json& at(std::string_view key) const;

  class Iterator {
   public:
    Iterator(const Json* of, std::size_t i) : of_(of), i_(i) {}
    const Json& value() const { return (*of_)[i_]; }
    // An object entry's key.
    const std::string& key() const { return of_->keys_[i_]; }
    const Json& operator*() const { return value(); }
    const Json* operator->() const { return &value(); }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }
    bool operator!=(const Iterator& o) const { return i_ != o.i_; }

   private:
    const Json* of_;
    std::size_t i_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  friend struct JsonReader;
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  bool integer_ = false;
  std::int64_t int_ = 0;
  double double_ = 0;
  std::string text_;
  std::vector<Json> items_;        // a list's values, an object's in the order of keys_
  std::vector<std::string> keys_;  // an object's keys, sorted
};

}  // namespace mg
