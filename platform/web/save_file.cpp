#include "platform/web/save_file.h"

#include <unistd.h>

#include <algorithm>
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

// The same to the bit: a real that equals the old one but is written otherwise (-0 after 0) is a
// change, and a NaN the same NaN is none.
bool sameValue(const Value& a, const Value& b) {
  if (a.v.index() != b.v.index()) return false;
  if (a.isReal()) {
    const double x = a.asReal(), y = b.asReal();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  if (!a.isList()) return a == b;
  const ValueList &x = a.asList(), &y = b.asList();
  return std::equal(x.begin(), x.end(), y.begin(), y.end(), sameValue);
}

std::string listHead(std::size_t count) {
  return "l" + std::to_string(count) + ":";
}

}  // namespace

std::string encodeSave(const std::map<std::string, Value>& data) {
  std::string text(kHeader);
  text += listHead(data.size());
  for (const auto& [key, value] : data) text += store::encodeList(ValueList{Value(key), value});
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

void SaveFile::set(const std::string& key, const Value& value) {
  auto [it, fresh] = data_.try_emplace(key, value);
  if (!fresh) {
    if (sameValue(it->second, value)) return;
    it->second = value;
  }
  pieces_.erase(key);
}

// As encodeSave(data_), from the pieces of the values that did not change.
std::string SaveFile::text() {
  std::string out(kHeader);
  out += listHead(data_.size());
  for (const auto& [key, value] : data_) {
    auto [it, fresh] = pieces_.try_emplace(key);
    if (fresh) it->second = store::encodeList(ValueList{Value(key), value});
    out += it->second;
  }
  return out;
}

bool SaveFile::flush() {
  if (!usable_) return false;
  std::string saving = text();
  if (leftWaiting(saving)) return true;
  if (!put(saving)) return false;
  if (options_.saved) options_.saved(saving);
  return true;
}

void SaveFile::clear() {
  data_.clear();
  pieces_.clear();
  if (!usable_) return;
  std::string none;
  if (!leftWaiting(none) && put(none) && options_.saved) options_.saved(none);
}

bool SaveFile::leftWaiting(std::string& saving) {
  fileHasIt_ = false;
  if (options_.keep && options_.keep(saving) && options_.mayWait && options_.mayWait()) {
    waiting_ = std::move(saving);
    return true;
  }
  waiting_.reset();  // what waited is older than this save
  return false;
}

bool SaveFile::writeWaiting() {
  if (!waiting_) return false;
  if (!fileHasIt_) {
    fileHasIt_ = put(*waiting_);
    if (!fileHasIt_) waiting_.reset();  // said in the log; the quick copy still holds it
    return true;
  }
  std::string saving = std::move(*waiting_);
  waiting_.reset();
  fileHasIt_ = false;
  if (options_.saved) options_.saved(saving);
  return true;
}

// The file takes `saving` (empty: there is no save, so no file).
bool SaveFile::put(const std::string& saving) {
  if (saving.empty()) {
    if (int err = removePath(path_)) {
      log("store: clearing " + path_ + " failed (" + std::strerror(err) + ")");
      return false;
    }
    return true;
  }
  std::string temp = path_ + ".new";
  std::string why;
  if (writeFile(temp, saving, why)) {
    int err = renamePath(temp, path_);
    if (!err) return true;
    why = std::strerror(err);
  }
  removePath(temp);
  log("store: saving to " + path_ + " failed (" + why + "); the previous save is kept");
  return false;
}

void SaveFile::log(const std::string& line) const {
  if (options_.log) options_.log->line(line);
}

}  // namespace mg::web
