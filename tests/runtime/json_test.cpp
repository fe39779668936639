// The JSON reader held against the general library it replaced (still used by the desktop's
// tests): the same trees from the same texts, the house's own files among them, and the same
// texts refused.
#include "runtime/json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "runtime/text_io.h"

namespace {

using mg::Json;
using mg::JsonError;

// Empty when the two trees agree, else where they part.
std::string differ(const Json& ours, const nlohmann::json& theirs, const std::string& at = "$") {
  if (theirs.is_null()) return ours.isNull() ? "" : at + ": not null";
  if (theirs.is_boolean())
    return ours.isBool() && ours.asBool() == theirs.get<bool>() ? "" : at + ": not the flag";
  if (theirs.is_number()) {
    if (!ours.isNumber() || ours.isInteger() != theirs.is_number_integer())
      return at + ": not the same kind of number";
    if (ours.asDouble() != theirs.get<double>()) return at + ": not the same number";
    if (ours.isInteger() && ours.asInt() != theirs.get<int>()) return at + ": not the same int";
    return "";
  }
  if (theirs.is_string())
    return ours.isText() && ours.asText() == theirs.get<std::string>() ? "" : at + ": not the text";
  if (theirs.is_array() != ours.isList() || theirs.is_object() != ours.isObject())
    return at + ": not the same kind";
  if (ours.size() != theirs.size()) return at + ": not the same size";
  auto mine = ours.begin();
  int n = 0;
  for (auto it = theirs.begin(); it != theirs.end(); ++it, ++mine, ++n) {
    std::string here = at + "[" + std::to_string(n) + "]";
    if (theirs.is_object()) {
      if (mine.key() != it.key()) return here + ": key " + mine.key() + " against " + it.key();
      here = at + "." + it.key();
    }
    std::string d = differ(*mine, *it, here);
    if (!d.empty()) return d;
  }
  return "";
}

TEST(Json, ReadsTheTreesTheGeneralReaderReads) {
  const char* const texts[] = {
      "null",
      " true ",
      "false",
      "0",
      "-0",
      "12",
      "-7",
      "1.5",
      "-0.25e2",
      "1E3",
      "2e-3",
      "9223372036854775807",
      "-9223372036854775808",
      "1e-400",
      "123456789012345678901234",
      R"("")",
      R"("plain")",
      R"("esc \" \\ \/ \b \f \n \r \t")",
      R"("\u0041\u00e9\u20ac")",
      R"("\ud83d\ude00 pair")",
      "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"",
      "[]",
      "{}",
      "[1, [2, [3, []]], {}]",
      "\t\r\n[ 1 ,\n2 ]\n",
      // Keys come out sorted; of a key written twice the last one counts.
      R"({"b": 1, "a": {"z": [true, null], "y": "t"}, "B": 2})",
      R"({"k": 1, "j": 0, "k": 2})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(differ(Json::parse(text), nlohmann::json::parse(text)), "");
  }
}

TEST(Json, ReadsTheHousesFilesAsTheGeneralReaderDoes) {
  int files = 0;
  for (const char* dir : {MORROWGATE_CONTENT_DIR "/library", MORROWGATE_CONTENT_DIR "/plan"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() != ".json") continue;
      SCOPED_TRACE(entry.path().string());
      std::optional<std::string> text = mg::readWholeFile(entry.path());
      ASSERT_TRUE(text);
      EXPECT_EQ(differ(Json::parse(*text), nlohmann::json::parse(*text)), "");
      ++files;
    }
  }
  EXPECT_GT(files, 10);
}

TEST(Json, RefusesWhatTheGeneralReaderRefusesAndSaysWhere) {
  struct Case {
    const char* text;
    std::size_t byte;  // where the reader stops
  } cases[] = {
      {"", 0},
      {"   ", 3},
      {R"({"a": 1,})", 8},
      {R"({"a" 1})", 5},
      {R"({a: 1})", 1},
      {"[1 2]", 3},
      {"[1,]", 3},
      {"[1", 2},
      {"{} x", 3},
      {"01", 1},
      {"1.", 2},
      {".5", 0},
      {"-", 1},
      {"1e", 2},
      {"+1", 0},
      {"tru", 0},
      {"nul", 0},
      {R"("open)", 5},
      {"\"tab\there\"", 4},
      {R"("\x")", 2},
      {R"("\u12g4")", 5},
      {R"("\udc00")", 7},
      {R"("\ud800 alone")", 7},
      {"\"\xc0\xaf\"", 1},      // an overlong slash
      {"\"\xed\xa0\x80\"", 1},  // a surrogate written as UTF-8
      {"\"\xe2\x82\"", 1},      // a character cut short
      {"\"\xff\"", 1},          // no UTF-8 byte at all
      {R"({"w": 1e999})", 6},   // beyond a double
      {"[-1e400]", 1},
      {"[1,\n  2 3]", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THROW(nlohmann::json refused = nlohmann::json::parse(c.text), nlohmann::json::exception);
    try {
      Json::parse(c.text);
      ADD_FAILURE() << "read";
    } catch (const JsonError& e) {
      EXPECT_EQ(e.byte, c.byte) << e.what();
    }
  }
  // And says it as a person finds it.
  try {
    Json::parse("[1,\n  2 3]");
    ADD_FAILURE() << "read";
  } catch (const JsonError& e) {
    EXPECT_NE(std::string(e.what()).find("line 2, column 5"), std::string::npos) << e.what();
  }
  try {
    Json::parse("{\n\"w\": -1e400}");
    ADD_FAILURE() << "read";
  } catch (const JsonError& e) {
    EXPECT_STREQ(e.what(), "number overflow parsing '-1e400' at line 2, column 6");
  }
}

TEST(Json, StopsAtValuesNestedTooDeepInsteadOfTheStack) {
  // The general reader has no limit; ours recurses and stops long before the stack does.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_THROW(Json::parse(deep), JsonError);
  const std::string fine = std::string(200, '[') + std::string(200, ']');
  EXPECT_EQ(Json::parse(fine).size(), 1u);
}

TEST(Json, AnswersQuestionsOfTheWrongKindSafely) {
  const Json j = Json::parse(R"({"n": 2.75, "t": "x", "l": [4], "o": {}, "z": null})");
  EXPECT_EQ(j["n"].asInt(), 2);  // cut as a cast does
  EXPECT_TRUE(j["missing"].isNull());
  EXPECT_TRUE(j["t"]["deeper"].isNull());
  EXPECT_FALSE(j["l"].contains("0"));
  EXPECT_THROW(static_cast<void>(j.at("missing")), std::out_of_range);
  EXPECT_THROW(static_cast<void>(j["t"].asInt()), std::runtime_error);
  EXPECT_THROW(static_cast<void>(j["n"].asText()), std::runtime_error);
  EXPECT_THROW(static_cast<void>(j["o"].asBool()), std::runtime_error);
  EXPECT_THROW(static_cast<void>(j["z"].asDouble()), std::runtime_error);
  // Walked as a list, a single value is one entry and null none, as the loaders have always had.
  int walked = 0;
  for (const Json& v : j["t"]) walked += v.isText();
  for (const Json& v : j["z"]) walked += 10 + v.isNull();
  EXPECT_EQ(walked, 1);
  EXPECT_TRUE(j["l"][5].isNull());
}

}  // namespace
