#pragma once
// The shortest text of a double that reads back to it, and its reading: what std::to_chars and
// std::from_chars do for doubles. Some C++ libraries (the browser build's) have those only for
// integers; there the same text comes from printf and strtod.

#include <charconv>

namespace mg {

std::to_chars_result realToChars(char* first, char* last, double value);
std::from_chars_result realFromChars(const char* first, const char* last, double& value);

// The printf/strtod way, built everywhere so it can be held to the standard library's answers.
namespace portable {
std::to_chars_result realToChars(char* first, char* last, double value);
std::from_chars_result realFromChars(const char* first, const char* last, double& value);
}  // namespace portable

}  // namespace mg
