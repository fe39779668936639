// The browser's two copies of the saved game: the folder kept in IndexedDB and the quick copy a
// closing page writes at once. The newer whole copy comes back; a copy cut short never wins.
#include "platform/web/save_copies.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/web/save_file.h"
#include "tests/store/store_fixture.h"

namespace mg::web {
namespace {

namespace fs = std::filesystem;
using store::testing::LinesLog;
using store::testing::ScratchDir;

constexpr const char* kStamp = "20261223T025119Z";
constexpr const char* kKey = "morrowgate.save";

class SaveCopiesTest : public ScratchDir {
 public:
  SaveCopies copies() {
    fs::create_directories(dir);
    QuickStore q{[this](const std::string& k) -> std::optional<std::string> {
                   auto it = quick.find(k);
                   if (it == quick.end()) return std::nullopt;
                   return it->second;
                 },
                 [this](const std::string& k, const std::string& v) {
                   if (full) return false;
                   quick[k] = v;
                   return true;
                 },
                 [this](const std::string& k) { quick.erase(k); }};
    return SaveCopies(file().string(), q, &log, [] { return std::string(kStamp); });
  }
  // As the page wires them: the quick copy first, the file (or, while `watching`, the file
  // left waiting) and the stamp after it.
  std::unique_ptr<SaveFile> open(SaveCopies& c) {
    return std::make_unique<SaveFile>(SaveFileOptions{
        dir.string(), "morrowgate", &log, [] { return std::string(kStamp); },
        [&c](const std::string& text) { c.stamp(text); },
        [&c](const std::string& text) { return c.quick(text); }, [this] { return watching; }});
  }
  // The page closed and opened again: what the next start finds.
  std::unique_ptr<SaveFile> reopen() {
    SaveCopies c = copies();
    c.restore();
    return open(c);
  }
  std::uint64_t stamped() {
    std::string stamp = bytesOf(stampFile());
    auto g = stampedGeneration(stamp.substr(0, stamp.size() - 1), bytesOf(file()));
    return g ? *g : 0;
  }
  fs::path file() const { return dir / "morrowgate.save"; }
  fs::path stampFile() const { return dir / "morrowgate.save.stamp"; }
  std::map<std::string, std::string> quick;
  bool full = false, watching = false;
  LinesLog log;
};

TEST(SaveCopyText, ChecksOutOnlyWhole) {
  const SaveCopy copy{7, encodeSave({{"lastFrame", Value(5)}})};
  const std::string whole = encodeCopy(copy);
  auto back = decodeCopy(whole);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->generation, 7u);
  EXPECT_EQ(back->text, copy.text);
  ASSERT_TRUE(decodeCopy(encodeCopy(SaveCopy{1, ""})));

  std::string flipped = whole;
  flipped.back() ^= 1;
  const std::pair<const char*, std::string> broken[] = {
      {"cut short", whole.substr(0, whole.size() - 1)},
      {"one byte changed", flipped},
      {"something after", whole + "x"},
      {"the stamp line alone", copyStamp(copy)},
      {"no stamp", copy.text},
      {"a stamp in capitals, of another format", "MORROWGATE COPY 7" + whole.substr(17)},
      {"a generation that is no number", "morrowgate copy x" + whole.substr(17)},
      {"empty", ""},
  };
  for (const auto& [what, text] : broken) EXPECT_FALSE(decodeCopy(text)) << what;
}

TEST_F(SaveCopiesTest, AtStartTheNewerWholeCopyIsInTheFolder) {
  const std::string older = encodeSave({{"lastFrame", Value(4)}});
  const std::string newer = encodeSave({{"lastFrame", Value(5)}, {"key_taken", Value(true)}});
  struct Case {
    const char* what;
    std::optional<std::string> file, stamp, quick;
    std::optional<std::string> expectFile;
    std::uint64_t expectGeneration;
  };
  const Case cases[] = {
      {"nothing saved yet", {}, {}, {}, {}, 0},
      {"a folder from before the quick copy", older, {}, {}, older, 0},
      {"the quick copy is newer: the tab closed before the folder was copied", older,
       copyStamp({3, older}), encodeCopy({4, newer}), newer, 4},
      {"only the quick copy survived", {}, {}, encodeCopy({2, newer}), newer, 2},
      {"the folder is as new as the quick copy", newer, copyStamp({4, newer}),
       encodeCopy({4, newer}), newer, 4},
      {"the folder is newer (the quick copy could not be written)", newer, copyStamp({5, newer}),
       encodeCopy({4, older}), newer, 5},
      {"the newer quick copy is a cleared game",
       older,
       copyStamp({3, older}),
       encodeCopy({4, ""}),
       {},
       4},
      {"the folder's file does not fit its stamp: an older whole quick copy wins", newer,
       copyStamp({9, older}), encodeCopy({2, older}), older, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    quick.clear();
    log.lines.clear();
    if (c.file) write(file(), *c.file);
    if (c.stamp) write(stampFile(), *c.stamp + "\n");
    if (c.quick) quick[kKey] = *c.quick;
    SaveCopies s = copies();
    s.restore();
    EXPECT_EQ(s.generation(), c.expectGeneration);
    if (c.expectFile) {
      EXPECT_EQ(bytesOf(file()), *c.expectFile);
      // What the folder now holds checks out against its stamp, so the quick copy is not
      // needed again.
      std::string stamp = bytesOf(stampFile());
      if (c.stamp || c.quick) {
        EXPECT_TRUE(stampedGeneration(stamp.substr(0, stamp.size() - 1), *c.expectFile));
      }
    } else {
      EXPECT_FALSE(fs::exists(file()));
    }
    EXPECT_EQ(quick.count(kKey), c.quick ? 1u : 0u);
  }
}

TEST_F(SaveCopiesTest, AQuickCopyCutShortIsSetAsideAndTheFolderKept) {
  const std::string saved = encodeSave({{"lastFrame", Value(4)}});
  const std::string whole = encodeCopy({8, encodeSave({{"lastFrame", Value(5)}})});
  write(file(), saved);
  write(stampFile(), copyStamp({3, saved}) + "\n");
  quick[kKey] = whole.substr(0, whole.size() - 3);
  SaveCopies s = copies();
  s.restore();
  EXPECT_EQ(bytesOf(file()), saved);
  EXPECT_EQ(quick.count(kKey), 0u);
  EXPECT_EQ(quick[std::string(kKey) + ".damaged-" + kStamp], whole.substr(0, whole.size() - 3));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("set it aside"), std::string::npos) << log.lines[0];
  // The next save outnumbers everything seen, so it wins the next start.
  s.quick(saved);
  EXPECT_EQ(decodeCopy(quick[kKey])->generation, 4u);
}

TEST_F(SaveCopiesTest, EverySaveReachesTheQuickCopyAndOutlivesALostFolderCopy) {
  {
    SaveCopies c = copies();
    c.restore();
    auto s = open(c);
    s->set("lastFrame", Value(4));
    ASSERT_TRUE(s->flush());
  }
  // The folder as IndexedDB last had it; then a take and the page closed before it was copied.
  const std::string folderFile = bytesOf(file()), folderStamp = bytesOf(stampFile());
  {
    SaveCopies c = copies();
    c.restore();
    auto s = open(c);
    s->set("key_taken", Value(true));
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(c.generation(), 2u);
  }
  write(file(), folderFile);
  write(stampFile(), folderStamp);

  SaveCopies c = copies();
  c.restore();
  auto s = open(c);
  EXPECT_EQ(s->get("key_taken"), Value(true));
  EXPECT_EQ(s->get("lastFrame"), Value(4));
  // A new game clears the save: that too outlives the folder's older copy.
  s->clear();
  write(file(), folderFile);
  write(stampFile(), folderStamp);
  SaveCopies again = copies();
  again.restore();
  EXPECT_EQ(open(again)->size(), 0u);
}

// While the player watches, a save is in the quick copy at once and the file waits for a later
// frame: a page closed meanwhile still brings the save back, a later save replaces the one
// waiting, and the folder, once written, is stamped with the generation of what it holds.
TEST_F(SaveCopiesTest, ASaveLeftWaitingIsKeptByTheQuickCopyUntilTheFileHasIt) {
  watching = true;
  SaveCopies c = copies();
  c.restore();
  auto s = open(c);
  s->set("lastFrame", Value(4));
  ASSERT_TRUE(s->flush());
  EXPECT_TRUE(s->waiting());
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(decodeCopy(quick[kKey])->text, encodeSave({{"lastFrame", Value(4)}}));
  EXPECT_EQ(reopen()->get("lastFrame"), Value(4)) << "closed before the file was written";

  s->set("lastFrame", Value(5));
  ASSERT_TRUE(s->flush());
  ASSERT_TRUE(s->writeWaiting());
  EXPECT_EQ(bytesOf(file()), encodeSave({{"lastFrame", Value(5)}}));
  EXPECT_EQ(reopen()->get("lastFrame"), Value(5)) << "closed before the file was stamped";
  ASSERT_TRUE(s->writeWaiting());
  EXPECT_FALSE(s->writeWaiting()) << "one file for the two saves";
  EXPECT_EQ(stamped(), c.generation());
  EXPECT_EQ(decodeCopy(quick[kKey])->generation, c.generation());

  // A clearing waits the same way: the quick copy says at once that there is no save.
  s->clear();
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_EQ(reopen()->size(), 0u);
  while (s->writeWaiting()) {
  }
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(stamped(), c.generation());
  EXPECT_EQ(reopen()->size(), 0u);

  // Not watching (the page is hidden or closing), the file is written with the save.
  watching = false;
  s->set("lastFrame", Value(6));
  ASSERT_TRUE(s->flush());
  EXPECT_FALSE(s->waiting());
  EXPECT_EQ(bytesOf(file()), encodeSave({{"lastFrame", Value(6)}}));
  EXPECT_EQ(stamped(), c.generation());
}

// A quick copy that cannot be written keeps nothing: the file is then written with the save,
// watched or not.
TEST_F(SaveCopiesTest, AFullQuickStoreIsSaidOnceAndTheFolderStillStamped) {
  full = true;
  watching = true;
  SaveCopies c = copies();
  c.restore();
  auto s = open(c);
  for (int i = 0; i < 3; ++i) {
    s->set("lastFrame", Value(i));
    ASSERT_TRUE(s->flush());
    EXPECT_FALSE(s->waiting());
  }
  EXPECT_EQ(log.lines.size(), 1u);
  std::string stamp = bytesOf(stampFile());
  EXPECT_EQ(stampedGeneration(stamp.substr(0, stamp.size() - 1), bytesOf(file())), 3u);
}

}  // namespace
}  // namespace mg::web
