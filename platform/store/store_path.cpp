#include "platform/store/store_path.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace mg::store {

namespace fs = std::filesystem;

std::string storeFilePath(const std::string& dir, const std::string& name,
                          const std::string& extension,
                          const std::function<void(const std::string&)>& say) {
  // A plain file name, so the file cannot land outside its folder.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
    say("store: '" + name + "' is not a plain file name; the saved game stays in memory");
    return "";
  }
  if (dir.empty()) {
    say("store: no directory for the saved game; it stays in memory");
    return "";
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    say("store: cannot create " + dir + " (" + (ec ? ec.message() : "not a folder") +
        "); the saved game stays in memory");
    return "";
  }
  return (fs::path(dir) / (name + extension)).string();
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace mg::store
