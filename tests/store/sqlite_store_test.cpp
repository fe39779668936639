/*
 * Tests the SQLite store against real files. Values are set in memory and reach the file on a
 * flush, so most tests fill a store, close it and open another on the same directory to see what
 * lasted. Others spoil the file, kill a saving process or give a bad name, and expect either the
 * last whole save or an empty store with one log line. The list encoding and the default directory
 * are tested without a store.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>

#include "platform/store/sqlite_store.h"
#include "platform/store/value_codec.h"
#include "tests/store/store_fixture.h"

namespace mg::store {
namespace {

namespace fs = std::filesystem;
using testing::everyKindOfValue;
using testing::LinesLog;
using testing::sameValue;
using testing::ScratchDir;

// A fixed time stamp, so that the name of a moved file is known beforehand.
constexpr const char* kStamp = "20261223T025119Z";

class SqliteStoreTest : public ScratchDir {
 public:
  std::unique_ptr<SqliteStore> open() {
    return std::make_unique<SqliteStore>(
        StoreOptions{dir.string(), "morrowgate", &log, [] { return std::string(kStamp); }});
  }
  fs::path file() const { return dir / "morrowgate.db"; }
  // Runs SQL on the store's file through a connection of its own.
  void sql(const std::string& text) {
    fs::create_directories(dir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err), SQLITE_OK)
        << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
  LinesLog log;
};

TEST_F(SqliteStoreTest, EveryKindComesBackAsItWent) {
  const auto& cases = everyKindOfValue();
  {
    auto s = open();
    for (const auto& [key, value] : cases) s->set(key, value);
    ASSERT_TRUE(s->flush());
  }
  auto s = open();
  EXPECT_EQ(s->size(), cases.size());
  for (const auto& [key, value] : cases) {
    auto got = s->get(key);
    ASSERT_TRUE(got) << key;
    EXPECT_TRUE(sameValue(*got, value)) << key << ": " << format(*got);
  }
  EXPECT_TRUE(log.lines.empty());
}

TEST(ListEncoding, ReadsOnlyWellFormedLists) {
  EXPECT_EQ(encodeList(ValueList{12, 3, 40}), "l3:i12;i3;i40;");
  EXPECT_EQ(decodeList("l0:"), ValueList{});
  // The number after l counts elements, the one after s characters. Here s3 takes the three
  // characters ab; so that semicolon belongs to the text, and b1 is the second element.
  EXPECT_EQ(decodeList("l2:s3:ab;b1"), (ValueList{Value("ab;"), Value(true)}));
  // Each of the hundred lists has the one element it announces, so it is the depth that gets the
  // text refused.
  std::string deep;
  for (int k = 0; k < 100; ++k) deep += "l1:";
  deep += "n";
  // Among them are a count or length with too little behind it, elements left over after the last,
  // a number without its closing semicolon, and numbers too large for 64 bits.
  const char* bad[] = {
      "",
      "l",
      "l1:",
      "l2:i1;",
      "l1:i1",
      "l1:i;",
      "l1:x",
      "l1:s5:ab",
      "l1:b2",
      "l1:i1;i2;",
      "i1;",
      "l-1:",
      "l1:r;",
      "l1:rfoo;",
      "l99999999999999999999:",
      "l1:i99999999999999999999;",
  };
  for (const char* text : bad) EXPECT_FALSE(decodeList(text)) << text;
  EXPECT_FALSE(decodeList(deep)) << "nesting without end";
}

TEST_F(SqliteStoreTest, OnlyFlushedDataOutlivesTheStore) {
  {
    auto s = open();
    s->set("lastFrame", Value(5));
    s->set("score", Value(420));
    ASSERT_TRUE(s->flush());
    // Leaving the block does not save: these two are in memory and go with the store.
    s->set("score", Value(999));
    s->set("unsaved", Value(true));
  }
  {
    auto s = open();
    EXPECT_EQ(s->keys(), (std::vector<std::string>{"lastFrame", "score"}));
    EXPECT_EQ(s->get("score"), Value(420));
    // After a clear the table mirrors memory, so keys dropped since the last save go too.
    s->clear();
    s->set("lastFrame", Value(6));
    ASSERT_TRUE(s->flush());
  }
  auto s = open();
  EXPECT_EQ(s->keys(), (std::vector<std::string>{"lastFrame"}));
  EXPECT_EQ(s->get("lastFrame"), Value(6));
}

TEST_F(SqliteStoreTest, ClearEmptiesTheFileAtOnce) {
  {
    auto s = open();
    s->set("key_taken", Value(true));
    ASSERT_TRUE(s->flush());
    // Unlike set, clear does not wait for a flush to reach the file.
    s->clear();
    EXPECT_EQ(s->size(), 0u);
    // Killed here: no flush after the clear.
  }
  EXPECT_EQ(open()->size(), 0u);
}

// 242 keys all holding one generation number, as a save of the whole game would.
void writeGeneration(KeyValueStore& s, int generation) {
  for (int k = 0; k < 242; ++k) s.set("k" + std::to_string(1000 + k), Value(generation));
}
// Gives the generation when all 242 keys are there with one value, or -1 for a short, empty or
// mixed store. The generations written start at 1, so -1 cannot be mistaken for one.
int wholeGeneration(const KeyValueStore& s) {
  if (s.size() != 242) return -1;
  auto first = s.get("k1000");
  for (const auto& key : s.keys())
    if (s.get(key) != first) return -1;
  return static_cast<int>(first->asInt());
}

TEST_F(SqliteStoreTest, AFailedSaveKeepsThePreviousOne) {
  auto s = open();
  writeGeneration(*s, 1);
  ASSERT_TRUE(s->flush());
  // The disk gives out in the middle of the next save.
  sql("CREATE TRIGGER full BEFORE INSERT ON entries WHEN NEW.key = 'k1150' "
      "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  // In key order k1150 is the 151st of 242, so the second save stops partway. The rows it had
  // already replaced have to go back to generation 1 as well.
  writeGeneration(*s, 2);
  EXPECT_FALSE(s->flush());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("failed (disk full); the previous save is kept"), std::string::npos)
      << log.lines[0];
  s.reset();
  EXPECT_EQ(wholeGeneration(*open()), 1);
}

TEST_F(SqliteStoreTest, AKillMidSaveLeavesAWholeSave) {
  // A child saves in a loop and is killed at some moment of a save; whatever the moment,
  // the file must hold one whole generation.
  for (int round = 0; round < 6; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // No store is open in the parent here, as the one from the round before went with its loop
    // body; an SQLite connection must not be carried over a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      LinesLog quiet;
      SqliteStore s(StoreOptions{dir.string(), "morrowgate", &quiet, nullptr});
      // Runs until killed. The child leaves through _exit alone, which skips destructors and the
      // test framework's own ending in the copied process; 3 and 4 tell a failed flush from a
      // failed pipe write.
      for (int generation = 1;; ++generation) {
        writeGeneration(s, generation);
        if (!s.flush()) _exit(3);
        // The byte goes out after the first whole save, so the parent does not kill a child that
        // has nothing on disk yet.
        if (generation == 1 && ::write(ready[1], "x", 1) != 1) _exit(4);
      }
    }
    // With the parent's copy of the writing end closed, read returns 0 if the child dies early and
    // does not hang.
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    // From 700 to 15700 microseconds over the six rounds, so the kill falls at different points of
    // the loop.
    usleep(static_cast<useconds_t>(3000 * round + 700));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own: " << status;
    auto s = open();
    EXPECT_GE(wholeGeneration(*s), 1) << "round " << round;
    EXPECT_TRUE(log.lines.empty());
  }
}

// A file that is not a readable store of ours, made in one of the ways it happens.
struct Damage {
  const char* name;
  std::function<void(SqliteStoreTest&)> make;
};

TEST_F(SqliteStoreTest, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
  // A store of 400 entries, closed on return so that its bytes are in the file before a case
  // spoils them. It has no log, since the fixture's must end up with the single line of the store
  // under test.
  auto good = [](SqliteStoreTest& t) {
    SqliteStore s(StoreOptions{t.dir.string(), "morrowgate", nullptr, nullptr});
    for (int k = 0; k < 400; ++k)
      s.set("key" + std::to_string(k), Value("value " + std::to_string(k)));
    ASSERT_TRUE(s.flush());
  };
  auto garble = [](const fs::path& p, std::size_t from, std::size_t to) {
    std::string bytes = bytesOf(p);
    ASSERT_LT(to, bytes.size());
    for (std::size_t k = from; k < to; ++k) bytes[k] = static_cast<char>(0x5a ^ (k * 31));
    write(p, bytes);
  };
  const Damage cases[] = {
      {"a text file",
       [](SqliteStoreTest& t) { write(t.file(), std::string(40, '-') + " my notes\nbuy milk\n"); }},
      {"a database header over garbage",
       [](SqliteStoreTest& t) {
         write(t.file(), std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f'));
       }},
      {"corrupt pages",
       [&](SqliteStoreTest& t) {
         good(t);
         // Bytes 4196 to 12287: the second page from its offset 100 on and the whole third. The
         // first page, with the file header, stays as it was.
         garble(t.file(), 4096 + 100, 4096 * 3);
       }},
      {"a page of zeros (a check that finds more than one fault)",
       [&](SqliteStoreTest& t) {
         good(t);
         std::string bytes = bytesOf(t.file());
         // Blanks the third page, bytes 8192 to 12287.
         std::fill(bytes.begin() + 4096 * 2, bytes.begin() + 4096 * 3, '\0');
         write(t.file(), bytes);
       }},
      {"cut short",
       [&](SqliteStoreTest& t) {
         good(t);
         fs::resize_file(t.file(), 4096 + 1000);
       }},
      {"someone else's database",
       [](SqliteStoreTest& t) { t.sql("CREATE TABLE scores (who TEXT, points INTEGER);"); }},
      {"a newer format of ours",
       [](SqliteStoreTest& t) {
         t.sql(
             "CREATE TABLE entries (key TEXT PRIMARY KEY, kind TEXT, value);"
             "PRAGMA user_version = 7;");
       }},
      {"our version without our table",
       [](SqliteStoreTest& t) { t.sql("CREATE TABLE saves (blob); PRAGMA user_version = 1;"); }},
      {"our table with other columns",
       [](SqliteStoreTest& t) {
         t.sql("CREATE TABLE entries (name TEXT, data BLOB); PRAGMA user_version = 1;");
       }},
      {"a header field past the formats we read (\"unsupported file format\")",
       [&](SqliteStoreTest& t) {
         good(t);
         std::string bytes = bytesOf(t.file());
         bytes[44 + 3] = 9;  // the schema format number, big-endian at offset 44: 1 to 4 exist
         write(t.file(), bytes);
       }},
      {"an index with a collation the game lacks",
       [&](SqliteStoreTest& t) {
         good(t);
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(t.file().c_str(), &db), SQLITE_OK);
         // The collation is registered on this connection alone, so the index can be built here,
         // but the store's own connection has no comparison for it.
         auto backwards = [](void*, int, const void*, int, const void*) { return 0; };
         sqlite3_create_collation(db, "backwards", SQLITE_UTF8, nullptr, backwards);
         EXPECT_EQ(sqlite3_exec(db, "CREATE INDEX odd ON entries (value COLLATE backwards);",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
       }},
  };
  // Rows our own writer never makes.
  const std::pair<const char*, const char*> rows[] = {
      {"a kind we do not know", "'colour', 'red'"},
      {"a list that does not parse", "'list', 'l2:i1;'"},
      {"a bool that is neither", "'bool', 5"},
      {"an int kept as text", "'int', '12'"},
      {"a text kept as a number", "'text', 12"},
  };
  std::vector<Damage> all(std::begin(cases), std::end(cases));
  // Each row goes into a good store through SQL, so one unreadable entry among 400 good ones is
  // enough to set the file aside.
  for (const auto& [name, row] : rows)
    all.push_back({name, [&good, row = std::string(row)](SqliteStoreTest& t) {
                     good(t);
                     t.sql("INSERT INTO entries (key, kind, value) VALUES ('odd', " + row + ");");
                   }});

  for (const auto& c : all) {
    SCOPED_TRACE(c.name);
    // Also takes away the file moved aside by the previous case; with the same stamp, this one
    // would otherwise get a -1 behind its name.
    fs::remove_all(dir);
    log.lines.clear();
    c.make(*this);
    ASSERT_TRUE(fs::exists(file()));
    // Taken before the store opens the file, to prove below that opening did not change it.
    std::string before = bytesOf(file());

    auto s = open();
    EXPECT_EQ(s->size(), 0u);
    EXPECT_TRUE(s->onDisk());
    fs::path aside = dir / (std::string("morrowgate.db.damaged-") + kStamp);
    EXPECT_EQ(s->movedAside(), aside.string());
    EXPECT_TRUE(bytesOf(aside) == before) << "the damaged file is kept as it was";
    ASSERT_EQ(log.lines.size(), 1u);
    // The reason can come from a check that reports several faults on lines of their own; the log
    // must still get one line.
    EXPECT_EQ(log.lines[0].find('\n'), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("cannot be read"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("moved it aside to " + aside.string() +
                                " and started with an empty store"),
              std::string::npos)
        << log.lines[0];

    // The new store is a working one.
    s->set("lastFrame", Value(4));
    EXPECT_TRUE(s->flush());
    s.reset();
    auto again = open();
    EXPECT_EQ(again->get("lastFrame"), Value(4));
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST_F(SqliteStoreTest, EachDamagedCopyKeepsItsOwnName) {
  write(file(), "first broken file");
  // This store lasts for one statement: it moves the first file aside and leaves a new one, which
  // the next write replaces.
  open();
  write(file(), "second broken file");
  auto s = open();
  fs::path first = dir / (std::string("morrowgate.db.damaged-") + kStamp);
  EXPECT_EQ(bytesOf(first), "first broken file");
  // Both moves carry the same stamp, so the second copy gets a -1 and the first is not
  // overwritten.
  EXPECT_EQ(s->movedAside(), first.string() + "-1");
  EXPECT_EQ(bytesOf(s->movedAside()), "second broken file");
}

TEST_F(SqliteStoreTest, TheDefaultStampIsUtcTimeFitForAFileName) {
  write(file(), "broken");
  SqliteStore s(StoreOptions{dir.string(), "morrowgate", &log, nullptr});
  std::string name = fs::path(s.movedAside()).filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(morrowgate\.db\.damaged-\d{8}T\d{6}Z)")))
      << name;
}

TEST_F(SqliteStoreTest, ADamagedFileGoesAsideWithItsLogUntouched) {
  {
    SqliteStore s(StoreOptions{dir.string(), "morrowgate", nullptr, nullptr});
    writeGeneration(s, 1);
    ASSERT_TRUE(s.flush());
  }
  // Pages of the table go bad, and a later write of the header waits in the log.
  std::string bytes = bytesOf(file());
  ASSERT_GE(bytes.size(), 3 * 4096u);
  for (std::size_t k = 4096 + 200; k < 3 * 4096; ++k) bytes[k] = static_cast<char>(k * 13);
  write(file(), bytes);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  // SQLite normally copies the log into the file and deletes it when the last connection closes;
  // this keeps both as they are.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  fs::path wal = dir / "morrowgate.db-wal";
  ASSERT_TRUE(fs::exists(wal));
  std::string walBytes = bytesOf(wal);

  auto s = open();
  EXPECT_EQ(s->size(), 0u);
  ASSERT_FALSE(s->movedAside().empty());
  // A store that let SQLite work the log into the file before moving it would fail here.
  EXPECT_TRUE(bytesOf(s->movedAside()) == bytes) << "the damaged file was written to";
  EXPECT_TRUE(bytesOf(s->movedAside() + "-wal") == walBytes) << "its log was not kept";
  s->set("fresh", Value(true));
  ASSERT_TRUE(s->flush());
  s.reset();
  // A log left behind under the old name would belong to the wrong file; fresh alone shows that
  // the new store starts without it.
  EXPECT_EQ(open()->keys(), std::vector<std::string>{"fresh"});
}

TEST_F(SqliteStoreTest, NeverWritesOutsideItsDirectory) {
  // Names that would lead out of the directory are refused; the game plays on in memory.
  for (const char* name : {"../morrowgate", "saves/morrowgate", "..", ".", ""}) {
    SCOPED_TRACE(name);
    log.lines.clear();
    SqliteStore s(StoreOptions{dir.string(), name, &log, nullptr});
    EXPECT_FALSE(s.onDisk());
    s.set("a", Value(1));
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.get("a"), Value(1));
    // One line from the refusal; the failed flush adds none.
    EXPECT_EQ(log.lines.size(), 1u);
  }
  // root has no entry at all, so not even dir was made for a refused name.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 0)
      << "nothing was created";

  // A database file that is a link elsewhere is not followed, nor moved, nor written.
  fs::path elsewhere = root / "elsewhere.txt";
  write(elsewhere, "not yours");
  fs::create_directories(dir);
  fs::create_symlink(elsewhere, file());
  log.lines.clear();
  auto s = open();
  EXPECT_FALSE(s->onDisk());
  EXPECT_FALSE(s->flush());
  EXPECT_EQ(bytesOf(elsewhere), "not yours");
  // Still the link itself: neither replaced by a new file nor moved aside as damaged.
  EXPECT_TRUE(fs::is_symlink(file()));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("cannot open"), std::string::npos) << log.lines[0];
}

TEST_F(SqliteStoreTest, CreatesItsDirectoryAndFile) {
  dir = root / "a" / "b" / "morrowgate";
  auto s = open();
  EXPECT_TRUE(s->onDisk());
  EXPECT_EQ(s->path(), file().string());
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_TRUE(log.lines.empty());
}

TEST(DefaultStoreDir, FollowsTheDataHomeRules) {
  // An XDG_DATA_HOME that is unset, empty or relative is passed over for .local/share under HOME;
  // the absolute one is used.
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* want;
  } cases[] = {
      {"/x/data", "/home/p", "/x/data/morrowgate"},
      {nullptr, "/home/p", "/home/p/.local/share/morrowgate"},
      {"", "/home/p", "/home/p/.local/share/morrowgate"},
      {"relative/data", "/home/p", "/home/p/.local/share/morrowgate"},
  };
  // Copied before the loop, as setenv may invalidate what getenv returned. The flag keeps an unset
  // variable apart from an empty one, so that it can be put back the same way.
  std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  bool hadXdg = getenv("XDG_DATA_HOME") != nullptr;
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  for (const auto& c : cases) {
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(defaultStoreDir(), c.want) << (c.xdg ? c.xdg : "(unset)");
  }
  if (hadXdg)
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace mg::store
