#include "platform/store/store_path.h"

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

}  // namespace mg::store
