/*
 * Runs a tree of elements: the scheduler calls tick, which advances playing elements, runs the
 * keyed callbacks and then updates the tweens. Pointer input is hit-tested against the same tree,
 * and the element found gets the event first, followed by its ancestors. Handlers may change the
 * tree or the listener lists while they run, so the code loops over snapshots and holds elements
 * by weak or shared pointers.
 */
#include "runtime/stage.h"

#include <algorithm>

namespace mg {

Stage::Stage(const Library& library, const BehaviourRegistry& behaviours, Scheduler& scheduler,
             Services& services, double width, double height)
    : library_(library),
      behaviours_(behaviours),
      scheduler_(scheduler),
      tweens_(scheduler),
      services_(services),
      width_(width),
      height_(height) {
  scheduler_.setTickHandler([this] { tick(); });
}

Stage::~Stage() {
  // The handler captures this, so it is withdrawn before anything is torn down; the root is then
  // detached while the stage's other members still exist.
  scheduler_.setTickHandler(nullptr);
  if (root_) root_->detach();
  root_.reset();
}

void Stage::log(const std::string& line) {
  if (services_.log) services_.log->line(line);
}

std::shared_ptr<Element> Stage::create(const std::string& className, const std::string& name) {
  const ClassDef* def = library_.find(className);
  if (!def) {
    log("no element class '" + className + "'");
    return nullptr;
  }
  auto e = std::make_shared<Element>(*this, *def, name);
  std::vector<Element*> built;
  e->syncChildren(built);
  e->behaviour_ = behaviours_.create(className);
  if (e->behaviour_) {
    // Set before onCreate, so that the behaviour can already reach its element, children included,
    // from there.
    e->behaviour_->self_ = e.get();
    e->behaviour_->onCreate();
  }
  return e;
}

void Stage::setRoot(std::shared_ptr<Element> root) {
  if (root_) root_->detach();
  root_ = std::move(root);
  // root_ is assigned first, so entry code that asks the stage for its root or searches it by
  // class finds the new tree.
  if (root_) root_->runEntry();
}

static Element* findClassIn(Element& e, const std::string& cls) {
  if (e.className() == cls) return &e;
  for (const auto& c : e.children())
    if (Element* f = findClassIn(*c, cls)) return f;
  return nullptr;
}

Element* Stage::findClass(const std::string& className) const {
  return root_ ? findClassIn(*root_, className) : nullptr;
}

void Stage::onTick(const std::string& key, Callback<void()> fn) {
  for (auto& t : tickFns_)
    if (t.first == key) {
      t.second = std::move(fn);
      return;
    }
  tickFns_.emplace_back(key, std::move(fn));
}

void Stage::offTick(const std::string& key) {
  std::erase_if(tickFns_, [&](const auto& t) { return t.first == key; });
}

void Stage::collectPlaying(Element& e, std::vector<std::weak_ptr<Element>>& out) const {
  // The count has to include the element itself, since this test comes before playing() is asked;
  // a zero prunes the whole branch.
  if (e.playingBelow_ == 0) return;  // nothing plays down there
  if (e.playing()) out.push_back(e.weak_from_this());
  for (const auto& c : e.children()) collectPlaying(*c, out);
}

void Stage::tick() {
  // 1. Every element that is playing moves one state (those built during this tick wait).
  if (root_ && root_->playingBelow_ > 0) {
    std::vector<std::weak_ptr<Element>> playing;
    collectPlaying(*root_, playing);
    for (auto& w : playing) {
      // Advancing one element can remove or destroy others collected with it, so each is checked
      // again just before its turn.
      auto e = w.lock();
      if (e && e->onStage()) e->advance();
    }
  }
  // 2. Per-tick callbacks.
  auto fns = tickFns_;
  for (auto& [key, fn] : fns) {
    const auto& id = key;  // older compilers cannot capture a structured binding
    // The loop runs over a copy: a key removed by an earlier callback is skipped here, and one
    // added meanwhile waits for the next tick.
    bool still =
        std::any_of(tickFns_.begin(), tickFns_.end(), [&](const auto& t) { return t.first == id; });
    if (still && fn) fn();
  }
  // 3. Animations.
  tweens_.update();
}

Element* Stage::hitTest(Element& e, Point p, bool parentAllows) const {
  if (!e.visible) return nullptr;
  if (!parentAllows) return nullptr;
  if (e.mouseChildren) {
    const auto& kids = e.children();
    // Children are tried last to first, so of two that overlap the later one wins; the element's
    // own shape comes after them.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (Element* h = hitTest(**it, p, true)) return h;
  } else if (e.mouseEnabled) {
    // The children count as part of this element: any hit among them is a hit on it.
    std::function<bool(const Element&)> anyShape = [&](const Element& n) {
      if (!n.visible) return false;
      if (n.ownShapeContains(n.stageToLocal(p))) return true;
      for (const auto& c : n.children())
        if (anyShape(*c)) return true;
      return false;
    };
    for (const auto& c : e.children())
      if (anyShape(*c)) return &e;
  }
  if (e.mouseEnabled && e.ownShapeContains(e.stageToLocal(p))) return &e;
  return nullptr;
}

Element* Stage::hitTest(Point p) const {
  return root_ ? hitTest(*root_, p, true) : nullptr;
}

bool Stage::handCursorAt(Point p) const {
  if (!inputEnabled_) return false;
  // The walk climbs from the hit element to the root, so a hit on a plain child of a button counts
  // too.
  for (Element* e = hitTest(p); e; e = e->parent())
    if (e->buttonMode) return true;
  return false;
}

static void bubble(Element* target, PointerKind kind, Point p) {
  // Hold the whole chain: a handler may discard the elements it runs on.
  std::vector<std::shared_ptr<Element>> chain;
  for (Element* e = target; e; e = e->parent()) chain.push_back(e->shared_from_this());
  for (auto& e : chain) {
    PointerEvent ev{kind, p, target, e.get()};
    e->dispatch(ev);
  }
}

void Stage::pointerDown(Point p) {
  pointer_ = p;
  pointerDown_ = true;
  // Cleared even when input is locked, so that a release cannot pair with an older press.
  pressTarget_.reset();
  if (!inputEnabled_) return;
  Element* target = hitTest(p);
  if (!target) return;
  pressTarget_ = target->weak_from_this();
  bubble(target, PointerKind::Press, p);
}

void Stage::pointerMove(Point p) {
  pointer_ = p;
  auto fns = moveFns_;
  for (auto& [key, fn] : fns) fn(p);
}

void Stage::pointerUp(Point p) {
  pointer_ = p;
  pointerDown_ = false;
  auto pressed = pressTarget_.lock();
  pressTarget_.reset();
  if (inputEnabled_) {
    if (Element* target = hitTest(p)) {
      auto keep = target->shared_from_this();
      bubble(target, PointerKind::Release, p);
      // A tap needs press and release on the same element. The release handlers may have locked
      // input or taken the element off the stage, so both are checked again.
      if (inputEnabled_ && pressed.get() == target && target->onStage())
        bubble(target, PointerKind::Tap, p);
    }
  }
  auto fns = upFns_;
  for (auto& [key, fn] : fns) fn(p);
}

// The first function registered under a key stays and a second is ignored, unlike onTick, which
// replaces.
static void addKeyed(std::vector<std::pair<std::string, Callback<void(Point)>>>& list,
                     const std::string& key, Callback<void(Point)> fn) {
  for (auto& f : list)
    if (f.first == key) return;
  list.emplace_back(key, std::move(fn));
}

void Stage::onStageMove(const std::string& key, Callback<void(Point)> fn) {
  addKeyed(moveFns_, key, std::move(fn));
}
void Stage::onStageUp(const std::string& key, Callback<void(Point)> fn) {
  addKeyed(upFns_, key, std::move(fn));
}
void Stage::offStage(const std::string& key) {
  std::erase_if(moveFns_, [&](const auto& f) { return f.first == key; });
  std::erase_if(upFns_, [&](const auto& f) { return f.first == key; });
}

bool Stage::busy() const {
  if (tweens_.count() > 0) return true;
  if (!tickFns_.empty()) return true;
  return root_ && root_->playingBelow_ > 0;
}

}  // namespace mg
