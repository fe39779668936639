#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/content.h"

namespace mg {
namespace {

TEST(Content, ReadsStatesLabelsArtChildrenAndHitShapes) {
  Library lib;
  LoadResult r = loadLibraryText(R"({"classes": {
    "Leaf": {"art": [{"shape": "text", "text": "hi", "size": 12, "fill": "#102030"}]},
    "Holder": {"states": 4, "labels": {"open": 2, "shut": 4}, "hit": {"rect": [0, 0, 10, 20]},
      "art": [{"shape": "polygon", "points": [0, 0, 10, 0, 5, 8], "fill": "#ff000080", "states": [2, 3]}],
      "children": [{"name": "m1", "class": "Leaf", "x": 3, "scale": 2, "states": [2, 4]}]}}})",
                                 "inline.json", lib);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(validateLibrary(lib).ok);
  const ClassDef* h = lib.find("Holder");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->stateCount, 4);
  EXPECT_EQ(h->labelAt(3), "open");
  EXPECT_EQ(h->labelAt(1), "");
  EXPECT_EQ(h->stateOf("shut"), 4);
  EXPECT_EQ(h->hit.kind, HitKind::Rect);
  EXPECT_EQ(h->art[0].fill->a, 0x80);
  EXPECT_EQ(h->children[0].placement.scaleY, 2);
  EXPECT_EQ(h->children[0].states.from, 2);
}

TEST(Content, BrokenFilesAreOneClearErrorAndLeaveTheLibraryAsItWas) {
  struct Case {
    const char* text;
    const char* message;  // a part of the error
  } cases[] = {
      {R"({"classes": {"A": {"states": 2,}}})", "broken.json:1: not valid JSON"},
      {R"({"classes": {"A": {"states": 0}}})", "class 'A': 'states' must be a whole number"},
      {R"({"classes": {"A": {"labels": {"x": 3}}}})", "label 'x' is on state 3 of 1"},
      {R"({"classes": {"A": {"art": [{"shape": "star"}]}}})", "unknown shape 'star'"},
      {R"({"classes": {"A": {"art": [{"shape": "rect", "fill": "red"}]}}})", "bad colour 'red'"},
      {R"({"classes": {"A": {"colour": 1}}})", "unknown key 'colour'"},
      {R"({"classes": {"A": {"children": [{"name": "x"}]}}})", "child 'x': needs a 'class'"},
      {R"({"classes": {"A": {"children": [{"class": "B", "states": [3, 2]}]}}})",
       "bad state range"},
      {R"({"classes": {"A": {"states": 2, "children": [{"class": "B", "states": [1, 3]}]}}})",
       "lives beyond the last state"},
      {R"({"things": {}})", "wants an object with \"classes\""},
      {R"({"classes": {"A": {"children": [{"class": "B", "keys": [{"state": 3}, {"state": 2}]}]}}})",
       "rising state order"},
  };
  for (const auto& c : cases) {
    Library lib;
    ASSERT_TRUE(loadLibraryText(R"({"classes": {"Keep": {}}})", "good.json", lib).ok);
    LoadResult r = loadLibraryText(c.text, "broken.json", lib);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("broken.json"), std::string::npos) << r.error;
    EXPECT_EQ(lib.classes().size(), 1u) << c.text;
  }
}

class ContentDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("mg-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
  }
  std::filesystem::path dir;
};

TEST_F(ContentDir, ReferencesAcrossFilesResolve) {
  write("a.json", R"({"classes": {"Room": {"children": [{"name": "lamp", "class": "Lamp"}]}}})");
  write("b.json", R"({"classes": {"Lamp": {}}})");
  Library lib;
  LoadResult r = loadLibrary(dir.string(), lib);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(lib.classes().size(), 2u);
}

TEST_F(ContentDir, WholeLibraryProblemsNameTheFile) {
  struct Case {
    const char* a;
    const char* b;
    const char* message;
  } cases[] = {
      {R"({"classes": {"Room": {"children": [{"name": "lamp", "class": "Lump"}]}}})",
       R"({"classes": {"Lamp": {}}})",
       "a.json: class 'Room': child 'lamp' is of unknown class 'Lump'"},
      {R"({"classes": {"Lamp": {}}})", R"({"classes": {"Lamp": {}}})",
       "b.json: class 'Lamp': class 'Lamp' is already defined in"},
      {R"({"classes": {"Loop": {"children": [{"class": "Loop2"}]}}})",
       R"({"classes": {"Loop2": {"children": [{"class": "Loop"}]}}})", "contains itself"},
  };
  for (const auto& c : cases) {
    write("a.json", c.a);
    write("b.json", c.b);
    Library lib;
    LoadResult r = loadLibrary(dir.string(), lib);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_TRUE(lib.classes().empty());
  }
}

TEST_F(ContentDir, MissingFolderIsAnError) {
  Library lib;
  LoadResult r = loadLibrary((dir / "nope").string(), lib);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("not a folder"), std::string::npos);
}

TEST(Content, TheGamesOwnContentLoads) {
  Library lib;
  LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", lib);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(lib.find("Ads"), nullptr);
}

}  // namespace
}  // namespace mg
