#include "game/scenes/house_plan.h"

#include "runtime/paths.h"

namespace mg::game::scenes {

namespace {

// The root the game starts from, and every class the plan puts in the house, must be in the
// library: without them the game would start empty, or a room would stand without hotspots.
void checkAgainstLibrary(const plan::Plan& house, const Library& library) {
  if (!library.find("Ads"))
    throw plan::PlanError(library.contentDir + ": no class 'Ads', the game's root");
  auto need = [&](const std::string& file, const std::string& what, const std::string& name) {
    if (!name.empty() && !library.find(name))
      throw plan::PlanError(file + ": " + what + " is of class '" + name +
                            "', which the element library lacks");
  };
  for (const plan::HotspotSet& s : house.sets) {
    need(s.file, "set '" + s.name + "'", s.className);
    need(s.file, "the holder of set '" + s.name + "'", s.holderClass);
  }
  for (const plan::Element& e : house.elements) need(e.file, "'" + e.id + "'", e.className);
}

}  // namespace

std::shared_ptr<const plan::Plan> loadHousePlan(const Library& library, LogSink*) {
  // Libraries built in code (tests) have no folder and no house.
  if (library.contentDir.empty()) return nullptr;
  const std::string dir = joinPath(folderAbove(library.contentDir), "plan");
  // A house without its plan has hotspots that open onto nothing: refuse to start, as
  // broken content does, rather than let a player into it. Whoever starts the game says why,
  // in one line.
  auto house = std::make_shared<const plan::Plan>(plan::loadPlan(dir));
  checkAgainstLibrary(*house, library);
  return house;
}

}  // namespace mg::game::scenes
