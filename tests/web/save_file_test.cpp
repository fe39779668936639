// The browser's saved game: one file in a folder the page keeps in IndexedDB.
#include "platform/web/save_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/store/store_fixture.h"

namespace mg::web {
namespace {

namespace fs = std::filesystem;
using store::testing::everyKindOfValue;
using store::testing::LinesLog;
using store::testing::sameValue;
using store::testing::ScratchDir;

// Fixed so that the name of a file moved aside can be foretold: the tests look for
// `morrowgate.save.damaged-` followed by exactly this text.
constexpr const char* kStamp = "20261223T025119Z";

// The `SaveFile` options hold a pointer to `log` and a lambda that captures `this`, so a
// `SaveFile` from `open()` must not outlive the fixture. The tests keep each one in a local
// variable.
class SaveFileTest : public ScratchDir {
 public:
  // Each call builds a new `SaveFile` on the same folder, so a second `open()` sees only what an
  // earlier one put on disk. All of them share `log` and `saves`.
  std::unique_ptr<SaveFile> open() {
    return std::make_unique<SaveFile>(SaveFileOptions{dir.string(),
                                                      "morrowgate",
                                                      &log,
                                                      [] { return std::string(kStamp); },
                                                      [this](const std::string&) { ++saves; },
                                                      {},
                                                      {}});
  }
  fs::path file() const { return dir / "morrowgate.save"; }
  LinesLog log;
  int saves = 0;
};

TEST_F(SaveFileTest, EveryKindComesBackAsItWent) {
  const auto& cases = everyKindOfValue();
  {
    auto s = open();
    for (const auto& [key, value] : cases) s->set(key, value);
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(saves, 1);
  }
  // The writer is gone by the end of the block above, so these values can only come from the file.
  auto s = open();
  EXPECT_EQ(s->size(), cases.size());
  for (const auto& [key, value] : cases) {
    auto got = s->get(key);
    ASSERT_TRUE(got) << key;
    EXPECT_TRUE(sameValue(*got, value)) << key << ": " << format(*got);
  }
  EXPECT_FALSE(s->get("never set"));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(fs::exists(dir / "morrowgate.save.new"));
}

// Each save encodes only the values that changed: the file must still read as every value as it
// stands, through changes of kind, of bits alone (-0 after 0) and of a list's items.
TEST_F(SaveFileTest, EverySaveHoldsEveryValueAsItStandsNow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each row holds only what changes before that save; the second sets `lastFrame` alone, and
  // `score` and `array` must carry over. Several steps would slip past a plain `==` on numbers:
  // -0.0 equals 0.0, 5.0 equals 5, while NaN differs even from itself.
  const std::vector<std::vector<std::pair<std::string, Value>>> saves = {
      {{"lastFrame", Value(4)}, {"score", Value(0.0)}, {"array", Value(ValueList{Value(3)})}},
      {{"lastFrame", Value(5)}},
      {{"score", Value(-0.0)}, {"array", Value(ValueList{Value(3), Value(12)})}},
      {{"lastFrame", Value(5.0)}, {"score", Value(nan)}, {"min", Value("02")}},
      {{"score", Value(nan)}, {"array", Value(ValueList{Value(12), Value(3)})}},
      {{"min", Value()}, {"lastFrame", Value(true)}},
  };
  auto s = open();
  std::map<std::string, Value> now;
  for (std::size_t i = 0; i < saves.size(); ++i) {
    SCOPED_TRACE("save " + std::to_string(i + 1));
    for (const auto& [key, value] : saves[i]) {
      s->set(key, value);
      now[key] = value;
    }
    ASSERT_TRUE(s->flush());
    // A whole encoding of `now` is the yardstick: a stale piece kept from an earlier save would
    // show up as differing bytes.
    EXPECT_EQ(bytesOf(file()), encodeSave(now));
    auto back = open();
    for (const auto& [key, value] : now) EXPECT_TRUE(sameValue(*back->get(key), value)) << key;
  }
  // After a clearing nothing of the old values comes back with the next save.
  s->clear();
  s->set("lastFrame", Value(4));
  ASSERT_TRUE(s->flush());
  EXPECT_EQ(bytesOf(file()), encodeSave({{"lastFrame", Value(4)}}));
}

TEST_F(SaveFileTest, AFileThatIsNoSaveIsMovedAsideNotOverwritten) {
  const std::string good = encodeSave({{"lastFrame", Value(5)}});
  // The entries show the format: `l` and a count, `s` and a length, `i` and a number closed by
  // `;`. Dropping two bytes from `good` therefore cuts off `5;` and leaves an integer without its
  // digits.
  const std::pair<const char*, std::string> cases[] = {
      {"someone else's file", "hello"},
      {"the header alone, cut short", "morrowgate save 1"},
      {"a later format", "morrowgate save 2\nl0:"},
      {"a save cut short", good.substr(0, good.size() - 2)},
      {"something after the list", good + "n"},
      {"an entry that is no pair", "morrowgate save 1\nl1:l1:s1:a"},
      {"a key that is no text", "morrowgate save 1\nl1:l2:i1;b1"},
      {"a key written twice", "morrowgate save 1\nl2:l2:s1:ai1;l2:s1:ai2;"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // Every case uses the same stamp and so the same aside name; without a fresh folder the
    // previous case's files would still be there.
    fs::remove_all(dir);
    log.lines.clear();
    write(file(), bytes);
    auto s = open();
    EXPECT_EQ(s->size(), 0u);
    const fs::path aside = dir / (std::string("morrowgate.save.damaged-") + kStamp);
    EXPECT_EQ(s->movedAside(), aside.string());
    EXPECT_EQ(bytesOf(aside), bytes);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("moved it aside"), std::string::npos) << log.lines[0];
    // The next save starts afresh beside the damaged file.
    s->set("lastFrame", Value(2));
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(open()->get("lastFrame"), Value(2));
    EXPECT_EQ(bytesOf(aside), bytes);
  }
}

TEST_F(SaveFileTest, AFailedSaveKeepsThePreviousOne) {
  auto s = open();
  s->set("lastFrame", Value(3));
  ASSERT_TRUE(s->flush());
  // Where the new file would be written stands a folder: the write fails.
  fs::create_directories(dir / "morrowgate.save.new");
  s->set("lastFrame", Value(4));
  EXPECT_FALSE(s->flush());
  // Still 1, from the first flush: a failed save must not call the saved callback.
  EXPECT_EQ(saves, 1);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("the previous save is kept"), std::string::npos) << log.lines[0];
  fs::remove_all(dir / "morrowgate.save.new");
  // `s` was last given 4, but a new `SaveFile` reads the 3 that the failed flush left on disk.
  EXPECT_EQ(open()->get("lastFrame"), Value(3));
}

TEST_F(SaveFileTest, ClearingRemovesTheSave) {
  auto s = open();
  s->set("lastFrame", Value(3));
  ASSERT_TRUE(s->flush());
  // No flush follows: clearing has to remove the file and call the callback by itself, which makes
  // two calls with the flush above.
  s->clear();
  EXPECT_EQ(s->size(), 0u);
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(saves, 2);  // the browser copies the removal too
  EXPECT_EQ(open()->size(), 0u);
}

TEST_F(SaveFileTest, WithoutAUsableFolderTheGameKeepsItsSavesInMemory) {
  // A regular file stands where the second case wants its folder, so the folder can't be made.
  write(root / "a file", "x");
  for (const std::string& where : {std::string(), (root / "a file").string()}) {
    SCOPED_TRACE(where);
    log.lines.clear();
    SaveFile s(SaveFileOptions{
        where, "morrowgate", &log, {}, [this](const std::string&) { ++saves; }, {}, {}});
    s.set("lastFrame", Value(1));
    EXPECT_EQ(s.get("lastFrame"), Value(1));
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(s.onDisk());
    // One line covers opening, setting and the failed flush together, so the trouble is not
    // reported again at each step.
    EXPECT_EQ(log.lines.size(), 1u);
  }
  EXPECT_EQ(saves, 0);
}

}  // namespace
}  // namespace mg::web
