// The printf/strtod stand-in for std::to_chars / std::from_chars on doubles (used where the C++
// library lacks them) must give the standard library's answers, text for text.
#include "runtime/real_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

// Gives the text the standard library writes. No terminating zero is written, so the end pointer
// sets the length; the shortest form of a double takes at most 24 characters, such as
// "-2.2250738585072014e-308", well within 64.
std::string stdText(double d) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

std::string portableText(double d) {
  char buf[64];
  auto r = mg::portable::realToChars(buf, buf + sizeof buf, d);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

// The results are compared as text, not as numbers, so the sign of a zero and the choice between
// plain and exponent form count too.
TEST(RealChars, WritesWhatTheStandardLibraryWrites) {
  const double lim = std::numeric_limits<double>::max();
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.1,
                          0.5,
                          1.5,
                          2.0 / 3,
                          1e-4,
                          1e-5,
                          0.001,
                          123456.0,
                          1e15,
                          1e16,
                          1e21,
                          1e22,
                          1e23,
                          12345678901234567890.0,
                          5e-324,
                          2.2250738585072014e-308,
                          lim,
                          -lim,
                          3.14159,
                          100.0,
                          1200.0,
                          0.0125,
                          9.5e-7,
                          4.35,
                          65.5,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (double d : cases) EXPECT_EQ(portableText(d), stdText(d)) << "for " << stdText(d);
  EXPECT_EQ(portableText(std::nan("")), stdText(std::nan("")));
  EXPECT_EQ(portableText(-std::nan("")), stdText(-std::nan("")));

  // Any double at all: random bit patterns over the whole range, and the short decimals a
  // game stores (scores, seconds, fractions).
  std::mt19937_64 rng(20261223);
  for (int i = 0; i < 20000; ++i) {
    // Taking the 64 bits as a double spreads the samples over all exponents, where a uniform range
    // of values would hardly touch the tiny ones. The seed is fixed, so a failure comes back on
    // the next run.
    double d = std::bit_cast<double>(rng());
    // About one pattern in 2048 has the exponent of a NaN or an infinity, so few samples are lost
    // here; NaN has its own checks above.
    if (std::isnan(d)) continue;
    ASSERT_EQ(portableText(d), stdText(d)) << "bits " << std::bit_cast<std::uint64_t>(d);
  }
  for (int i = -5000; i < 5000; ++i) {
    // Runs from -50.00 to 49.99 in hundredths. Division gives the double nearest to the decimal,
    // so 1234 becomes 12.34 and must print just so, with no tail of digits.
    double d = i / 100.0;
    ASSERT_EQ(portableText(d), stdText(d));
  }
}

// "3.14159" takes seven characters and the buffer has four, so the call must report an error
// rather than cut the number short.
TEST(RealChars, TooSmallABufferIsRefused) {
  char buf[4];
  auto r = mg::portable::realToChars(buf, buf + sizeof buf, 3.14159);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
}

TEST(RealChars, ReadsWhatTheStandardLibraryReads) {
  // Many of these stop early or fail. "1e+" reads as 1 and ends before the "e", since an exponent
  // without digits is no exponent. "0x10" reads as 0 and ends at the "x". "+1" and " 1" are
  // refused, because from_chars takes neither a plus sign nor leading space.
  const char* cases[] = {"0",
                         "-0",
                         "1",
                         "-1.5",
                         "0.1",
                         ".5",
                         "5.",
                         "1e10",
                         "1E-3",
                         "1e+2",
                         "1e",
                         "1e+",
                         "2.5e-x",
                         "-",
                         "",
                         "+1",
                         " 1",
                         "0x10",
                         "-0x1p3",
                         "inf",
                         "-INF",
                         "infinity",
                         "infinit",
                         "nan",
                         "NaN(abc)",
                         "nan(",
                         "nan(a b)",
                         "1e400",
                         "-1e400",
                         "1e-400",
                         "4.9e-324",
                         "12abc",
                         "1.2.3",
                         "e5",
                         ".",
                         "00012",
                         "123456789012345678901234567890"};
  for (const std::string text : cases) {
    // Both start at 42, so when a read fails, the comparison also shows whether the two treat the
    // caller's value alike.
    double want = 42, got = 42;
    auto a = std::from_chars(text.data(), text.data() + text.size(), want);
    auto b = mg::portable::realFromChars(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(b.ec, a.ec) << "'" << text << "'";
    // The stopping places are compared as offsets: a caller goes on reading from there, so a right
    // value with a wrong end would still break it.
    EXPECT_EQ(b.ptr - text.data(), a.ptr - text.data()) << "'" << text << "'";
    // NaN equals nothing, itself included, and its bits may differ between readers, so being a NaN
    // is enough. Other values are compared by their bits, which tells -0 from 0 where == would
    // not.
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got)) << "'" << text << "'";
    else
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
          << "'" << text << "'";
  }
  // Every written text reads back to its double.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    double d = std::bit_cast<double>(rng());
    if (std::isnan(d)) continue;
    std::string text = stdText(d);
    double back = 0;
    auto r = mg::portable::realFromChars(text.data(), text.data() + text.size(), back);
    // The samples include denormals. strtod may report a range error for these even though it
    // returns the right value, but here they must read without one.
    ASSERT_EQ(r.ec, std::errc()) << text;
    ASSERT_EQ(back, d) << text;
  }
}

}  // namespace
