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
//   the previous save whole. After a save that reached the file, `saved` runs (the browser
//   copies the folder to its lasting storage then).
// - clear() empties memory and removes the file.
// - A file that cannot be read as a save is never written over: it is renamed
//   `<name>.save.damaged-<stamp>` beside it, one log line says so, and the store starts empty.
// - Without a folder it can use, the store lives in memory and flush() reports false.

#include <functional>
#include <map>
#include <string>

#include "runtime/services.h"

namespace mg::web {

struct SaveFileOptions {
  std::string dir;
  std::string name = "morrowgate";
  LogSink* log = nullptr;
  // Names a file moved aside; by default the UTC wall clock as 20261223T025119Z.
  std::function<std::string()> stamp;
  // Runs after each save or clearing that reached the file.
  std::function<void()> saved;
};

class SaveFile : public BufferedStore {
 public:
  explicit SaveFile(SaveFileOptions options);

  bool flush() override;
  void clear() override;

  const std::string& path() const { return path_; }
  bool onDisk() const { return usable_; }
  const std::string& movedAside() const { return movedAside_; }

 private:
  void load();
  void log(const std::string& line) const;

  SaveFileOptions options_;
  std::string path_;
  std::string movedAside_;
  bool usable_ = false;
};

// The text of a save file holding `data`, and its reading: nothing when the text is not one.
std::string encodeSave(const std::map<std::string, Value>& data);
std::optional<std::map<std::string, Value>> decodeSave(std::string_view text);

}  // namespace mg::web
