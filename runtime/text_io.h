#pragma once
// Files and words without iostreams: the browser build carries no stream or locale code (it
// was a tenth of the page's program), so what reads a file or splits a line uses these.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mg {

// The whole of a file, byte for byte; nullopt when it cannot be opened (missing, a folder,
// out of reach) or a read fails part way.
std::optional<std::string> readWholeFile(const std::string& path);
// Writes `text` as the whole of `path` and flushes it; false when any of it did not get there.
bool writeWholeFile(const std::string& path, std::string_view text);

// The words of `text`: runs of anything but blanks (space, tab, line breaks, form feed).
std::vector<std::string> splitWords(std::string_view text);
// The lines of `text`, without their line ends ("\n" or "\r\n"); no line after a final break.
std::vector<std::string> splitLines(std::string_view text);

// A whole word read as a number, as a stream of the classic locale reads it: a sign, digits,
// a point and an exponent; nothing left over, nothing too large for a double.
std::optional<double> wordToNumber(const std::string& word);
// A number as a stream prints it by default: six significant digits, no trailing zeros.
std::string shortNumber(double v);

}  // namespace mg
