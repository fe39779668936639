/*
 * Pins how a Value turns into console text and back, and what its typed readers give when the held
 * kind does not match.
 */
#include <gtest/gtest.h>

#include "runtime/value.h"

namespace mg {
namespace {

TEST(Value, FormatsAsTheConsolePrintsIt) {
  struct Case {
    Value v;
    const char* text;
  } cases[] = {
      {Value(true), "true"},
      {Value(false), "false"},
      {Value(42), "42"},
      {Value(-3), "-3"},
      {Value(2.5), "2.5"},
      {Value(420.0), "420"},
      {Value(0.1), "0.1"},
      {Value("00:59"), "00:59"},
      {Value(ValueList{Value(12), Value(3), Value(40)}), "[12,3,40]"},
      {Value(ValueList{}), "[]"},
      {Value(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(format(c.v), c.text);
}

TEST(Value, ParsesConsoleWords) {
  EXPECT_EQ(parseValue("true"), Value(true));
  EXPECT_EQ(parseValue("12"), Value(12));
  EXPECT_EQ(parseValue("1.5"), Value(1.5));
  EXPECT_EQ(parseValue("[12,3,40]"), Value(ValueList{Value(12), Value(3), Value(40)}));
  EXPECT_EQ(parseValue("[]"), Value(ValueList{}));
  EXPECT_EQ(parseValue("main"), Value("main"));
  // Leading digits are not enough: the whole word must read as a number, or it stays text.
  EXPECT_EQ(parseValue("12abc"), Value("12abc"));
}

TEST(Value, LenientReadersNeverThrow) {
  EXPECT_EQ(Value("x").asInt(), 0);
  // Far beyond 64 bits, so the reader must clamp; a plain cast of such a double is undefined in
  // C++.
  EXPECT_EQ(Value(1e300).asInt(), INT64_MAX);
  EXPECT_TRUE(Value().asList().empty());
  EXPECT_EQ(Value(7).asText(), "7");
}

}  // namespace
}  // namespace mg
