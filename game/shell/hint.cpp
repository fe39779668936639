#include "game/shell/hint.h"

#include <algorithm>
#include <map>
#include <string>

#include "runtime/stage.h"
#include "runtime/tween.h"

namespace mg::game::shell {

namespace {

constexpr const char* kRingClass = "HintRing";
constexpr double kRingRadius = 30;  // the ring art's radius, local units
constexpr double kRingMargin = 8;   // how far a ring stands off what it rings

bool within(const Element& e, const Element& ancestor) {
  for (const Element* p = &e; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// What a finger can use here now: armed for a tap or a press, on show, not covered, inside the
// design area. The close-up Down buttons close things; they are not what the hint is for.
void collect(const Stage& stage, Element& e, std::vector<Element*>& out) {
  if (!e.visible) return;
  const bool answers = e.listens(PointerKind::Tap) || e.listens(PointerKind::Press);
  if (answers && e.buttonMode && e.mouseEnabled && e.name != "Down_btn") {
    const Rect b = e.hitBounds();
    const Point c = b.centre();
    const Element* hit = stage.hitTest(c);
    if (!b.empty() && c.x >= 0 && c.y >= 0 && c.x <= stage.width() && c.y <= stage.height() &&
        hit && within(*hit, e))
      out.push_back(&e);
  }
  for (const auto& child : e.children()) collect(stage, *child, out);
}

}  // namespace

Element* roomInView(const Element& root) {
  static const std::map<std::string, std::string> rooms = {
      {"main", "hall"}, {"f1", "study"}, {"f2", "parlour"}, {"f3", "kitchen"}, {"f4", "cellar"}};
  auto it = rooms.find(root.label());
  return it == rooms.end() ? nullptr : root.child(it->second);
}

void HintButton::onEnter(int) {
  self().stop();
  self().arm(PointerKind::Tap, "hint_fun", [this](const PointerEvent&) { ring(); });
}

void HintButton::ring() {
  clear();
  Stage& st = stage();
  Element* room = st.root() ? roomInView(*st.root()) : nullptr;
  if (!room) return;
  std::vector<Element*> live;
  collect(st, *room, live);
  for (Element* e : live) {
    std::shared_ptr<Element> ring = st.create(kRingClass, "hintRing");
    if (!ring) return;
    const Rect b = e->hitBounds();
    const Point at = room->stageToLocal(b.centre());
    ring->x = at.x;
    ring->y = at.y;
    ring->scaleX = (b.w / 2 + kRingMargin) / kRingRadius;
    ring->scaleY = (b.h / 2 + kRingMargin) / kRingRadius;
    ring->mouseEnabled = false;
    rings_.push_back(ring);
    room->addChild(ring);
  }
  const int generation = ++generation_;
  after(kShowMs - kFadeMs, [this, generation] {
    if (generation != generation_) return;
    for (auto& w : rings_)
      if (auto r = w.lock()) tweens().to(*r, kFadeMs, {{"alpha", 0}});
  });
  after(kShowMs, [this, generation] {
    if (generation == generation_) clear();
  });
}

void HintButton::clear() {
  for (auto& w : rings_)
    if (auto r = w.lock())
      if (Element* room = r->parent()) room->removeChild(r.get());
  rings_.clear();
}

void registerHint(BehaviourRegistry& registry) {
  registry.add<HintButton>("HintButton");
}

}  // namespace mg::game::shell
