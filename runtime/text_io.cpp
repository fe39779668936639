/*
 * Reads and writes whole files through C stdio, splits text into words and lines, and converts
 * numbers with the C library. Failures come back as nullopt or false, without a message. The
 * functions share no state, so each can be called alone.
 */
#include "runtime/text_io.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "runtime/paths.h"

namespace mg {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path) {
  // On some platforms fopen opens a folder for reading, so that case is ruled out first.
  if (isDirectory(path)) return std::nullopt;
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return std::nullopt;
  std::string text;
  char buf[16384];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) text.append(buf, n);
  if (std::ferror(f.get())) return std::nullopt;
  return text;
}

bool writeWholeFile(const std::string& path, std::string_view text) {
  std::FILE* raw = std::fopen(path.c_str(), "wb");
  if (!raw) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), raw) == text.size();
  // With ok on the right of each &&, flush and close run even after a failed write. The result of
  // fclose counts too, which File would discard.
  ok = std::fflush(raw) == 0 && ok;
  return std::fclose(raw) == 0 && ok;
}

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !blank(text[i])) ++i;
    // Trailing blanks leave an empty run, which is not a word.
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

// For example, "a\r\n\nb\n" gives "a", an empty line and "b".
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

std::optional<double> wordToNumber(const std::string& word) {
  // strtod alone would also take leading blanks, hexadecimal, "inf" and "nan".
  if (word.empty()) return std::nullopt;
  for (char c : word) {
    bool allowed =
        (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
    if (!allowed) return std::nullopt;
  }
  // strtod sets errno on failure but does not clear it. "1e999" overflows and is refused; "1.5.2"
  // is refused because reading stops before ".2".
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  // Too large fails; too small reads as the nearest a double holds, as the desktop's stream does.
  if (end != word.c_str() + word.size() || (errno == ERANGE && std::isinf(v))) return std::nullopt;
  return v;
}

std::string shortNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace mg
