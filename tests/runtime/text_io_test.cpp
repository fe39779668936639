// Reading files and splitting text without iostreams (the browser build has none): the same
// words, lines and numbers a stream gives, held against the stream itself; files byte for byte.
#include "runtime/text_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kTexts[] = {
    "",   "one",  "  two  words ", "tab\tand\nline\r\nends", "\f\v", "a\n\nb\n", "trailing\r\r\n",
    "\n", "x\ny", "  \n lead",
};

TEST(TextIo, WordsAndLinesAreWhatAStreamReads) {
  for (const char* text : kTexts) {
    std::vector<std::string> words, lines;
    std::istringstream w(text);
    for (std::string word; w >> word;) words.push_back(word);
    std::istringstream l(text);
    for (std::string line; std::getline(l, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    EXPECT_EQ(mg::splitWords(text), words) << '"' << text << '"';
    EXPECT_EQ(mg::splitLines(text), lines) << '"' << text << '"';
  }
}

TEST(TextIo, NumbersReadAndPrintAsAStreamDoes) {
  // A whole word a stream reads as a double with nothing left over, or refuses.
  for (const char* word : {"12.5", "-3", "+4e2", "1E-3", ".5", "7.", "0", "-0", "10px", "1e999",
                           "1e-999", "--1", "1e", "e5", ".", "+"}) {
    std::istringstream in(word);
    double want = 0;
    bool read = static_cast<bool>(in >> want) && in.peek() == std::char_traits<char>::eof();
    std::optional<double> got = mg::wordToNumber(word);
    EXPECT_EQ(got.has_value(), read) << word;
    if (got && read) {
      EXPECT_EQ(*got, want) << word;
    }
  }
  // A number as a stream prints it.
  for (double v : {0.0, -2.0, 0.5, 1.0 / 3, 100000.0, 1e6, 123456789.0, 1e-7, -0.25,
                   std::numeric_limits<double>::infinity()}) {
    std::ostringstream out;
    out << v;
    EXPECT_EQ(mg::shortNumber(v), out.str()) << v;
  }
}

// Words strtod would take but a stream of the classic locale does not.
TEST(TextIo, NumbersRefuseWhatOnlyStrtodTakes) {
  for (const char* word : {"0x10", "inf", "nan", " 5", "5 ", ""})
    EXPECT_FALSE(mg::wordToNumber(word).has_value()) << '"' << word << '"';
}

TEST(TextIo, FilesKeepEveryByteAndMissingOnesReadAsNothing) {
  fs::path dir = fs::temp_directory_path() / ("mg_text_io_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string bytes("line\r\nnul\0byte\xff end", 19);
  ASSERT_TRUE(mg::writeWholeFile(dir / "f.bin", bytes));
  EXPECT_EQ(mg::readWholeFile(dir / "f.bin"), bytes);
  ASSERT_TRUE(mg::writeWholeFile(dir / "f.bin", "short"));  // the old, longer text goes
  EXPECT_EQ(mg::readWholeFile(dir / "f.bin"), "short");
  ASSERT_TRUE(mg::writeWholeFile(dir / "empty", ""));
  EXPECT_EQ(mg::readWholeFile(dir / "empty"), "");
  EXPECT_EQ(mg::readWholeFile(dir / "missing"), std::nullopt);
  EXPECT_EQ(mg::readWholeFile(dir), std::nullopt);  // a folder
  EXPECT_FALSE(mg::writeWholeFile(dir / "no" / "such" / "f", "x"));
  fs::remove_all(dir);
}

}  // namespace
