#pragma once
// Paths and files without std::filesystem: the browser build carried 15 KB of it for a handful of
// calls (its error categories, directory streams and path parser), so what the page links asks
// the system here. Paths are plain strings in '/' form; each function answers as the
// std::filesystem call named beside it does.

#include <optional>
#include <string>
#include <vector>

namespace mg {

// Follow symbolic links; false when the path cannot be looked at at all.
bool pathExists(const std::string& path);     // exists
bool isDirectory(const std::string& path);    // is_directory
bool isRegularFile(const std::string& path);  // is_regular_file
// 0, or the errno of the failure.
int renamePath(const std::string& from, const std::string& to);  // rename
int removePath(const std::string& path);  // remove: nothing to remove is no failure either

// Makes `dir` and any folder above it that is missing: 0, or the errno of the failure
// (ENOTDIR when `dir` is there but not a folder).
int createFolders(const std::string& dir);  // create_directories

// The names in a folder, without "." and ".."; nullopt when it cannot be read.
std::optional<std::vector<std::string>> folderNames(const std::string& dir);

std::string joinPath(const std::string& dir, const std::string& name);  // operator/
std::string normalPath(const std::string& path);                        // lexically_normal
std::string parentPath(const std::string& path);                        // parent_path
std::string pathExtension(const std::string& path);                     // extension
// The folder that holds `dir`, read from its name alone: "content/library/" gives "content".
std::string folderAbove(const std::string& dir);

}  // namespace mg
