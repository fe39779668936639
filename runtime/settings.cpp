/*
 * Reads settings text into a key-value map, working on a copy so that a bad line leaves the
 * caller's settings as they were.
 */
#include "runtime/services.h"

namespace mg {

static std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool parseSettings(const std::string& text, Settings& out, std::string& error) {
  // Starts from the current values, so keys absent from the text survive; a repeated key takes its
  // last value.
  Settings staged = out;
  size_t start = 0;
  int lineNo = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    ++lineNo;
    std::string t = trim(line);
    if (!t.empty() && t[0] != '#') {
      // The first '=' splits the line, so "a = b=c" stores "b=c" under "a".
      size_t eq = t.find('=');
      if (eq == std::string::npos || trim(t.substr(0, eq)).empty()) {
        error = "line " + std::to_string(lineNo) + ": expected 'key = value'";
        return false;
      }
      staged.values[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  out = std::move(staged);
  return true;
}

}  // namespace mg
