/*
 * Animates element properties over time: to records start and end values and sets a timer, update
 * writes the values in between, and finish, run by that timer, writes the end values and calls
 * onComplete. Targets are held weakly, so a tween does not keep its element alive. A tween dropped
 * early has its timer cancelled with it.
 */
#include "runtime/tween.h"

#include <algorithm>
#include <cmath>

#include "runtime/element.h"

namespace mg {

double applyEase(Ease ease, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::SineIn:
      return 1 - std::cos(t * M_PI / 2);
    case Ease::SineOut:
      return std::sin(t * M_PI / 2);
    case Ease::SineInOut:
      return -(std::cos(M_PI * t) - 1) / 2;
    case Ease::QuadOut:
      return 1 - (1 - t) * (1 - t);
    // Four arcs of one parabola, shifted so that neighbours meet at 1. For example, t = 0.5 falls
    // in the second, becomes about -0.0455 and gives 0.0156 + 0.75 = 0.7656.
    case Ease::BounceOut: {
      const double n = 7.5625, d = 2.75;
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
      }
      if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
      }
      t -= 2.625 / d;
      return n * t * t + 0.984375;
    }
  }
  return t;
}

// "scale" reads scaleX for the pair. Names that are not built in are looked up in e.numbers, and
// an absent one gives false.
bool readProperty(const Element& e, const std::string& p, double& out) {
  if (p == "x")
    out = e.x;
  else if (p == "y")
    out = e.y;
  else if (p == "scaleX" || p == "scale")
    out = e.scaleX;
  else if (p == "scaleY")
    out = e.scaleY;
  else if (p == "alpha")
    out = e.alpha;
  else if (p == "rotation")
    out = e.rotation();
  else {
    auto it = e.numbers.find(p);
    if (it == e.numbers.end()) return false;
    out = it->second;
  }
  return true;
}

void writeProperty(Element& e, const std::string& p, double v) {
  if (p == "x")
    e.x = v;
  else if (p == "y")
    e.y = v;
  else if (p == "scaleX")
    e.scaleX = v;
  else if (p == "scaleY")
    e.scaleY = v;
  else if (p == "scale")
    e.scaleX = e.scaleY = v;
  else if (p == "alpha")
    e.alpha = v;
  else if (p == "rotation")
    e.setRotation(v);
  else
    e.numbers[p] = v;
}

// "scale" clashes with scaleX and scaleY because writing it sets both; those two do not clash with
// each other.
static bool sameProperty(const std::string& a, const std::string& b) {
  if (a == b) return true;
  auto scaleFamily = [](const std::string& s) {
    return s == "scale" || s == "scaleX" || s == "scaleY";
  };
  return (a == "scale" && scaleFamily(b)) || (b == "scale" && scaleFamily(a));
}

void Tweens::to(Element& e, double ms, std::vector<TweenSpec> props, Ease ease,
                Callback<void()> onComplete) {
  // Take over properties already animating on this element.
  for (auto& t : tweens_) {
    if (t.target.lock().get() != &e) continue;
    std::erase_if(t.tracks, [&](const Track& tr) {
      return std::any_of(props.begin(), props.end(),
                         [&](const TweenSpec& s) { return sameProperty(s.property, tr.property); });
    });
  }
  // A tween left without tracks is dropped and its onComplete does not run; one that keeps some
  // tracks goes on.
  std::vector<std::uint64_t> emptied;
  for (auto& t : tweens_)
    if (t.tracks.empty()) emptied.push_back(t.id);
  for (auto id : emptied) {
    auto it =
        std::find_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.id == id; });
    scheduler_.cancel(it->timer);
    tweens_.erase(it);
  }

  Tween t;
  t.id = nextId_++;
  t.target = e.weak_from_this();
  t.startMs = scheduler_.nowMs();
  t.durationMs = std::max(ms, 0.0);
  t.ease = ease;
  t.onComplete = std::move(onComplete);
  for (auto& p : props) {
    // Starting from the current value avoids a jump: x caught at 40 on its way to 100 leaves from
    // 40. A number not yet set starts at 0.
    double from = 0;
    if (p.property == "rotation") {
      from = e.rotation();
    } else if (!readProperty(e, p.property, from)) {
      from = 0;
    }
    t.tracks.push_back({p.property, from, p.to});
  }
  std::uint64_t id = t.id;
  // Captures the id, as the tween's address changes when the vector grows or shrinks. The callback
  // must not run inside after(), because the tween is stored only below.
  t.timer = scheduler_.after(t.durationMs, [this, id] { finish(id); });
  tweens_.push_back(std::move(t));
}

void Tweens::finish(std::uint64_t id) {
  auto it =
      std::find_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.id == id; });
  if (it == tweens_.end()) return;
  // Taken off the list before onComplete, which may start new tweens and so change the list.
  Tween t = std::move(*it);
  tweens_.erase(it);
  auto target = t.target.lock();
  if (!target) return;  // the element is gone: nothing left to finish
  for (auto& tr : t.tracks) writeProperty(*target, tr.property, tr.to);
  if (t.onComplete) t.onComplete();
}

void Tweens::update() {
  const double now = scheduler_.nowMs();
  for (auto& t : tweens_) {
    auto target = t.target.lock();
    if (!target) continue;
    // A zero duration counts as done, avoiding a division by zero. Linear from 10 to 20 over 200
    // ms, 50 ms in: progress 0.25, value 12.5.
    double progress = t.durationMs > 0 ? (now - t.startMs) / t.durationMs : 1.0;
    double k = applyEase(t.ease, progress);
    for (auto& tr : t.tracks) writeProperty(*target, tr.property, tr.from + (tr.to - tr.from) * k);
  }
  std::erase_if(tweens_, [&](const Tween& t) {
    if (!t.target.expired()) return false;
    scheduler_.cancel(t.timer);
    return true;
  });
}

// Leaves the properties at their present values and does not run onComplete.
void Tweens::stopAll(Element& e) {
  std::erase_if(tweens_, [&](const Tween& t) {
    if (t.target.lock().get() != &e) return false;
    scheduler_.cancel(t.timer);
    return true;
  });
}

bool Tweens::animating(const Element& e) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](const Tween& t) { return t.target.lock().get() == &e; });
}

}  // namespace mg
