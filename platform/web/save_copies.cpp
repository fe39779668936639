/*
 * Keeps a quick copy of the saved game in step with the folder's file by giving both a generation
 * and a checksum. At start, restore() compares the two and rewrites the folder when the quick copy
 * is newer. After that, each save calls quick() first and stamp() once the file holds the same
 * text, both sharing generation_. Encoding and decoding go through one stamp line, so either copy
 * can be checked against its text alone.
 */
#include "platform/web/save_copies.h"

#include <charconv>
#include <cstdio>

#include "runtime/paths.h"
#include "runtime/text_io.h"

namespace mg::web {

namespace {

constexpr std::string_view kPrefix = "morrowgate copy ";

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex(std::uint64_t v) {
  // Sixteen digits and the terminator; the zero padding gives the fixed width that
  // stampedGeneration() insists on.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Reads one unsigned number in `base` up to the next space (or the end); false if anything else.
bool number(std::string_view& rest, std::uint64_t& out, int base = 10) {
  std::size_t end = rest.find(' ');
  std::string_view field = rest.substr(0, end);
  if (field.empty()) return false;
  // Parsing must use up the whole field, so "12x", "-1" and a number too large for 64 bits are all
  // refused.
  auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), out, base);
  if (ec != std::errc() || ptr != field.data() + field.size()) return false;
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return true;
}

std::optional<std::string> readFile(const std::string& path) {
  if (!pathExists(path)) return std::nullopt;
  return readWholeFile(path);
}

bool writeFile(const std::string& path, std::string_view text) {
  // The text goes to a file beside the target and is renamed over it, so a failed write leaves the
  // old file as it was.
  std::string temp = path + ".new";
  if (!writeWholeFile(temp, text)) return false;
  return renamePath(temp, path) == 0;
}

}  // namespace

std::string copyStamp(const SaveCopy& copy) {
  return std::string(kPrefix) + std::to_string(copy.generation) + " " +
         std::to_string(copy.text.size()) + " " + hex(fnv1a(copy.text));
}

std::string encodeCopy(const SaveCopy& copy) {
  return copyStamp(copy) + "\n" + copy.text;
}

std::optional<std::uint64_t> stampedGeneration(std::string_view stamp, std::string_view text) {
  if (!stamp.starts_with(kPrefix)) return std::nullopt;
  std::string_view rest = stamp.substr(kPrefix.size());
  std::uint64_t generation = 0, bytes = 0, sum = 0;
  // The numbers are taken off the front in order: after "7 5 " exactly 16 hex digits must remain,
  // with nothing behind them.
  if (!number(rest, generation) || !number(rest, bytes) || rest.size() != 16 ||
      !number(rest, sum, 16) || !rest.empty())
    return std::nullopt;
  if (bytes != text.size() || sum != fnv1a(text)) return std::nullopt;
  return generation;
}

std::optional<SaveCopy> decodeCopy(std::string_view whole) {
  // Only the first line break separates stamp from text; later ones belong to the save.
  std::size_t eol = whole.find('\n');
  if (eol == std::string_view::npos) return std::nullopt;
  std::string_view text = whole.substr(eol + 1);
  auto generation = stampedGeneration(whole.substr(0, eol), text);
  if (!generation) return std::nullopt;
  return SaveCopy{*generation, std::string(text)};
}

SaveCopies::SaveCopies(std::string savePath, QuickStore quick, LogSink* log,
                       std::function<std::string()> stamp)
    : path_(std::move(savePath)), quick_(std::move(quick)), log_(log), stamp_(std::move(stamp)) {}

void SaveCopies::restore() {
  // The folder's copy: whole when its stamp fits the file. A file from before there were stamps
  // counts as the oldest generation; a stamp that does not fit is a copy cut short.
  std::optional<std::string> file = readFile(path_);
  std::optional<std::string> stamp = readFile(path_ + ".stamp");
  std::optional<std::uint64_t> folder;
  if (!stamp) {
    folder = 0;
  } else {
    std::string_view line = *stamp;
    if (line.ends_with('\n')) line.remove_suffix(1);
    // A missing file is checked as empty text, so the stamp of a cleared game still fits.
    folder = stampedGeneration(line, file.value_or(std::string()));
  }
  if (folder) generation_ = *folder;

  std::optional<std::string> raw = quick_.get(key_);
  if (!raw) return;
  std::optional<SaveCopy> copy = decodeCopy(*raw);
  if (!copy) {
    std::string aside = key_ + ".damaged-" + stamp_();
    // The damaged text is removed from its key only once it is stored under the other name.
    if (quick_.set(aside, *raw)) {
      quick_.remove(key_);
      log("store: the page's quick copy of the saved game is not whole; set it aside as " + aside);
    } else {
      log("store: the page's quick copy of the saved game is not whole; ignored it");
    }
    return;
  }
  // Counting goes on from the higher generation, so the next save outranks both copies.
  if (copy->generation > generation_) generation_ = copy->generation;
  // A tie keeps the folder: with 7 in both nothing is written, with 8 in the quick copy it is. A
  // folder whose stamp did not fit loses to any whole quick copy.
  if (folder && *folder >= copy->generation) return;

  // The quick copy is newer (the tab closed before the folder reached IndexedDB): it goes back
  // into the folder, stamp and all, and the next copy of the folder takes it along.
  bool ok = copy->text.empty() ? removePath(path_) == 0 : writeFile(path_, copy->text);
  // The stamp follows the file: if this stops in between, the old stamp does not fit the new text
  // and the quick copy is used again.
  ok = ok && writeFile(path_ + ".stamp", copyStamp(*copy) + "\n");
  log(ok ? "store: the page's quick copy of the saved game is the newer; using it"
         : "store: cannot put the page's quick copy of the saved game in " + path_);
}

bool SaveCopies::quick(const std::string& text) {
  // The generation advances even when the store refuses the copy, so the file's stamp still gets a
  // new number.
  SaveCopy copy{++generation_, text};
  if (quick_.set(key_, encodeCopy(copy))) return true;
  if (!quickFailed_) log("store: the page's quick copy of the saved game cannot be written");
  quickFailed_ = true;
  return false;
}

void SaveCopies::stamp(const std::string& text) {
  // Uses the current generation without advancing it, so `text` must be what quick() took last.
  if (!writeFile(path_ + ".stamp", copyStamp({generation_, text}) + "\n"))
    log("store: cannot stamp " + path_ + "; the next start prefers the quick copy");
}

void SaveCopies::log(const std::string& line) const {
  if (log_) log_->line(line);
}

}  // namespace mg::web
