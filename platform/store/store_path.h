#pragma once
// Where a saved game's file goes, for every store that keeps one.

#include <functional>
#include <string>

namespace mg::store {

// The file `name` + `extension` in `dir`, with `dir` created. Empty, after one line through `say`,
// when the name could lead out of the folder or the folder cannot be made: the saved game then
// stays in memory for the run.
std::string storeFilePath(const std::string& dir, const std::string& name,
                          const std::string& extension,
                          const std::function<void(const std::string&)>& say);

// The current UTC time as 20261223T025119Z: the wall clock, read only to name a damaged file
// moved aside.
std::string utcStamp();

}  // namespace mg::store
