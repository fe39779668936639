#pragma once
// The saved game on disk: a KeyValueStore kept in memory and written to an SQLite database
// `<dir>/<name>.db`, one typed row per key (see value_codec.h for the row layout).
//
// - flush() rewrites the table in one transaction: a crash or a failure mid-save leaves the
//   previous save whole.
// - clear() empties memory and the table at once.
// - A file that is not a readable store (not a database, corrupt, an unsupported format,
//   someone else's schema or collations, rows we cannot read) is never written over: it is moved
//   aside within the same directory as `<name>.db.damaged-<UTC stamp>`, one line says so in the
//   log, and the store starts empty.
// - A file we merely cannot get at (no permission, a path we may not follow, locked by another
//   copy of the game, the device or memory failing) is left alone: the store then lives in
//   memory only and flush() reports false.
// - Nothing is written outside `dir` (SQLite's temporary data stays in memory).

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/services.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mg::store {

struct StoreOptions {
  std::string dir;
  std::string name = "morrowgate";  // a plain file name: no '/', not "." or ".."
  LogSink* log = nullptr;
  // Names the file moved aside; by default the UTC wall clock as 20261223T025119Z.
  std::function<std::string()> stamp;
};

class SqliteStore : public BufferedStore {
 public:
  explicit SqliteStore(StoreOptions options);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool flush() override;
  void clear() override;

  const std::string& path() const { return path_; }
  // False when the store could not reach its file and lives in memory only.
  bool onDisk() const { return db_ != nullptr; }
  // Where a damaged file was moved at opening; empty when none was.
  const std::string& movedAside() const { return movedAside_; }

 private:
  enum class Opened { Ok, Damaged, Unavailable };
  static Opened verdict(int sqliteError);
  Opened open(std::string& reason);
  Opened load(std::string& reason);
  bool moveAside(std::string& reason);
  void close();
  void log(const std::string& line) const;

  StoreOptions options_;
  std::string path_;
  std::string movedAside_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

// Where the player's saved game lives: $XDG_DATA_HOME/morrowgate, else
// ~/.local/share/morrowgate. Empty when neither can be found.
std::string defaultStoreDir();

}  // namespace mg::store
