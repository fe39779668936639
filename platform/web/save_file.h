#pragma once
// The saved game as one file: a KeyValueStore kept in memory and written to `<dir>/<name>.save`.
// The browser keeps that folder in IndexedDB (see browser.h); the store itself is plain C++ and
// knows nothing of the browser.
//
// The file is the line "morrowgate save 1" and then one list in the encoding of
// platform/store/value_codec.h: a [key, value] pair per key, in key order, every value keeping
// its kind (none, bool, int, real, text, list).
//
// - flush() writes a new file beside the old one and renames it over: a failure mid-save leaves
//   the previous save whole. After a save that reached the file, `saved` runs with its text
//   (the browser stamps it and copies the folder to its lasting storage then).
// - Each key's piece of the text is kept and made again only when its value changes: a save
//   encodes what changed since the last one, not all 242 keys.
// - `keep`, when given, takes every save's text first (the browser's quick copy, which a closing
//   page keeps for sure). While `mayWait` says so (the player is watching a frame that the file
//   and its copies would hold up), a save it kept leaves the file and `saved` for writeWaiting(),
//   which the page calls in later frames with time to spare, one short piece a call; a later
//   save replaces the one waiting.
// - clear() empties memory and removes the file (or leaves that waiting, as a save).
// - A file that cannot be read as a save is never written over: it is renamed
//   `<name>.save.damaged-<stamp>` beside it, one log line says so, and the store starts empty.
// - Without a folder it can use, the store lives in memory and flush() reports false.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "runtime/services.h"

namespace mg::web {

struct SaveFileOptions {
  std::string dir;
  std::string name = "morrowgate";
  LogSink* log = nullptr;
  // Names a file moved aside; by default the UTC wall clock as 20261223T025119Z.
  std::function<std::string()> stamp;
  // Runs after each save or clearing that reached the file, with the file's text (empty: none).
  std::function<void(const std::string& text)> saved;
  // Takes each save's text (empty: no save) where it is safe at once; false when it could not.
  std::function<bool(const std::string& text)> keep;
  // Whether a save `keep` took may leave the file for writeWaiting().
  std::function<bool()> mayWait;
};

class SaveFile : public BufferedStore {
 public:
  explicit SaveFile(SaveFileOptions options);

  void set(const std::string& key, const Value& value) override;
  bool flush() override;
  void clear() override;

  // One piece of what a save left waiting: its file in one call, `saved` in the next; false
  // when nothing was left.
  bool writeWaiting();
  bool waiting() const { return waiting_.has_value(); }

  const std::string& path() const { return path_; }
  bool onDisk() const { return usable_; }
  const std::string& movedAside() const { return movedAside_; }

 private:
  void load();
  std::string text();
  bool leftWaiting(std::string& saving);
  bool put(const std::string& saving);
  void log(const std::string& line) const;

  SaveFileOptions options_;
  // Each key's [key, value] pair as the file's list holds it, while the value stays the same.
  std::map<std::string, std::string> pieces_;
  std::optional<std::string> waiting_;  // a save's text the file (or `saved`) has yet to take
  bool fileHasIt_ = false;              // the file has it: `saved` is next
  std::string path_;
  std::string movedAside_;
  bool usable_ = false;
};

// The text of a save file holding `data`, and its reading: nothing when the text is not one.
std::string encodeSave(const std::map<std::string, Value>& data);
std::optional<std::map<std::string, Value>> decodeSave(std::string_view text);

}  // namespace mg::web
