#include "platform/store/sqlite_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>

#include "platform/store/store_path.h"
#include "platform/store/value_codec.h"

namespace fs = std::filesystem;

namespace mg::store {
namespace {

constexpr int kSchemaVersion = 1;

// What to call a failure: we merely cannot get at the file right now (no permission, no such
// path, another copy of the game holding it, the device or memory failing us), or else the
// file itself is not a store of ours ("unsupported file format", a collation we lack, ...).
// Only the first leaves the file where it is.
bool outOfReach(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOLFS:
      return true;
    default:
      return false;
  }
}

std::string safeStamp(std::string s) {
  for (char& c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) c = '_';
  return s.empty() ? "unknown" : s;
}

std::string columnText(sqlite3_stmt* st, int col) {
  const unsigned char* p = sqlite3_column_text(st, col);
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
           : std::string();
}

// One row's value, or nothing when the row does not hold what its kind says.
std::optional<Value> readValue(const std::string& kind, sqlite3_stmt* st, int col) {
  int type = sqlite3_column_type(st, col);
  if (kind == "none") {
    if (type == SQLITE_NULL) return Value();
  } else if (kind == "bool") {
    if (type == SQLITE_INTEGER) {
      auto i = sqlite3_column_int64(st, col);
      if (i == 0 || i == 1) return Value(i == 1);
    }
  } else if (kind == "int") {
    if (type == SQLITE_INTEGER) return Value(std::int64_t{sqlite3_column_int64(st, col)});
  } else if (kind == "real") {
    if (type == SQLITE_FLOAT) return Value(sqlite3_column_double(st, col));
    if (type == SQLITE_NULL) return Value(std::numeric_limits<double>::quiet_NaN());
  } else if (kind == "text") {
    if (type == SQLITE_TEXT) return Value(columnText(st, col));
  } else if (kind == "list") {
    if (type == SQLITE_TEXT) {
      if (auto list = decodeList(columnText(st, col))) return Value(std::move(*list));
    }
  }
  return std::nullopt;
}

}  // namespace

SqliteStore::SqliteStore(StoreOptions options) : options_(std::move(options)) {
  path_ = storeFilePath(options_.dir, options_.name, ".db",
                        [this](const std::string& line) { log(line); });
  if (path_.empty()) return;

  std::string reason;
  Opened opened = open(reason);
  if (opened == Opened::Unavailable) {
    close();
    log("store: cannot open " + path_ + " (" + reason + "); the saved game stays in memory");
    return;
  }
  if (opened == Opened::Ok) return;

  // Closing would fold the log into the damaged file; keep both as they are.
  if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  close();
  data_.clear();
  std::string why = reason;
  if (!moveAside(reason)) {
    log("store: " + path_ + " cannot be read (" + why + ") nor moved aside (" + reason +
        "); left it as it is and the saved game stays in memory");
    return;
  }
  if (open(reason) != Opened::Ok) {
    close();
    data_.clear();
    log("store: " + path_ + " cannot be read (" + why + "); moved it aside to " + movedAside_ +
        " but cannot start a new one (" + reason + "); the saved game stays in memory");
    return;
  }
  log("store: " + path_ + " cannot be read (" + why + "); moved it aside to " + movedAside_ +
      " and started with an empty store");
}

SqliteStore::Opened SqliteStore::verdict(int rc) {
  return outOfReach(rc) ? Opened::Unavailable : Opened::Damaged;
}

SqliteStore::~SqliteStore() {
  close();
}

SqliteStore::Opened SqliteStore::open(std::string& reason) {
  // No symlinks: the file we write is the one in our directory.
  int rc =
      sqlite3_open_v2(path_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return Opened::Unavailable;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 1000);

  // Runs a statement that yields at most a handful of rows, handing each row to `row`.
  auto query = [&](const char* sql, const std::function<bool(sqlite3_stmt*)>& row) -> Opened {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    Opened result = Opened::Ok;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW && !row(st)) {
        result = Opened::Damaged;
        break;
      }
      if (rc == SQLITE_DONE) break;
    }
    if (result == Opened::Ok && rc != SQLITE_DONE) {
      reason = sqlite3_errmsg(db_);
      result = verdict(rc);
    }
    sqlite3_finalize(st);
    return result;
  };

  rc = sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db_);
    return verdict(rc);
  }
  Opened r = query("PRAGMA quick_check", [&](sqlite3_stmt* st) {
    std::string verdict = columnText(st, 0);
    if (verdict == "ok") return true;
    reason = "corrupt: " + verdict;
    return false;
  });
  if (r != Opened::Ok) return r;

  std::int64_t version = -1, objects = -1;
  r = query("PRAGMA user_version", [&](sqlite3_stmt* st) {
    version = sqlite3_column_int64(st, 0);
    return true;
  });
  if (r != Opened::Ok) return r;
  r = query("SELECT count(*) FROM sqlite_schema", [&](sqlite3_stmt* st) {
    objects = sqlite3_column_int64(st, 0);
    return true;
  });
  if (r != Opened::Ok) return r;

  bool fresh = version == 0 && objects == 0;
  if (!fresh && version != kSchemaVersion) {
    reason =
        "a database of something else, or of a newer game (format " + std::to_string(version) + ")";
    return Opened::Damaged;
  }
  if (!fresh) {
    r = load(reason);
    if (r != Opened::Ok) return r;
  }

  // WAL keeps a save to one sync of the log; FULL makes that sync happen before commit returns.
  sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  if (fresh) {
    const std::string schema =
        "BEGIN;"
        "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);"
        "PRAGMA user_version = " +
        std::to_string(kSchemaVersion) + ";COMMIT;";
    rc = sqlite3_exec(db_, schema.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      reason = sqlite3_errmsg(db_);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return Opened::Unavailable;
    }
  }
  rc = sqlite3_prepare_v2(db_, "INSERT INTO entries (key, kind, value) VALUES (?1, ?2, ?3)", -1,
                          &insert_, nullptr);
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db_);
    return verdict(rc);
  }
  return Opened::Ok;
}

SqliteStore::Opened SqliteStore::load(std::string& reason) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM entries", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    reason = std::string("not our table of saved values: ") + sqlite3_errmsg(db_);
    return verdict(rc);
  }
  Opened result = Opened::Ok;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_TEXT) {
      reason = "a row without a key or a kind";
      result = Opened::Damaged;
      break;
    }
    std::string key = columnText(st, 0), kind = columnText(st, 1);
    auto value = readValue(kind, st, 2);
    if (!value) {
      reason = "the value of '" + key + "' is not a readable " + kind;
      result = Opened::Damaged;
      break;
    }
    data_[key] = std::move(*value);
  }
  if (result == Opened::Ok && rc != SQLITE_DONE) {
    reason = sqlite3_errmsg(db_);
    result = verdict(rc);
  }
  sqlite3_finalize(st);
  return result;
}

bool SqliteStore::moveAside(std::string& reason) {
  std::string stamp = safeStamp(options_.stamp ? options_.stamp() : utcStamp());
  std::string base = path_ + ".damaged-" + stamp, target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n) {
    if (n > 999) {
      reason = "too many damaged copies already";
      return false;
    }
    target = base + "-" + std::to_string(n);
  }
  // Its journal files go with it, first: they belong to the damaged file, not to the new one.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    fs::path from = path_ + suffix;
    if (fs::exists(fs::symlink_status(from, ec))) {
      fs::rename(from, target + suffix, ec);
      if (ec) {
        reason = ec.message();
        return false;
      }
    }
  }
  fs::rename(path_, target, ec);
  if (ec) {
    reason = ec.message();
    return false;
  }
  movedAside_ = target;
  return true;
}

void SqliteStore::close() {
  sqlite3_finalize(insert_);
  insert_ = nullptr;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SqliteStore::log(const std::string& text) const {
  // One line, whatever SQLite's verdict or a damaged key holds: a check lists its findings on
  // lines of their own, and a key may hold any bytes.
  std::string line;
  for (char c : text) {
    if (c == '\n')
      line += "; ";
    else
      line += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  if (options_.log)
    options_.log->line(line);
  else
    std::cerr << line << "\n";
}

bool SqliteStore::flush() {
  if (!db_) return false;
  auto fail = [&] {
    std::string why = sqlite3_errmsg(db_);
    sqlite3_reset(insert_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    log("store: saving to " + path_ + " failed (" + why + "); the previous save is kept");
    return false;
  };
  // The table mirrors memory exactly: rewrite it whole, as one transaction.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
  if (sqlite3_exec(db_, "DELETE FROM entries", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail();
  std::string encoded;
  for (const auto& [key, value] : data_) {
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    sqlite3_bind_text(insert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 2, kindOf(value), -1, SQLITE_STATIC);
    if (value.isBool() || value.isInt()) {
      sqlite3_bind_int64(insert_, 3, value.isBool() ? value.asBool() : value.asInt());
    } else if (value.isReal()) {
      sqlite3_bind_double(insert_, 3, value.asReal());
    } else if (value.isText()) {
      const auto& text = std::get<std::string>(value.v);
      sqlite3_bind_text(insert_, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    } else if (value.isList()) {
      encoded = encodeList(value.asList());
      sqlite3_bind_text(insert_, 3, encoded.data(), static_cast<int>(encoded.size()),
                        SQLITE_STATIC);
    }
    if (sqlite3_step(insert_) != SQLITE_DONE) return fail();
  }
  sqlite3_reset(insert_);
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
  return true;
}

void SqliteStore::clear() {
  data_.clear();
  if (!db_) return;
  // One statement is its own transaction: the whole save goes, or none of it.
  if (sqlite3_exec(db_, "DELETE FROM entries", nullptr, nullptr, nullptr) != SQLITE_OK)
    log("store: clearing " + path_ + " failed (" + sqlite3_errmsg(db_) + ")");
}

std::string defaultStoreDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid by the XDG rules and would depend on the working directory.
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / "morrowgate").string();
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    home = pw->pw_dir;
  }
  if (home.empty()) return {};
  return (fs::path(home) / ".local" / "share" / "morrowgate").string();
}

}  // namespace mg::store
