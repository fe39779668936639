#pragma once
// The saved game's two copies in a browser. The save folder reaches IndexedDB asynchronously,
// and a tab closed at once can lose that race, so every save is also copied at once, whole, to
// a synchronous store (the page's localStorage), which a page may write while it goes away.
//
// Both copies carry a generation, counted up by every save, and a check of their text:
// - the quick copy is one value, the line "morrowgate copy <generation> <bytes> <fnv-1a>", a
//   line break, then the save file's text (no text: no saved game);
// - the folder's copy is the save file with that line beside it in `<file>.stamp`.
// At start the newer copy that checks out whole is put in the folder for the save file to read;
// a quick copy that does not check out is set aside under `<key>.damaged-<stamp>`, as a damaged
// file is on the desktop. The text itself stays the save file's to judge.
//
// Plain C++: the quick store is three functions, localStorage in the page.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/services.h"

namespace mg::web {

struct QuickStore {
  std::function<std::optional<std::string>(const std::string& key)> get;
  std::function<bool(const std::string& key, const std::string& value)> set;
  std::function<void(const std::string& key)> remove;
};

struct SaveCopy {
  std::uint64_t generation = 0;
  std::string text;  // empty: no saved game
};

// The stamp line of a copy (no line break) and a whole quick copy, and their reading: nothing
// when the text does not check out whole.
std::string copyStamp(const SaveCopy& copy);
std::string encodeCopy(const SaveCopy& copy);
std::optional<SaveCopy> decodeCopy(std::string_view whole);
// The generation the stamp names when `text` is what it was written for.
std::optional<std::uint64_t> stampedGeneration(std::string_view stamp, std::string_view text);

class SaveCopies {
 public:
  // `savePath` is the save file in the folder the browser keeps; `stamp` names a copy set aside.
  SaveCopies(std::string savePath, QuickStore quick, LogSink* log,
             std::function<std::string()> stamp);

  // Before the save file is read: the newer whole copy ends up in the folder.
  void restore();
  // As every save or clearing is made, before the file takes it: the quick copy takes its text
  // (empty: no save), one generation on. False when it could not be written: the file must then
  // be written at once, as the only copy.
  bool quick(const std::string& text);
  // Once the file holds the text the quick copy took last: the folder's stamp says so.
  void stamp(const std::string& text);

  std::uint64_t generation() const { return generation_; }
  const std::string& quickKey() const { return key_; }

 private:
  void log(const std::string& line) const;

  std::string path_;
  std::string key_ = "morrowgate.save";
  QuickStore quick_;
  LogSink* log_;
  std::function<std::string()> stamp_;
  std::uint64_t generation_ = 0;
  bool quickFailed_ = false;
};

}  // namespace mg::web
