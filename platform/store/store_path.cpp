#include "platform/store/store_path.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "runtime/paths.h"

namespace mg::store {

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
  if (int err = createFolders(dir)) {
    say("store: cannot create " + dir + " (" + std::strerror(err) +
        "); the saved game stays in memory");
    return "";
  }
  return joinPath(dir, name + extension);
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  // Spelt out rather than strftime's: in the page, strftime alone brought 7 KB of script.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace mg::store
