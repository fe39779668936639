#include "game/scenes/house_plan.h"

#include <filesystem>

namespace mg::game::scenes {

std::shared_ptr<const plan::Plan> loadHousePlan(const Library& library, LogSink* log) {
  // Libraries built in code (tests) have no folder and no house.
  if (library.contentDir.empty()) return nullptr;
  std::filesystem::path lib = std::filesystem::path(library.contentDir).lexically_normal();
  if (!lib.has_filename()) lib = lib.parent_path();  // "content/library/"
  const std::filesystem::path dir = lib.parent_path() / "plan";
  // A house without its plan has hotspots that open onto nothing: refuse to start, as
  // broken content does, rather than let a player into it.
  try {
    return std::make_shared<const plan::Plan>(plan::loadPlan(dir));
  } catch (const std::exception& e) {
    if (log) log->line(std::string("cannot read the house plan: ") + e.what());
    throw;
  }
}

}  // namespace mg::game::scenes
