/*
 * Asks the system about files through POSIX calls and works on path strings without touching the
 * disk. The first group reports failure as false, an errno value or nullopt; the second, from
 * joinPath() on, only cuts and joins text. folderAbove() builds on normalPath() and parentPath(),
 * and createFolders() relies on isDirectory() for its final answer.
 */
#include "runtime/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace mg {

namespace {

// A symbolic link whose target is gone fails here, so pathExists() says false for it.
bool statOf(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0;
}

// Where the last element starts: after the last '/', or 0.
std::size_t filenameStart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

bool pathExists(const std::string& path) {
  struct stat st;
  return statOf(path, st);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return statOf(path, st) && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return statOf(path, st) && S_ISREG(st.st_mode);
}

int renamePath(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int removePath(const std::string& path) {
  if (std::remove(path.c_str()) == 0 || errno == ENOENT) return 0;
  return errno;
}

int createFolders(const std::string& dir) {
  // Makes each level from the top down, since mkdir needs the parent to exist: "a/b/c" tries "a",
  // "a/b", "a/b/c". The search starts at 1 so that a leading '/' is not taken for a level.
  for (std::size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
    std::string level = dir.substr(0, end);
    // A level ending in '/' comes from a doubled or trailing separator and was made one step
    // before. EEXIST may also mean a plain file, which the check after the loop catches for the
    // last level.
    if (!level.empty() && level.back() != '/' && ::mkdir(level.c_str(), 0777) != 0 &&
        errno != EEXIST)
      return errno;
    if (end == std::string::npos) break;
  }
  return isDirectory(dir) ? 0 : ENOTDIR;
}

std::optional<std::vector<std::string>> folderNames(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure, and only errno tells them apart, so it is
  // cleared first.
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  // Saved before closedir, which may change errno, and put back below for the caller to read.
  const int failed = errno;
  ::closedir(d);
  if (failed) {
    errno = failed;
    return std::nullopt;
  }
  return names;
}

// A rooted name replaces `dir` altogether, and an empty name leaves a trailing separator: "a" and
// "" give "a/".
std::string joinPath(const std::string& dir, const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string normalPath(const std::string& path) {
  if (path.find_first_not_of('/') == std::string::npos) return path;  // nothing, or the root
  const bool rooted = path.front() == '/';
  std::vector<std::string> names;
  bool trailing = false;  // the result ends in a separator
  std::size_t i = 0;
  while (true) {
    while (i < path.size() && path[i] == '/') ++i;
    if (i == path.size()) {
      // A result keeps its final '/' when the path ended in one or its last element was "." or a
      // ".." that removed a name.
      trailing = trailing || (i > 0 && path.back() == '/');
      break;
    }
    std::size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(i, end - i);
    i = end;
    trailing = false;
    if (name == ".") {
      trailing = true;  // "a/." is "a/"
    } else if (name == ".." && !names.empty() && names.back() != "..") {
      names.pop_back();  // "a/b/.." is "a/"
      trailing = true;
    } else if (name == ".." && rooted && names.empty()) {
      // nothing lies above the root
    } else {
      // Also takes a ".." with no name to cancel, so "../../a" stays as it is.
      names.push_back(std::move(name));
    }
  }
  // When all names cancel out, "a/.." becomes "." and "/a/.." becomes "/".
  if (names.empty()) return rooted ? "/" : ".";
  std::string out = rooted ? "/" : "";
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k) out += '/';
    out += names[k];
  }
  if (trailing && names.back() != "..") out += '/';
  return out;
}

std::string parentPath(const std::string& path) {
  std::size_t relative = path.find_first_not_of('/');
  if (relative == std::string::npos) return path;  // nothing, or the root alone
  // Without the last element and the separators before it, unless only the root is left.
  std::size_t end = filenameStart(path);
  while (end > relative && path[end - 1] == '/') --end;
  // "a//b" gives "a" and "a/" gives "a", as the empty name after the last '/' counts as an
  // element. "/a" has only the root left, and "a" has nothing.
  if (end > relative) return path.substr(0, end);
  return relative ? "/" : "";
}

std::string pathExtension(const std::string& path) {
  std::string name = path.substr(filenameStart(path));
  if (name == "." || name == "..") return "";
  std::size_t dot = name.rfind('.');
  // A dot that starts the name marks no extension: ".profile" has none, while "a.tar.gz" has
  // ".gz".
  if (dot == std::string::npos || dot == 0) return "";
  return name.substr(dot);
}

std::string folderAbove(const std::string& dir) {
  std::string lib = normalPath(dir);
  // The trailing '/' would otherwise use up the one step upward, and "content/library/" would give
  // "content/library".
  if (!lib.empty() && lib.back() == '/') lib = parentPath(lib);  // "content/library/"
  return parentPath(lib);
}

}  // namespace mg
