/*
 * Moves a tree of elements through the states their class definitions describe, and answers where
 * they lie and what they contain. The goto calls and the tick's advance() lead to enterState(),
 * which syncs content children, then runs the behaviour script, then the waiting child entries.
 * Children are owned through shared pointers while parent links are raw, so links change through
 * setParent(), which also keeps the playing counts right. Scripts may move, remove or add elements
 * while they run, hence the snapshots, serials and keep-alive pointers. Geometry is worked out on
 * demand from the current state's art and the chain of parents.
 */
#include "runtime/element.h"

#include <algorithm>
#include <cmath>

#include "runtime/behaviour.h"
#include "runtime/stage.h"

namespace mg {

Element::Element(Stage& stage, const ClassDef& def, std::string instanceName)
    : name(std::move(instanceName)), text(def.text), stage_(&stage), def_(&def) {
  setPlaying(def.stateCount > 1);
}

Element::~Element() {
  // A child held elsewhere outlives this element: it must not point at it.
  for (const auto& c : children_)
    if (c->parent_ == this) c->parent_ = nullptr;
}

// Starts at this element and climbs, so it must run while parent_ still names the chain whose
// counts are to change.
void Element::countPlaying(int delta) {
  for (Element* e = this; e; e = e->parent_) e->playingBelow_ += delta;
}

void Element::setPlaying(bool on) {
  if (on == playing_) return;
  playing_ = on;
  countPlaying(on ? 1 : -1);
}

// The old chain loses this subtree's count before the link changes and the new chain gains it
// after: moving a subtree with 2 playing elements takes 2 from one side and gives 2 to the other.
// Its own count stays as it is.
void Element::setParent(Element* parent) {
  if (parent_ && playingBelow_) parent_->countPlaying(-playingBelow_);
  parent_ = parent;
  if (parent_ && playingBelow_) parent_->countPlaying(playingBelow_);
}

// NaN and infinity leave the old angle. fmod lands strictly between -360 and 360, so one
// correction is enough: 270 becomes -90, and -180 becomes 180.
void Element::setRotation(double degrees) {
  if (!std::isfinite(degrees)) return;
  double r = std::fmod(degrees, 360.0);
  if (r <= -180) r += 360;
  if (r > 180) r -= 360;
  rotation_ = r;
}

bool Element::onStage() const {
  const Element* e = this;
  while (e->parent_) e = e->parent_;
  return e == stage_->root();
}

void* Element::behaviourAs(const BehaviourKind* kind) const {
  return behaviour_ ? behaviour_->castTo(kind) : nullptr;
}

// With duplicate names the lowest in the stacking order wins.
Element* Element::child(std::string_view childName) const {
  for (const auto& c : children_)
    if (c->name == childName) return c.get();
  return nullptr;
}

// An empty path gives this element, and a missing name ends the walk with null. For "a.b" the head
// is "a" and the rest "b"; without a dot the head is the whole path.
Element* Element::find(std::string_view path) const {
  const Element* e = this;
  while (!path.empty() && e) {
    size_t dot = path.find('.');
    std::string_view head = path.substr(0, dot);
    e = e->child(head);
    path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  }
  return const_cast<Element*>(e);
}

// The topmost element's own name comes first, whereas find() starts with a child's name, so the
// result does not fit find() on that top element unchanged.
std::string Element::path() const {
  std::string out = name;
  for (const Element* p = parent_; p; p = p->parent_) out = p->name + "." + out;
  return out;
}

// The playing flag is set before the state is entered, so a script that calls play() or stop() on
// entry has the last word. The flag changes even when the element is already in state s.
void Element::gotoAndStop(int s) {
  setPlaying(false);
  enterState(s);
}
void Element::gotoAndPlay(int s) {
  setPlaying(def_->stateCount > 1);
  enterState(s);
}
// An unknown label is only logged: neither the state nor the playing flag changes.
void Element::gotoAndStop(const std::string& l) {
  if (auto s = def_->stateOf(l))
    gotoAndStop(*s);
  else
    stage_->log("no label '" + l + "' in " + className());
}
void Element::gotoAndPlay(const std::string& l) {
  if (auto s = def_->stateOf(l))
    gotoAndPlay(*s);
  else
    stage_->log("no label '" + l + "' in " + className());
}

void Element::advance() {
  if (!playing_) return;
  // Wraps after the last state: with three states the steps go 1, 2, 3, 1.
  int next = state_ >= def_->stateCount ? 1 : state_ + 1;
  if (next != state_) enterState(next);
}

void Element::enterState(int target) {
  // Out-of-range targets go to the nearest end: with 5 states, 0 becomes 1 and 9 becomes 5.
  // stateCount must be at least 1 for the clamp to be valid.
  target = std::clamp(target, 1, def_->stateCount);
  // Asking for the current state does not run its script again, and leaves a pending entry
  // pending.
  if (target == state_) return;
  // A move counts as the entry, so a later runEntry() does not run the script a second time.
  entryPending_ = false;
  // The script may drop the last outside reference to this element. This needs an element already
  // owned by a shared_ptr.
  auto keepAlive = shared_from_this();
  state_ = target;
  // Comparing state_ would miss a script that goes from 2 to 3 and back to 2; the serial differs
  // after any nested move.
  const unsigned serial = ++moveSerial_;
  std::vector<Element*> built;
  // Children are built before the script runs, so it can find them by name.
  syncChildren(built);
  if (behaviour_) behaviour_->onEnter(target);
  if (serial != moveSerial_) return;  // the script moved us on; that move ran the children
  runPendingChildEntries();
}

void Element::runEntry() {
  if (!entryPending_) return;
  // Cleared before the script, so a nested call cannot run the entry twice.
  entryPending_ = false;
  auto keepAlive = shared_from_this();
  const unsigned serial = moveSerial_;
  if (behaviour_) behaviour_->onEnter(state_);
  if (serial != moveSerial_) return;
  runPendingChildEntries();
}

// Scripts may change children_ during the loop, so it walks a copy. The parent test skips children
// taken away meanwhile; those added meanwhile get their entry from addChild().
void Element::runPendingChildEntries() {
  std::vector<std::shared_ptr<Element>> snapshot = children_;
  for (auto& c : snapshot)
    if (c->parent_ == this && c->entryPending_) c->runEntry();
}

// Keys must be sorted by ascending state, since the search stops at the first one past state_.
// Without keys the child's placement is left alone.
void Element::applyKeys(const ChildDef& cd, Element& c) const {
  if (cd.keys.empty()) return;
  const Keyframe* before = &cd.keys.front();
  const Keyframe* after = nullptr;
  for (const auto& k : cd.keys) {
    if (k.state <= state_)
      before = &k;
    else {
      after = &k;
      break;
    }
  }
  Placement p = before->placement;
  // Blends only between two keys; before the first or after the last, the nearest key holds. With
  // x = 0 at state 1 and x = 100 at state 5, state 2 gives t = 1/4 and x = 25. The divisor is
  // never 0, as after lies beyond state_ and before does not.
  if (after && before->state <= state_) {
    double t = double(state_ - before->state) / double(after->state - before->state);
    const Placement& a = before->placement;
    const Placement& b = after->placement;
    p.x = a.x + (b.x - a.x) * t;
    p.y = a.y + (b.y - a.y) * t;
    // Degrees are blended as plain numbers, not along the shorter arc: 170 to 190 passes 180,
    // while 170 to -170 passes 0.
    p.rotation = a.rotation + (b.rotation - a.rotation) * t;
    p.scaleX = a.scaleX + (b.scaleX - a.scaleX) * t;
    p.scaleY = a.scaleY + (b.scaleY - a.scaleY) * t;
    p.alpha = a.alpha + (b.alpha - a.alpha) * t;
  }
  c.x = p.x;
  c.y = p.y;
  c.setRotation(p.rotation);
  c.scaleX = p.scaleX;
  c.scaleY = p.scaleY;
  c.alpha = p.alpha;
}

// Children that live in both states keep their instance, with its own state and handlers, and only
// get their keys applied. When the set changes, the list is rebuilt in definition order.
void Element::syncChildren(std::vector<Element*>& built) {
  std::vector<std::shared_ptr<Element>> next;
  bool changed = false;
  for (const auto& cd : def_->children) {
    auto existing = std::find_if(children_.begin(), children_.end(),
                                 [&](const auto& c) { return c->fromDef_ == &cd; });
    bool lives = cd.states.contains(state_);
    if (existing != children_.end()) {
      if (lives) {
        applyKeys(cd, **existing);
        next.push_back(*existing);
      } else {
        changed = true;
      }
      continue;
    }
    if (!lives) continue;
    auto c = stage_->create(cd.className, cd.name);
    if (!c) continue;
    c->fromDef_ = &cd;
    c->x = cd.placement.x;
    c->y = cd.placement.y;
    c->setRotation(cd.placement.rotation);
    c->scaleX = cd.placement.scaleX;
    c->scaleY = cd.placement.scaleY;
    c->alpha = cd.placement.alpha;
    // Set only at building, so a child that code hides stays hidden through later states.
    c->visible = cd.visible;
    // A new child may already be playing; this adds it to the counts above.
    c->setParent(this);
    applyKeys(cd, *c);
    built.push_back(c.get());
    next.push_back(std::move(c));
    changed = true;
  }
  if (!changed) return;  // keep any stacking order set by code
  std::vector<std::shared_ptr<Element>> leaving;
  for (auto& c : children_) {
    if (!c->fromDef_) {
      next.push_back(c);  // children added by code stay, on top
    } else if (std::find(next.begin(), next.end(), c) == next.end()) {
      leaving.push_back(c);
    }
  }
  // The new list is in place before any removal script runs, and leaving keeps the removed
  // children alive until then.
  children_ = std::move(next);
  for (auto& c : leaving) c->detach();
}

// Unlinks first, so the removal script sees no parent. Descendants keep their links, so the
// subtree stays whole and can be added again.
void Element::detach() {
  setParent(nullptr);
  notifyRemoved();
}

void Element::notifyRemoved() {
  auto keepAlive = shared_from_this();
  if (behaviour_) behaviour_->onRemoved();
  std::vector<std::shared_ptr<Element>> snapshot = children_;
  for (auto& c : snapshot) c->notifyRemoved();
}

void Element::on(PointerKind kind, const std::string& key, PointerHandler fn) {
  auto& list = handlers_[kind];
  for (const auto& h : list)
    if (h.first == key) return;
  list.emplace_back(key, std::move(fn));
}

void Element::off(PointerKind kind, const std::string& key) {
  auto it = handlers_.find(kind);
  if (it == handlers_.end()) return;
  std::erase_if(it->second, [&](const auto& h) { return h.first == key; });
}

bool Element::listens(PointerKind kind, const std::string& key) const {
  auto it = handlers_.find(kind);
  if (it == handlers_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const auto& h) { return h.first == key; });
}

bool Element::listens(PointerKind kind) const {
  auto it = handlers_.find(kind);
  // The list can exist and be empty once its handlers have been taken off.
  return it != handlers_.end() && !it->second.empty();
}

void Element::arm(PointerKind kind, const std::string& key, PointerHandler fn) {
  buttonMode = true;
  tabEnabled = false;
  on(kind, key, std::move(fn));
}

void Element::dispatch(const PointerEvent& ev) {
  auto it = handlers_.find(ev.kind);
  if (it == handlers_.end()) return;
  auto snapshot = it->second;  // a handler may add or remove handlers
  for (auto& h : snapshot) {
    // Skips a handler that an earlier one removed during this event; a newly added one waits for
    // the next.
    if (!listens(ev.kind, h.first)) continue;
    h.second(ev);
  }
}

Transform Element::localTransform() const {
  return Transform::place(x, y, rotation_, scaleX, scaleY);
}

// Each ancestor is multiplied on the left, so a point passes through this element's placement
// first and the topmost one last.
Transform Element::stageTransform() const {
  Transform t = localTransform();
  for (const Element* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
  return t;
}

// An estimate from the byte count, not measured glyphs: 10 bytes at size 20 give 112.
static double textWidth(const Art& a, const std::string& s) {
  return 0.56 * a.size * double(s.size());
}

static Rect artBounds(const Art& a, const std::string& dynamicText) {
  double pad = a.stroke ? a.strokeWidth / 2 : 0;
  switch (a.kind) {
    case ShapeKind::Svg:
      // A picture only: where an element answers and how far it reaches is the class's own
      // geometry (hit areas, hitOnly shapes, text), not the paint.
      return {};
    case ShapeKind::Rect:
    case ShapeKind::Image:
      return {a.x - pad, a.y - pad, a.w + 2 * pad, a.h + 2 * pad};
    // For ellipses x, y is the centre and w, h are radii: centre 50, 50 with radii 20 and 10 gives
    // the box 30, 40, 40, 20 without a stroke.
    case ShapeKind::Ellipse:
      return {a.x - a.w - pad, a.y - a.h - pad, 2 * (a.w + pad), 2 * (a.h + pad)};
    case ShapeKind::Polygon:
    case ShapeKind::Line: {
      // Points alternate x and y, and there must be at least one pair.
      double l = a.points[0], t = a.points[1], r = l, b = t;
      for (size_t i = 0; i + 1 < a.points.size(); i += 2) {
        l = std::min(l, a.points[i]);
        r = std::max(r, a.points[i]);
        t = std::min(t, a.points[i + 1]);
        b = std::max(b, a.points[i + 1]);
      }
      // The padding also gives a level or upright line some thickness; with none its box would
      // count as empty and drop out of united().
      if (a.kind == ShapeKind::Line) pad = a.strokeWidth / 2;
      return {l - pad, t - pad, r - l + 2 * pad, b - t + 2 * pad};
    }
    case ShapeKind::Text: {
      const std::string& s = a.dynamic ? dynamicText : a.text;
      // A positive w is a fixed box starting at x. Otherwise the estimated width is used and
      // alignment moves the left edge: x = 100 and width 112, centred, starts at 44.
      double w = a.w > 0 ? a.w : textWidth(a, s);
      double left = a.x;
      if (a.w <= 0 && a.align == TextAlign::Center) left -= w / 2;
      if (a.w <= 0 && a.align == TextAlign::Right) left -= w;
      return {left, a.y, w, a.size * 1.2};
    }
  }
  return {};
}

Rect Element::ownBounds() const {
  Rect r;
  for (const auto& a : def_->art)
    if (a.states.contains(state_)) r = r.united(artBounds(a, text));
  if (def_->hit.kind == HitKind::Rect)
    r = r.united({def_->hit.x, def_->hit.y, def_->hit.w, def_->hit.h});
  if (def_->hit.kind == HitKind::Ellipse)
    r = r.united(
        {def_->hit.x - def_->hit.w, def_->hit.y - def_->hit.h, 2 * def_->hit.w, 2 * def_->hit.h});
  return r;
}

Rect Element::stageBounds() const {
  Rect r = stageTransform().apply(ownBounds());
  // A hidden child is left out with its whole subtree; this element's own visible flag is not
  // looked at.
  for (const auto& c : children_)
    if (c->visible) r = r.united(c->stageBounds());
  return r;
}

// An explicit hit rectangle or ellipse leaves the children out.
Rect Element::hitBounds() const {
  if (def_->hit.kind == HitKind::Rect || def_->hit.kind == HitKind::Ellipse)
    return stageTransform().apply(ownBounds());
  return stageBounds();
}

// Even-odd rule: counts the edges crossed to the right of p. In a square from 0 to 10, the point
// 5, 5 crosses only the right side, so it is inside. The uneven comparison counts a shared corner
// once and skips level edges, which would divide by zero.
static bool inPolygon(const std::vector<double>& pts, Point p) {
  bool inside = false;
  size_t n = pts.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    double xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
    if ((yi > p.y) != (yj > p.y) && p.x < (xj - xi) * (p.y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

static bool nearLine(const std::vector<double>& pts, Point p, double halfWidth) {
  for (size_t i = 0; i + 3 < pts.size(); i += 2) {
    double ax = pts[i], ay = pts[i + 1], bx = pts[i + 2], by = pts[i + 3];
    double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // The clamp keeps the nearest point on the segment, which rounds the ends: from 0, 0 to 10, 0
    // the point 13, 4 is 5 away from the end. A segment of no length is treated as a point.
    double t = len2 > 0 ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / len2, 0.0, 1.0) : 0;
    double qx = ax + t * dx - p.x, qy = ay + t * dy - p.y;
    if (qx * qx + qy * qy <= halfWidth * halfWidth) return true;
  }
  return false;
}

static bool inEllipse(double cx, double cy, double rx, double ry, Point p) {
  // Guards the divisions below; a flat ellipse contains nothing.
  if (rx <= 0 || ry <= 0) return false;
  double dx = (p.x - cx) / rx, dy = (p.y - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

bool Element::ownShapeContains(Point local) const {
  switch (def_->hit.kind) {
    case HitKind::None:
      return false;
    case HitKind::Rect:
      return Rect{def_->hit.x, def_->hit.y, def_->hit.w, def_->hit.h}.contains(local);
    case HitKind::Ellipse:
      return inEllipse(def_->hit.x, def_->hit.y, def_->hit.w, def_->hit.h, local);
    case HitKind::Art:
      break;
  }
  for (const auto& a : def_->art) {
    if (!a.states.contains(state_)) continue;
    switch (a.kind) {
      case ShapeKind::Rect:
      case ShapeKind::Image:
      case ShapeKind::Text:
        if (artBounds(a, text).contains(local)) return true;
        break;
      case ShapeKind::Ellipse:
        if (inEllipse(a.x, a.y, a.w, a.h, local)) return true;
        break;
      case ShapeKind::Polygon:
        if (inPolygon(a.points, local)) return true;
        break;
      case ShapeKind::Line:
        // At least 2 units to each side, so a line of width 1 can still be hit.
        if (nearLine(a.points, local, std::max(a.strokeWidth / 2, 2.0))) return true;
        break;
      case ShapeKind::Svg:
        break;
    }
  }
  return false;
}

// c must not be this element or one of its ancestors, or the walks up parent_ would not end. A
// child that already has a parent is removed from it first, with its removal scripts, even if that
// parent is this one. The entry runs once attached, and not again when the child is added later.
Element* Element::addChild(std::shared_ptr<Element> c) {
  if (!c) return nullptr;
  if (c->parent_) c->parent_->removeChild(c.get());
  c->setParent(this);
  children_.push_back(c);
  if (c->entryPending_) c->runEntry();
  return c.get();
}

void Element::removeChild(Element* c) {
  auto it =
      std::find_if(children_.begin(), children_.end(), [&](const auto& p) { return p.get() == c; });
  if (it == children_.end()) return;
  // Keeps the child alive after the erase, until its removal scripts are done.
  auto keep = *it;
  children_.erase(it);
  keep->detach();
}

void Element::setChildIndex(Element* c, std::size_t index) {
  auto it =
      std::find_if(children_.begin(), children_.end(), [&](const auto& p) { return p.get() == c; });
  if (it == children_.end()) return;
  auto keep = *it;
  children_.erase(it);
  // The index counts places after the child is taken out: moving a to 1 in a, b, c gives b, a, c.
  // Larger values put it on top.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
}

}  // namespace mg
