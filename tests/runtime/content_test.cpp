/*
 * Loads JSON class definitions into a Library and checks what comes out, both when the content is
 * sound and when it is broken. Inline texts go through loadLibraryText under a made-up file name,
 * while the ContentDir tests write real files to a temporary folder for the loaders that read from
 * disk. Reading a text and judging the whole are separate steps: an inline text may refer to
 * classes it does not hold, and validateLibrary is what refuses such references, loops and too
 * deep nesting. Failures are mostly tables of an input and a part of its error, each row run
 * against a new Library. The later tests cover pictures, read at load or on first use, and the
 * SvgDocument parser beneath them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/content.h"
#include "runtime/svg_doc.h"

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
  // State 3 has no label of its own: "open" is set on state 2 and holds until "shut" takes over on
  // 4.
  EXPECT_EQ(h->labelAt(3), "open");
  EXPECT_EQ(h->labelAt(1), "");
  EXPECT_EQ(h->stateOf("shut"), 4);
  EXPECT_EQ(h->hit.kind, HitKind::Rect);
  // The last two of the eight hex digits are the alpha, so "#ff000080" gives 0x80.
  EXPECT_EQ(h->art[0].fill->a, 0x80);
  // The single "scale" key sets both axes, so asking for scaleY shows that it is not taken for x
  // alone.
  EXPECT_EQ(h->children[0].placement.scaleY, 2);
  EXPECT_EQ(h->children[0].states.from, 2);
}

TEST(Content, BrokenFilesAreOneClearErrorAndLeaveTheLibraryAsItWas) {
  // Each text breaks one rule. A class without "states" has one state, hence "state 3 of 1" for
  // the stray label. In the last row the first m1 has no range and so lives in states 1 to 3, the
  // second in 2 to 3, and the error names 2, the first state they share.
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
      // Numbers no sound content holds.
      {R"({"classes": {"A": {"hit": {"rect": [0, 0, 10, 9.2e18]}}}})",
       "'hit' is 9.2e+18, beyond the 100000 units"},
      {R"({"classes": {"A": {"art": [{"shape": "line", "points": [0, 0, -1e308, 4]}]}}})",
       "'points' is -1e+308"},
      {R"({"classes": {"A": {"art": [{"shape": "rect", "w": 1e999}]}}})",
       "broken.json:1: not valid JSON (number overflow parsing '1e999'"},
      {R"({"classes": {"A": {"children": [{"class": "B", "x": 100001}]}}})", "'x' is 100001"},
      {R"({"classes": {"A": {"children": [{"class": "B", "keys": [{"state": 1, "scale": -2e9}]}]}}})",
       "'scale' is -2e+09"},
      // Children are found by name: two of one name living in one state cannot both be found.
      {R"({"classes": {"A": {"states": 3, "children": [{"name": "m1", "class": "B"},
          {"name": "m1", "class": "C", "states": [2, 3]}]}}})",
       "class 'A': two children are named 'm1' in state 2"},
  };
  // The undefined classes B and C in the rows do no harm here, because loadLibraryText does not
  // look references up; each row fails for its own fault.
  for (const auto& c : cases) {
    Library lib;
    // One good class goes in first, so that the count at the end of the loop can show a failed
    // load neither adds to the library nor clears it.
    ASSERT_TRUE(loadLibraryText(R"({"classes": {"Keep": {}}})", "good.json", lib).ok);
    LoadResult r = loadLibraryText(c.text, "broken.json", lib);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    // No such file exists: the name handed to loadLibraryText is used for the messages, and each
    // error has to carry it.
    EXPECT_NE(r.error.find("broken.json"), std::string::npos) << r.error;
    EXPECT_EQ(lib.classes().size(), 1u) << c.text;
  }
}

// Gives each test a folder of its own, made before its body and removed after it, also when an
// ASSERT has ended the body early.
class ContentDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the tests of one run apart. The seed alone does not make the path
    // unique, as it can be the same from one run to the next.
    dir = std::filesystem::temp_directory_path() /
          ("mg-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left files under this same path, and a stray .json file would
    // be loaded along with the test's own.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and a load on the next line sees all of it. Opening also truncates: writing a name again
    // replaces the old text.
    std::ofstream(dir / name) << text;
  }
  std::filesystem::path dir;
};

TEST_F(ContentDir, ReferencesAcrossFilesResolve) {
  // Room refers to a class its own file does not hold, so the reference can only be judged once
  // both files are in.
  write("a.json", R"({"classes": {"Room": {"children": [{"name": "lamp", "class": "Lamp"}]}}})");
  write("b.json", R"({"classes": {"Lamp": {}}})");
  Library lib;
  LoadResult r = loadLibrary(dir.string(), lib);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(lib.classes().size(), 2u);
}

// A page's first frame needs one screen's classes only: those files are read and checked, the
// rest of the library is not looked at (a reference into it is not an error there).
TEST_F(ContentDir, APartOfTheLibraryIsReadAloneAndStillCheckedFileByFile) {
  write("a.json", R"({"classes": {"Room": {"children": [{"name": "lamp", "class": "Lamp"}]}}})");
  write("b.json", R"({"classes": {"Lamp": {}}})");
  write("c.json", R"({"classes": {"Bad": {"states": 0}}})");
  write("notes.txt", "not content");
  Library part;
  LoadResult r = loadLibraryPart(dir.string(), {"a.json"}, part);
  // This passes although Room's lamp has no class yet and c.json is broken: neither b.json nor
  // c.json was named.
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(part.find("Room"), nullptr);
  EXPECT_EQ(part.find("Lamp"), nullptr);

  struct Case {
    std::vector<std::string> names;
    const char* message;
  } cases[] = {
      {{"a.json", "c.json"}, "c.json: class 'Bad': 'states' must be a whole number"},
      {{"missing.json"}, "missing.json: not a content file"},
      {{"notes.txt"}, "notes.txt: not a content file"},
      {{"../a.json"}, "not a content file"},
  };
  for (const auto& c : cases) {
    Library lib;
    LoadResult bad = loadLibraryPart(dir.string(), c.names, lib);
    EXPECT_FALSE(bad.ok) << c.message;
    EXPECT_NE(bad.error.find(c.message), std::string::npos) << bad.error;
    // In the first row a.json is sound and named before the broken c.json, yet Room must not stay
    // behind: a part is taken in whole or not at all.
    EXPECT_TRUE(lib.classes().empty());
  }
}

// A page paints its first frame from one screen's files, then reads the others into the same
// library a few at a time: the classes it painted from stay where they were, and the whole is
// checked once every file is in, as loadLibrary checks it.
TEST_F(ContentDir, TheRestOfALibraryIsReadFileByFileIntoThePartAlreadyRead) {
  write("a.json", R"({"classes": {"Room": {"children": [{"name": "lamp", "class": "Lamp"}]}}})");
  write("b.json", R"({"classes": {"Lamp": {}}})");
  write("c.json", R"({"classes": {"Chair": {}}})");
  write("notes.txt", "not content");
  std::vector<std::string> names;
  ASSERT_TRUE(libraryFiles(dir.string(), names).ok);
  // The names come without the folder, in sorted order, and notes.txt is passed over without an
  // error.
  EXPECT_EQ(names, (std::vector<std::string>{"a.json", "b.json", "c.json"}));

  Library lib;
  ASSERT_TRUE(loadLibraryPart(dir.string(), {"b.json"}, lib).ok);
  // Kept across the loads below to show that adding classes does not move those already in the
  // library. Anything built from the first part may hold such pointers.
  const ClassDef* lamp = lib.find("Lamp");
  // a.json comes after the b.json it refers to, the reverse of the sorted order: files may be
  // added in whatever order they arrive.
  for (const char* name : {"a.json", "c.json"}) {
    LoadResult r = loadLibraryFile(dir.string(), name, lib);
    ASSERT_TRUE(r.ok) << r.error;
  }
  EXPECT_EQ(lib.find("Lamp"), lamp);
  EXPECT_TRUE(validateLibrary(lib).ok);
  EXPECT_EQ(lib.classes().size(), 3u);

  // A file read again, or one gone since it was listed, names itself.
  LoadResult again = loadLibraryFile(dir.string(), "b.json", lib);
  EXPECT_NE(again.error.find("b.json: class 'Lamp': class 'Lamp' is already defined in"),
            std::string::npos)
      << again.error;
  LoadResult gone = loadLibraryFile(dir.string(), "d.json", lib);
  EXPECT_NE(gone.error.find("d.json: cannot be read"), std::string::npos) << gone.error;

  // A folder named like a content file is refused when the files are listed.
  std::filesystem::create_directory(dir / "e.json");
  // Unlike notes.txt, which is skipped, an entry with a content file's name that cannot be read as
  // one makes the listing fail.
  LoadResult listed = libraryFiles(dir.string(), names);
  EXPECT_NE(listed.error.find("e.json: not a regular file"), std::string::npos) << listed.error;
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
  // Both files are rewritten for each row, so nothing of the row before is left in the folder.
  for (const auto& c : cases) {
    write("a.json", c.a);
    write("b.json", c.b);
    Library lib;
    LoadResult r = loadLibrary(dir.string(), lib);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    // Each file here is sound when read alone, and the fault shows only when they are put
    // together; even then none of their classes may stay.
    EXPECT_TRUE(lib.classes().empty());
  }
}

// One name over separate ranges of states is one child's part in each: the house does that.
TEST(Content, OneChildNameOverSeparateStatesIsFine) {
  Library lib;
  // "pic" lives in state 1 and then in 2 to 4. A bare number means that one state alone: if it ran
  // on to the last state, the two ranges would overlap and the load would be refused. The two
  // children without a name share every state, so the rule on names must not count them as a pair.
  LoadResult r = loadLibraryText(R"({"classes": {"B": {}, "A": {"states": 4, "children": [
      {"name": "pic", "class": "B", "states": 1}, {"name": "pic", "class": "B", "states": [2, 4]},
      {"class": "B"}, {"class": "B"}]}}})",
                                 "fine.json", lib);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(validateLibrary(lib).ok);
}

// Chains of classes, each holding the next: long ones are refused, without overflowing the check
// itself and before anything is built from them.
TEST(Content, ClassesNestAtMostSoDeep) {
  // Writes classes C0, C1 and so on, each with the next as its only child. The last one is empty,
  // or holds C0 again when a loop is wanted. chain(2, false) gives C0 with a child of class C1,
  // then an empty C1, so the length is also the depth, counting the outermost class.
  auto chain = [](int length, bool loop) {
    std::string text = R"({"classes": {)";
    for (int k = 0; k < length; ++k) {
      text += "\"C" + std::to_string(k) + "\": {";
      // The last class gets a child only in a loop, and its index then falls back to 0.
      if (k + 1 < length || loop)
        text +=
            R"("children": [{"class": "C)" + std::to_string(k + 1 < length ? k + 1 : 0) + "\"}]";
      // The comma goes between classes only, since a trailing one is not valid JSON.
      text += k + 1 < length ? "}," : "}";
    }
    return text + "}}";
  };
  // The limit is tried on both sides: 32 classes pass and 33 fail. The far longer chains also
  // report 33, as counting ends at the first class too many. The loop of 1000 is longer than the
  // limit too, but must be reported as a loop.
  struct Case {
    int length;
    bool loop;
    const char* message;  // empty: accepted
  } cases[] = {
      {kMostNesting, false, ""},
      {kMostNesting + 1, false,
       "chain.json: class 'C0' holds classes 33 deep; they nest at most 32"},
      {10000, false, "holds classes 33 deep"},
      {100000, false, "holds classes 33 deep"},
      {1000, true, "contains itself"},
  };
  for (const auto& c : cases) {
    Library lib;
    // Reading accepts chains of any length here, loops included; the refusal has to come from
    // validateLibrary below.
    ASSERT_TRUE(loadLibraryText(chain(c.length, c.loop), "chain.json", lib).ok);
    LoadResult v = validateLibrary(lib);
    EXPECT_EQ(v.ok, std::string(c.message).empty()) << c.length;
    // An empty message is found in any string, so for an accepted row it is the check on ok that
    // counts.
    EXPECT_NE(v.error.find(c.message), std::string::npos) << v.error;
  }
}

// Pictures live in art/ beside the library folder and are checked when the library loads.
TEST_F(ContentDir, SvgArtIsReadAtLoadAndBrokenPicturesNameTheirFile) {
  // The loader is given the library subfolder, while pictures are named from the folder above it.
  // That makes dir the content root in this test, and "art/lamp.svg" is looked up there.
  std::filesystem::create_directories(dir / "library");
  std::filesystem::create_directories(dir / "art");
  std::ofstream(dir / "art/lamp.svg")
      << R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-10 -20 40 60">
  <!-- a lamp -->
  <defs><linearGradient id="glass"><stop offset="0" stop-color="#fff"/></linearGradient></defs>
  <g id="lit"><rect x="0" y="0" width="5" height="5" fill="url(#glass)"/></g>
  <g id="dark"/>
</svg>)svg";
  std::ofstream(dir / "art/broken.svg") << R"(<svg viewBox="0 0 10 10"><g id="a"></svg>)";
  // Reading a fifo would wait for a writer for ever.
  ASSERT_EQ(::mkfifo((dir / "art/pipe.svg").c_str(), 0600), 0);
  // Wraps the given art in a two-state class Lamp, overwrites a.json with it and loads the folder.
  // The text goes between the brackets of the "art" list as it is, so it may hold several items
  // parted by commas.
  auto load = [&](const std::string& art, Library& lib) {
    std::ofstream(dir / "library/a.json")
        << R"({"classes": {"Lamp": {"states": 2, "art": [)" + art + "]}}}";
    return loadLibrary((dir / "library").string(), lib);
  };
  Library lib;
  LoadResult r = load(R"({"shape": "svg", "file": "art/lamp.svg", "group": "lit", "states": 1},
    {"shape": "svg", "file": "art/lamp.svg", "group": "dark", "x": 1, "y": 2, "w": 3, "h": 4},
    {"shape": "rect", "x": 0, "y": 0, "w": 8, "h": 8, "hitOnly": true})",
                      lib);
  ASSERT_TRUE(r.ok) << r.error;
  const ClassDef* lamp = lib.find("Lamp");
  // The hitOnly rect counts as art like the two pictures, and needs no fill.
  ASSERT_EQ(lamp->art.size(), 3u);
  // Without an area of its own a picture fills its file's viewBox.
  EXPECT_EQ(lamp->art[0].kind, ShapeKind::Svg);
  // The file's viewBox is "-10 -20 40 60", that is x, y, width and height: hence x -10 here and h
  // 60 below.
  EXPECT_EQ(lamp->art[0].x, -10);
  EXPECT_EQ(lamp->art[0].h, 60);
  EXPECT_EQ(lamp->art[1].w, 3);
  EXPECT_EQ(lamp->art[1].srcX, 1);  // the part drawn is where it is drawn unless told
  // Pictures are looked up by the name the content gives them, not by their path on disk.
  ASSERT_NE(lib.svg("art/lamp.svg"), nullptr);
  // "dark" has nothing in it and is still a group: a state may well show an empty picture.
  EXPECT_TRUE(lib.svg("art/lamp.svg")->hasGroup("dark"));

  struct Case {
    const char* art;
    const char* message;
  } cases[] = {
      {R"({"shape": "svg", "file": "art/none.svg"})", "cannot read picture"},
      {R"({"shape": "svg", "file": "art/broken.svg"})", "broken.svg is not a usable SVG"},
      {R"({"shape": "svg", "file": "art/lamp.svg", "group": "off"})", "has no group 'off'"},
      {R"({"shape": "svg"})", "an svg needs a 'file'"},
      {R"({"shape": "svg", "file": "art/lamp.svg", "fill": "#ffffff"})", "unknown key 'fill'"},
      {R"({"shape": "svg", "file": "art/lamp.svg", "w": 0})", "must be above 0"},
      {R"({"shape": "svg", "file": "/etc/passwd"})", "must be named from the content root"},
      {R"({"shape": "svg", "file": "art/../../lamp.svg"})", "reaches out of the content folder"},
      {R"({"shape": "svg", "file": "art/pipe.svg"})", "pipe.svg is not a regular file"},
      {R"({"shape": "svg", "file": "art"})", "art is not a regular file"},
      {R"({"shape": "svg", "file": "art/lamp.svg", "source": [1]})", "'source' must be [x, y]"},
  };
  for (const auto& c : cases) {
    Library broken;
    LoadResult b = load(c.art, broken);
    EXPECT_FALSE(b.ok) << c.art;
    EXPECT_NE(b.error.find(c.message), std::string::npos) << b.error;
    // The picture's own name is not enough to find the mistake, so the error also leads back to
    // the JSON file and the class that asked for it.
    EXPECT_NE(b.error.find("a.json: class 'Lamp'"), std::string::npos) << b.error;
    EXPECT_TRUE(broken.classes().empty());
  }
}

// A page shows its first screen before the rest of its pictures have arrived: such a library
// reads a picture only when it is first asked for, and a broken one is then one clear error
// naming the file, never a crash. What the load must still refuse, it refuses.
TEST_F(ContentDir, PicturesReadOnFirstUseAreCheckedThenAndNameTheirFile) {
  std::filesystem::create_directories(dir / "library");
  std::filesystem::create_directories(dir / "art");
  std::ofstream(dir / "art/broken.svg") << R"(<svg viewBox="0 0 10 10"><g id="a"></svg>)";
  // Works as the helper in the test above, but with pictures left unread until they are asked for.
  auto load = [&](const std::string& art, Library& lib) {
    std::ofstream(dir / "library/a.json")
        << R"({"classes": {"Lamp": {"states": 2, "art": [)" + art + "]}}}";
    return loadLibrary((dir / "library").string(), lib, Pictures::OnFirstUse);
  };
  // With its area given, an art does not need the file's viewBox, which is what lets the load
  // finish without opening the picture. The firstUse rows end in an open comma so that this text
  // and a closing brace complete them.
  const std::string area = R"("x": 0, "y": 0, "w": 10, "h": 10)";

  Library good;
  ASSERT_TRUE(load(R"({"shape": "svg", "file": "art/lamp.svg", "group": "lit", )" + area +
                       R"(}, {"shape": "svg", "file": "art/lamp.svg", "group": "dark", )" + area +
                       "}",
                   good)
                  .ok);
  // Not read at load: the picture arrives after it.
  std::ofstream(dir / "art/lamp.svg")
      << R"(<svg viewBox="0 0 10 10"><g id="lit"/><g id="dark"/></svg>)";
  // The first call for a picture is what reads it, and both arts' groups, "lit" and "dark", have
  // to be in the file by then.
  const SvgDocument* lamp = good.svg("art/lamp.svg");
  ASSERT_NE(lamp, nullptr);
  EXPECT_TRUE(lamp->hasGroup("dark"));
  EXPECT_EQ(good.svg("art/lamp.svg"), lamp);  // read once
  EXPECT_EQ(good.pictureError(), "");

  struct Case {
    const char* art;      // given its area
    const char* message;  // the error on first use
  } firstUse[] = {
      {R"({"shape": "svg", "file": "art/none.svg", )", "cannot read picture"},
      {R"({"shape": "svg", "file": "art/broken.svg", )", "broken.svg is not a usable SVG"},
      {R"({"shape": "svg", "file": "art/lamp.svg", "group": "off", )",
       "picture art/lamp.svg has no group 'off'"},
      {R"({"shape": "svg", "file": "art", )", "art is not a regular file"},
  };
  // The row with group "off" relies on the lamp.svg written above: the file has to be readable for
  // the missing group to be the error.
  for (const auto& c : firstUse) {
    Library lib;
    LoadResult r = load(std::string(c.art) + area + "}", lib);
    // The load must succeed even for a file that is missing or broken, as nothing has looked at it
    // yet.
    ASSERT_TRUE(r.ok) << c.art << ": " << r.error;
    const std::string& file = lib.find("Lamp")->art[0].file;
    EXPECT_EQ(lib.svg(file), nullptr) << c.art;
    // The load is long over by now, so the library must have remembered which file and class
    // wanted the picture to be able to name them here.
    EXPECT_NE(lib.pictureError().find("a.json: class 'Lamp': "), std::string::npos)
        << lib.pictureError();
    EXPECT_NE(lib.pictureError().find(c.message), std::string::npos) << lib.pictureError();
    EXPECT_EQ(lib.svg(file), nullptr);  // and stays broken
  }

  // These are refused in spite of OnFirstUse. A path can be judged by its text without opening
  // anything, so the first two rows fail even with an area given. In the last row the second art
  // has no area and forces lamp.svg to be read, which brings out the first art's missing group.
  struct Refused {
    const char* art;
    const char* message;
  } atLoad[] = {
      {R"({"shape": "svg", "file": "/etc/passwd", "x": 0, "y": 0, "w": 1, "h": 1})",
       "must be named from the content root"},
      {R"({"shape": "svg", "file": "art/../../lamp.svg", "x": 0, "y": 0, "w": 1, "h": 1})",
       "reaches out of the content folder"},
      // Without its area the art needs the file's viewBox now.
      {R"({"shape": "svg", "file": "art/broken.svg"})", "broken.svg is not a usable SVG"},
      // Read now for one art, the picture is checked for the art that waited too.
      {R"({"shape": "svg", "file": "art/lamp.svg", "group": "off", "x": 0, "y": 0, "w": 1, "h": 1},
          {"shape": "svg", "file": "art/lamp.svg", "group": "lit"})",
       "has no group 'off'"},
  };
  for (const auto& c : atLoad) {
    Library lib;
    LoadResult r = load(c.art, lib);
    EXPECT_FALSE(r.ok) << c.art;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

TEST(SvgDocument, ReadsTheRootAreaAndCutsOneGroupWithTheDefinitions) {
  std::string error;
  // The viewBox mixes commas and spaces between its numbers, and one id stands in single quotes:
  // both are valid and must be read like the plainer forms.
  auto doc = SvgDocument::parse(R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0,0 , 80 40">
  <defs><radialGradient id='g'/></defs>
  <g id="a"><circle cx="1" cy="1" r="1"/><g><path d="M0 0"/></g></g>
  <g id="b"><rect width="2" height="2"/></g>
  <rect id="loose" width="1" height="1"/>
</svg>
)",
                                error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->viewBox().w, 80);
  EXPECT_TRUE(doc->hasGroup("a"));
  EXPECT_FALSE(doc->hasGroup("loose"));  // only groups are pictures of their own
  std::string a = doc->cut("a", {10, 0, 20, 40});
  // The cut carries the area asked for, not the document's own viewBox of "0,0 , 80 40".
  EXPECT_NE(a.find("viewBox=\"10 0 20 40\""), std::string::npos) << a;
  // The gradient sits in defs, outside group "a", but has to come along, or a fill that refers to
  // it would find nothing.
  EXPECT_NE(a.find("radialGradient"), std::string::npos);
  EXPECT_NE(a.find("<circle"), std::string::npos);
  // Both group "b" and the loose shape hold a rect, so finding none shows that neither slipped
  // into the cut.
  EXPECT_EQ(a.find("<rect"), std::string::npos);
  std::string all = doc->cut("", doc->viewBox());
  EXPECT_NE(all.find("<rect id=\"loose\""), std::string::npos);

  // Among these are tags and a comment left open, an attribute without quotes, a viewBox of no
  // height, one left out, a second root and a root that is not svg.
  const char* broken[] = {
      R"(<svg viewBox="0 0 1 1"><g></svg>)",
      R"(<svg viewBox="0 0 1 1"><g id=a/></svg>)",
      R"(<svg viewBox="0 0 1 1"><g id="a"/>)",
      R"(<svg viewBox="0 0 1 0"></svg>)",
      R"(<svg></svg>)",
      R"(<svg viewBox="0 0 1 1"></svg><svg viewBox="0 0 1 1"></svg>)",
      R"(<html viewBox="0 0 1 1"></html>)",
      R"(<svg viewBox="0 0 1 1"><!-- never closed </svg>)",
      "",
  };
  for (const char* text : broken) {
    std::string why;
    EXPECT_FALSE(SvgDocument::parse(text, why)) << text;
    // A refusal must come with a reason, because the loader's message is all a content author gets
    // to see; the wording is left open here.
    EXPECT_FALSE(why.empty()) << text;
  }
}

// Anything but a plain file of that name is refused by name: a fifo would block the start for
// ever, a folder would read as nothing.
TEST_F(ContentDir, OnlyRegularFilesAreRead) {
  write("a.json", R"({"classes": {"Lamp": {}}})");
  for (const char* kind : {"folder", "fifo"}) {
    const std::filesystem::path odd = dir / "b.json";
    // The folder from the first round has to go before the second, since mkfifo fails when the
    // path already exists.
    std::filesystem::remove_all(odd);
    if (std::string(kind) == "folder")
      std::filesystem::create_directory(odd);
    else
      ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
    Library lib;
    LoadResult r = loadLibrary(dir.string(), lib);
    EXPECT_FALSE(r.ok) << kind;
    // The whole message is compared, not a part of it, so the full path must be there too. The
    // sound a.json beside it does not turn the odd entry into something to skip.
    EXPECT_EQ(r.error, odd.string() + ": not a regular file (a folder, a fifo, ...)") << kind;
  }
}

TEST_F(ContentDir, MissingFolderIsAnError) {
  Library lib;
  // dir itself exists, only "nope" does not. A mistyped path must not pass for a library that
  // happens to have no classes.
  LoadResult r = loadLibrary((dir / "nope").string(), lib);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("not a folder"), std::string::npos);
}

TEST(Content, TheGamesOwnContentLoads) {
  Library lib;
  // The macro is joined to "/library" as adjacent string literals, so the build has to define it
  // as a quoted string. Pictures are read at load by default, so a missing or broken one in the
  // game's art fails here as well.
  LoadResult r = loadLibrary(MORROWGATE_CONTENT_DIR "/library", lib);
  ASSERT_TRUE(r.ok) << r.error;
  // A load that found no classes could also report success, so one known class is looked up.
  EXPECT_NE(lib.find("Ads"), nullptr);
}

}  // namespace
}  // namespace mg
