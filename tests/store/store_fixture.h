#pragma once
// A scratch directory per test, a log that remembers its lines, and every kind of value a store
// must give back as it was given.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/services.h"

namespace mg::store::testing {

namespace fs = std::filesystem;

struct LinesLog : LogSink {
  void line(const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

class ScratchDir : public ::testing::Test {
 public:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "mg-store-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root = templ;
    dir = root / "data";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path root, dir;
};

// Equal as a store must keep them: the same bits for reals (a NaN is a NaN, -0 stays -0).
inline bool sameValue(const Value& a, const Value& b) {
  if (a.isReal() && b.isReal()) {
    double x = a.asReal(), y = b.asReal();
    if (std::isnan(x)) return std::isnan(y);
    return x == y && std::signbit(x) == std::signbit(y);
  }
  return a == b;
}

// One of every kind and edge of value, under keys that say what they are.
inline const std::vector<std::pair<std::string, Value>>& everyKindOfValue() {
  static const std::vector<std::pair<std::string, Value>> cases = {
      {"true", Value(true)},
      {"false", Value(false)},
      {"zero", Value(0)},
      {"negative", Value(-7)},
      {"int max", Value(std::numeric_limits<std::int64_t>::max())},
      {"int min", Value(std::numeric_limits<std::int64_t>::min())},
      {"real", Value(3.25)},
      {"tiny real", Value(5e-324)},
      {"third", Value(1.0 / 3)},
      {"negative zero", Value(-0.0)},
      {"not a number", Value(std::numeric_limits<double>::quiet_NaN())},
      {"infinity", Value(-std::numeric_limits<double>::infinity())},
      {"empty text", Value("")},
      {"text", Value("Came eth0")},
      {"text with nul", Value(std::string("a\0b", 3))},
      {"text with nul and a line break", Value(std::string("a\0b\n", 4))},
      {"text like an encoding", Value("l1:i3;")},
      {"utf-8", Value("Ünïcödé ✓")},
      {"empty list", Value(ValueList{})},
      {"item ids", Value(ValueList{12, 3, 40})},
      {"list of one empty text", Value(ValueList{Value("")})},
      {"mixed nested list",
       Value(ValueList{Value(ValueList{1, "a:b;"}), true, 2.5, Value(), Value(ValueList{})})},
      {"no value", Value()},
      {"", Value("a key may be empty")},
  };
  return cases;
}

}  // namespace mg::store::testing
