#pragma once
// The game's log on the desktop: every line goes to `morrowgate.log` in the data folder, and to
// the terminal only when the player asks for it (--verbose). The previous run's log is kept
// beside it as `morrowgate.log.old`, so a player can still send the log of a run that went
// wrong after starting the game again.

#include <fstream>
#include <functional>
#include <string>

#include "runtime/services.h"

namespace mg::app {

class FileLog : public LogSink {
 public:
  // `echo` hears every line as well (the terminal with --verbose); may be empty. When the file
  // cannot be written, lines go to `echo` or, failing that, to `fallback`, and `problem` says
  // why.
  FileLog(const std::string& dir, std::function<void(const std::string&)> echo,
          std::function<void(const std::string&)> fallback);
  void line(const std::string& text) override;

  const std::string& path() const { return path_; }
  bool writing() const { return file_.is_open(); }
  const std::string& problem() const { return problem_; }

 private:
  std::string path_;
  std::ofstream file_;
  std::function<void(const std::string&)> echo_, fallback_;
  std::string problem_;
};

}  // namespace mg::app
