/*
 * Sends log lines to a file opened once, at construction, and decides line by line where they go
 * if that opening failed.
 */
#include "app/log_file.h"

#include <filesystem>
#include <system_error>

namespace mg::app {

FileLog::FileLog(const std::string& dir, std::function<void(const std::string&)> echo,
                 std::function<void(const std::string&)> fallback)
    : echo_(std::move(echo)), fallback_(std::move(fallback)) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  path_ = (fs::path(dir) / "morrowgate.log").string();
  // The rename must come before the truncating open, which would empty the old log; its failure
  // only lands in `ec`, so logging still starts.
  if (fs::exists(path_, ec)) fs::rename(path_, path_ + ".old", ec);
  file_.open(path_, std::ios::out | std::ios::trunc);
  if (!file_) problem_ = "cannot write the log to " + path_;
}

void FileLog::line(const std::string& text) {
  if (file_.is_open()) {
    // Flushed each line: the lines before a crash are the ones that matter.
    file_ << text << std::endl;
  } else if (!echo_ && fallback_) {
    fallback_(text);
  }
  if (echo_) echo_(text);
}

}  // namespace mg::app
