/*
 * Turns doubles into their shortest text that reads back exactly, and reads such text again. The
 * two outer functions hand over to the standard library where it offers this for doubles, and to
 * the portable versions otherwise. Writing searches for the fewest digits with snprintf and
 * strtod, lays them out in scientific and fixed form and keeps the shorter; reading first marks
 * out the accepted characters itself, then lets strtod convert just those.
 */
#include "runtime/real_chars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace mg {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
std::to_chars_result realToChars(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}
std::from_chars_result realFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
std::to_chars_result realToChars(char* first, char* last, double value) {
  return portable::realToChars(first, last, value);
}
std::from_chars_result realFromChars(const char* first, const char* last, double& value) {
  return portable::realFromChars(first, last, value);
}
#endif

namespace portable {

namespace {

// Writes the whole text or nothing, and adds no terminating zero; the returned pointer marks the
// end.
std::to_chars_result put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size())
    return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// `word` must be in lower case, as setting bit 0x20 lowers only the letters of the input. A match
// needs just the start of the input.
bool startsWithNoCase(const char* p, const char* end, const char* word) {
  for (; *word; ++p, ++word)
    if (p == end || (*p | 0x20) != *word) return false;
  return true;
}

}  // namespace

std::to_chars_result realToChars(char* first, char* last, double value) {
  // signbit rather than a comparison with 0, so that -0.0 keeps its sign and gives "-0".
  std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return put(first, last, sign + "nan");
  if (std::isinf(value)) return put(first, last, sign + "inf");
  if (value == 0) return put(first, last, sign + "0");
  // The fewest significant digits that read back to the same double: printf rounds correctly,
  // so at that length its digits are the nearest ones, as the standard asks.
  char buf[64];
  int exponent = 0;
  std::string digits;
  // Seventeen digits are enough for any double, so the last round is taken without the test. 0.1
  // already stops at one digit, "1e-01".
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
    if (std::strtod(buf, nullptr) != std::fabs(value) && precision < 17) continue;
    const char* e = std::strchr(buf, 'e');
    exponent = std::atoi(e + 1);
    // Drops the point, leaving bare digits and an exponent: 12.5 prints as "1.25e+01" and becomes
    // "125" with exponent 1.
    for (const char* p = buf; p != e; ++p)
      if (*p != '.') digits += *p;
    break;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());

  // 100000 is "1e+05" against "100000", so scientific wins; 0.001 and "1e-03" are both five long,
  // so fixed is kept.
  std::string scientific = digits.substr(0, 1);
  if (n > 1) scientific += "." + digits.substr(1);
  std::snprintf(buf, sizeof buf, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += buf;

  std::string fixed;
  // Here no digit falls after the point. For 2^60 the short digits are 1152921504606847, but the
  // fixed form is the exact 1152921504606846976.
  if (exponent >= n - 1) {
    // A whole number: written out exactly, as printf's %f would, not padded with zeros.
    char whole[320];  // the largest double has 309 digits
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
    fixed = whole;
  } else if (exponent >= 0) {
    // The point goes after exponent + 1 digits: "125" with exponent 1 is "12.5".
    fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<std::size_t>(exponent + 1));
  } else {
    // "125" with exponent -3 gets two zeros after the point: "0.00125".
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  // The shorter of the two; fixed on a tie.
  return put(first, last, sign + (scientific.size() < fixed.size() ? scientific : fixed));
}

// `value` is written only on success; both error returns leave it as it was.
std::from_chars_result realFromChars(const char* first, const char* last, double& value) {
  const char* p = first;
  bool negative = p != last && *p == '-';
  if (negative) ++p;
  if (startsWithNoCase(p, last, "inf")) {
    p += startsWithNoCase(p, last, "infinity") ? 8 : 3;
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return {p, std::errc()};
  }
  if (startsWithNoCase(p, last, "nan")) {
    p += 3;
    // nan(chars): the brackets count only when closed.
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      // With no closing bracket, "nan(ab" ends after "nan" and the rest is left unread.
      if (q != last && *q == ')') p = q + 1;
    }
    value = negative ? -std::nan("") : std::nan("");
    return {p, std::errc()};
  }
  // Digits, one point, then an exponent only when it has digits: no sign, space or hex here.
  const char* q = p;
  // Counts digits on both sides of the point, so "5." and ".5" are numbers but "." and "-" are
  // not.
  std::size_t mantissa = 0;
  while (q != last && *q >= '0' && *q <= '9') ++q, ++mantissa;
  if (q != last && *q == '.') {
    ++q;
    while (q != last && *q >= '0' && *q <= '9') ++q, ++mantissa;
  }
  if (mantissa == 0) return {first, std::errc::invalid_argument};
  if (q != last && (*q == 'e' || *q == 'E')) {
    const char* x = q + 1;
    if (x != last && (*x == '+' || *x == '-')) ++x;
    // Without a digit the exponent is not part of the number: "1e+" reads as 1 and stops at the
    // 'e'.
    if (x != last && *x >= '0' && *x <= '9') {
      while (x != last && *x >= '0' && *x <= '9') ++x;
      q = x;
    }
  }
  // Starts at `first` to keep the minus sign. Ending at q keeps strtod from reading more than was
  // accepted: of "0x10" it sees only "0".
  std::string text(first, q);
  errno = 0;
  double d = std::strtod(text.c_str(), nullptr);
  // strtod may also set ERANGE for tiny results that are not zero; those are kept, and only
  // infinity or zero counts as out of range.
  if (errno == ERANGE && (std::isinf(d) || d == 0)) return {q, std::errc::result_out_of_range};
  value = d;
  return {q, std::errc()};
}

}  // namespace portable

}  // namespace mg
