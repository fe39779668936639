#pragma once
// Value animation: a property of an element moves to a target over a duration with an ease.
// Values update on every display tick; the end value and the completion land exactly on time.

#include <memory>
#include <string>
#include <vector>

#include "runtime/callback.h"
#include "runtime/scheduler.h"

namespace mg {

class Element;

enum class Ease { Linear, SineIn, SineOut, SineInOut, BounceOut, QuadOut };

double applyEase(Ease ease, double t);  // t in [0, 1]

// "x", "y", "scaleX", "scaleY", "scale" (both), "alpha", "rotation", or a named number.
bool readProperty(const Element& e, const std::string& prop, double& out);
void writeProperty(Element& e, const std::string& prop, double value);

struct TweenSpec {
  std::string property;
  double to = 0;
};

class Tweens {
 public:
  explicit Tweens(Scheduler& s) : scheduler_(s) {}
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Starts one animation of several properties. A new animation of a property that is
  // already animating on the same element takes it over; the old one stops without completing.
  void to(Element& e, double ms, std::vector<TweenSpec> props, Ease ease = Ease::Linear,
          Callback<void()> onComplete = nullptr);
  void stopAll(Element& e);
  bool animating(const Element& e) const;
  std::size_t count() const { return tweens_.size(); }

  // Called each display tick by the stage.
  void update();

 private:
  struct Track {
    std::string property;
    double from, to;
  };
  struct Tween {
    std::uint64_t id;
    std::weak_ptr<Element> target;
    double startMs, durationMs;
    Ease ease;
    std::vector<Track> tracks;
    Callback<void()> onComplete;
    TimerId timer = 0;
  };
  void finish(std::uint64_t id);
  Scheduler& scheduler_;
  std::vector<Tween> tweens_;
  std::uint64_t nextId_ = 1;
};

}  // namespace mg
