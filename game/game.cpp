/*
 * Assembles one run of the game from a behaviour registry, a stage built on it and a state store,
 * then steers the root controller from outside. start() gives the stage its root, so the
 * operations here fetch the root anew on each call and check it for null before using it.
 * Behaviours get back to their game through the stage's context pointer, which both constructors
 * set and gameOf casts back.
 */
#include "game/game.h"

#include "game/effects/snow.h"
#include "game/inventory/inventory.h"
#include "game/puzzles/clues.h"
#include "game/puzzles/handles.h"
#include "game/puzzles/locks.h"
#include "game/puzzles/mechanisms.h"
#include "game/puzzles/reveals.h"
#include "game/puzzles/sequences.h"
#include "game/scenes/hotspots.h"
#include "game/scenes/house_plan.h"
#include "game/scenes/scenes.h"
#include "game/shell/ads.h"
#include "game/shell/remarks.h"
#include "game/targets/targets.h"

namespace mg::game {

void registerBehaviours(BehaviourRegistry& registry, const Library& library, LogSink* log) {
  shell::registerShell(registry);
  shell::registerRemarks(registry, library);
  inventory::registerInventory(registry);
  effects::registerEffects(registry);
  // The plan is read once here and the same object goes to every registration below; the three
  // above do without it.
  auto house = scenes::loadHousePlan(library, log);
  scenes::registerScenes(registry, house);
  puzzles::registerClues(registry, house);
  puzzles::registerMechanisms(registry, house);
  puzzles::registerLocks(registry, house);
  targets::registerTargets(registry, house);
  puzzles::registerSequences(registry, house);
  puzzles::registerHandles(registry, house);
  puzzles::registerReveals(registry, house);
}

namespace {

std::shared_ptr<const BehaviourRegistry> behaviours(const Library& library, LogSink* log) {
  auto registry = std::make_shared<BehaviourRegistry>();
  registerBehaviours(*registry, library, log);
  return registry;
}

}  // namespace

Game::Game(const Library& library, Scheduler& scheduler, Services& services)
    : registry_(behaviours(library, services.log)) {
  // The stage is built from *registry_, so the registry has to be filled first. Member order also
  // matters at the end: stage_ is declared last of the three and is therefore destroyed before
  // myVar_ and registry_.
  stage_ = std::make_unique<Stage>(library, *registry_, scheduler, services, kDesignWidth,
                                   kDesignHeight);
  stage_->setContext(this);
  myVar_ = std::make_unique<MyVar>(services.store, services.log);
  // globals_ keeps a bare pointer into *myVar_, so replacing myVar_ later would leave this entry
  // dangling.
  addGlobal("MyVar", &myVar_->fields);
}

// Shared ownership of the registry lets either game be destroyed first. The state store is not
// shared: each game builds its own MyVar on its own services.
Game::Game(const Game& sameHouse, Scheduler& scheduler, Services& services)
    : registry_(sameHouse.registry_) {
  stage_ = std::make_unique<Stage>(sameHouse.stage_->library(), *registry_, scheduler, services,
                                   kDesignWidth, kDesignHeight);
  stage_->setContext(this);
  myVar_ = std::make_unique<MyVar>(services.store, services.log);
  addGlobal("MyVar", &myVar_->fields);
}

Game::~Game() = default;

void Game::start() {
  auto root = stage_->create("Ads", "Ads");
  if (!root) return;
  stage_->setRoot(std::move(root));
}

void Game::copySaved(KeyValueStore& to) const {
  const Element* root = ads();
  const shell::Ads* a = root ? root->as<shell::Ads>() : nullptr;
  // `once` decides between the running game and the store. Either way nothing here clears `to`
  // first; in the store branch, keys that the store lacks keep their old values in `to`.
  if (a && a->once) {
    a->saveTo(to);
  } else if (const KeyValueStore* so = myVar_->so) {
    // No game runs: the saved one that Continue would load (none after Play cleared it).
    for (const std::string& key : so->keys())
      if (std::optional<Value> v = so->get(key)) to.set(key, *v);
  }
}

void Game::continueInto(int room) {
  Element* root = ads();
  shell::Ads* a = root ? root->as<shell::Ads>() : nullptr;
  if (!a || !shell::roomView(room) || !myVar_->so) return;
  // The room goes into the store before loadbtn_fun runs, because the load takes its destination
  // from there. This overwrites the room saved earlier.
  myVar_->so->set("lastFrame", Value(room));
  // A room view is built anew only when it is entered from another screen.
  if (root->state() == room) leaveRoom();
  a->loadbtn_fun();
}

void Game::leaveRoom() {
  Element* root = ads();
  if (root && shell::roomView(root->state())) root->gotoAndStop(shell::kInstructions);
}

void Game::playThenNext() {
  Element* root = ads();
  shell::Ads* a = root ? root->as<shell::Ads>() : nullptr;
  if (!a) return;
  a->playNow1();
  a->nxtpage();
}

namespace {

// The first hotspot set on show, outer or inner, depth first.
const scenes::HotspotSet* setOnShow(const Element& e, bool inner) {
  if (!e.visible) return nullptr;
  // A set of the other kind does not end the search: its children are still visited, which is how
  // an inner set nested in an outer one is found.
  if (const auto* set = e.as<scenes::HotspotSet>(); set && set->inner() == inner) return set;
  for (const auto& child : e.children())
    if (const scenes::HotspotSet* set = setOnShow(*child, inner)) return set;
  return nullptr;
}

}  // namespace

std::vector<int> Game::closeUpsToOpen() const {
  std::vector<int> out;
  const Element* root = ads();
  if (!root || myVar_->num("TopCount1") >= 1) return out;
  // With an outer close-up open, the set inside it (if it holds one).
  const scenes::HotspotSet* set = setOnShow(*root, myVar_->num("TopCount") >= 1);
  if (!set) return out;
  // Hotspots are numbered from 1, so a set of three is asked about 1, 2 and 3, and those numbers
  // are what the caller gets.
  for (std::size_t i = 1; i <= set->def().hotspots.size(); ++i) {
    const int k = static_cast<int>(i);
    if (set->hotspot(k) && set->armable(k) && !set->disarmed(k)) out.push_back(k);
  }
  return out;
}

Game& gameOf(const Behaviour& b) {
  // The cast is unchecked: it holds only for stages whose context is a Game.
  return *static_cast<Game*>(b.stage().context());
}

Fields* Game::global(const std::string& name) {
  auto it = globals_.find(name);
  return it == globals_.end() ? nullptr : it->second;
}

}  // namespace mg::game
