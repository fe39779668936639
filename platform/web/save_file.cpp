#include "platform/web/save_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/store/store_path.h"
#include "platform/store/value_codec.h"
#include "runtime/paths.h"
#include "runtime/text_io.h"

namespace mg::web {

namespace {

constexpr std::string_view kHeader = "morrowgate save 1\n";

// Writes the whole text and pushes it to the device; false with the reason when any step fails.
bool writeFile(const std::string& path, const std::string& text, std::string& why) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    why = "cannot create " + path;
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) why = "cannot write " + path;
  return ok;
}

}  // namespace

std::string encodeSave(const std::map<std::string, Value>& data) {
  ValueList pairs;
  pairs.reserve(data.size());
  for (const auto& [key, value] : data) pairs.push_back(Value(ValueList{Value(key), value}));
  std::string text(kHeader);
  text += store::encodeList(pairs);
  return text;
}

std::optional<std::map<std::string, Value>> decodeSave(std::string_view text) {
  if (!text.starts_with(kHeader)) return std::nullopt;
  auto pairs = store::decodeList(text.substr(kHeader.size()));
  if (!pairs) return std::nullopt;
  std::map<std::string, Value> data;
  for (const Value& pair : *pairs) {
    if (!pair.isList() || pair.asList().size() != 2 || !pair.asList()[0].isText())
      return std::nullopt;
    // A key written twice is not something we write: the file is not ours.
    if (!data.emplace(pair.asList()[0].asText(), pair.asList()[1]).second) return std::nullopt;
  }
  return data;
}

SaveFile::SaveFile(SaveFileOptions options) : options_(std::move(options)) {
  if (!options_.stamp) options_.stamp = store::utcStamp;
  path_ = store::storeFilePath(options_.dir, options_.name, ".save",
                               [this](const std::string& line) { log(line); });
  if (path_.empty()) return;
  usable_ = true;
  load();
}

void SaveFile::load() {
  if (!pathExists(path_)) return;
  std::optional<std::string> text = readWholeFile(path_);
  if (!text) {
    // Out of reach rather than damaged: leave it be and keep this run's saves in memory.
    log("store: cannot open " + path_ + "; the saved game stays in memory");
    usable_ = false;
    return;
  }
  if (auto data = decodeSave(*text)) {
    data_ = std::move(*data);
    return;
  }
  std::string aside = path_ + ".damaged-" + options_.stamp();
  if (int err = renamePath(path_, aside)) {
    log("store: " + path_ + " cannot be read (not a saved game) nor moved aside (" +
        std::strerror(err) + "); the saved game stays in memory");
    usable_ = false;
    return;
  }
  movedAside_ = aside;
  log("store: " + path_ + " cannot be read (not a saved game); moved it aside to " + aside +
      " and started afresh");
}

bool SaveFile::flush() {
  if (!usable_) return false;
  std::string temp = path_ + ".new";
  std::string why;
  if (writeFile(temp, encodeSave(data_), why)) {
    int err = renamePath(temp, path_);
    if (!err) {
      if (options_.saved) options_.saved();
      return true;
    }
    why = std::strerror(err);
  }
  removePath(temp);
  log("store: saving to " + path_ + " failed (" + why + "); the previous save is kept");
  return false;
}

void SaveFile::clear() {
  data_.clear();
  if (!usable_) return;
  if (int err = removePath(path_)) {
    log("store: clearing " + path_ + " failed (" + std::strerror(err) + ")");
    return;
  }
  if (options_.saved) options_.saved();
}

void SaveFile::log(const std::string& line) const {
  if (options_.log) options_.log->line(line);
}

}  // namespace mg::web
