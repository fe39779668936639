#pragma once
// Falling snow in 32 depth layers over an optional slideshow of background pictures.
//
// Near layers hold big, soft, fast flakes; far ones small, sharp, slow ones. Wind and gravity
// glide to a new value over 72 ticks. The slideshow cross-fades each picture in over the
// snapshot of the one before and scales it to cover the whole area.
//
// Flakes are never redrawn as shapes: every flake of a layer is the same sample at the same
// scale and blur, and the renderer filters such a leaf once and reuses it while it only moves.

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/behaviour.h"

namespace mg::game::effects {

// One entry of a slideshow list: the attributes of one XML element.
using SlideEntry = std::map<std::string, std::string>;
// Every element of an XML text with its attributes, in document order (the root included;
// entries without a `url` simply load nothing).
std::vector<SlideEntry> parseSlideList(const std::string& xml);
// A number from the leading numeric text of `s`, as a browser's parseFloat reads it; none when
// the text does not start with one.
std::optional<double> leadingNumber(const std::string& s);

class SnowEffect : public Behaviour {
  MG_BEHAVIOUR_KIND(SnowEffect, Behaviour)

  static constexpr int kLayers = 32;
  static constexpr int kNearLayers = 8;  // moved every tick; the rest every second tick
  static constexpr int kWindGravityTicks = 72;
  static constexpr double kWrap = -16;  // where a flake comes back in

  static double size(int depth) { return 330.0 / (55 + 20 * depth); }
  double blur(int depth) const { return depth <= 6 ? blurCoeff * (14 - 2 * depth) : 2 * blurCoeff; }

  // Settings, with their defaults; the editor writes them before initialisation.
  double numOfFlakes = 1000;
  std::vector<std::string> flakeSamples;
  double blurCoeff = 0.4;
  double transitionDuration = 2;

  void onCreate() override;
  void onEnter(int state) override;
  void onRemoved() override;

  // false initialises (once); true does nothing.
  void setComponentInspectorSetting(bool on);
  double wind() const { return wind_.value; }
  double gravity() const { return gravity_.value; }
  void setWind(double v) { wind_.start(v); }
  void setGravity(double v) { gravity_.start(v); }
  double width() const { return width_; }
  double height() const { return height_; }
  void setWidth(double w) { requestedWidth_ = w; }
  void setHeight(double h) { requestedHeight_ = h; }
  // With a list, makes it the slideshow; with or without one, moves to its next entry.
  void load(std::optional<std::vector<SlideEntry>> list = std::nullopt);
  // One tick: wind and gravity, the area, the cross-fade, the flakes, the slideshow timer.
  void update();

  bool initialised() const { return initialised_; }
  int flakesPerLayer() const { return static_cast<int>(numOfFlakes); }
  // Flake i of layer d: where its prerendered picture's corner stands, and its own speed.
  struct Flake {
    Element* element;
    double speed;
    double offsetX, offsetY;  // from the picture's corner to the sample's origin
  };
  // A sample prerendered for one layer: its bitmap's size and where the sample's origin lies.
  struct FlakePicture {
    std::string sampleClass;
    double scale, blur;
    int bitmapW, bitmapH;
    double offsetX, offsetY;
  };
  const std::vector<FlakePicture>& flakePictures() const { return flakeBmpd_; }
  const std::vector<Flake>& layer(int depth) const { return flakes_[depth]; }
  std::vector<Flake>& layer(int depth) { return flakes_[depth]; }
  double flakeX(const Flake& f) const { return f.element->x - f.offsetX; }
  double flakeY(const Flake& f) const { return f.element->y - f.offsetY; }
  Element* container() const { return container_; }
  Element* picture() const { return loader_; }     // the current background
  Element* snapshot() const { return bgLoader_; }  // the one before, under it
  int transitionCnt() const { return transitionCnt_; }
  int loadCnt() const { return loadCnt_; }
  std::size_t loadId() const { return loadId_; }

 private:
  struct Glide {
    double value = 0, from = 0, to = 0;
    int count = 0;
    void start(double target) {
      from = value;
      to = target;
      count = kWindGravityTicks;
    }
    void step() {
      if (count <= 0) return;
      --count;
      double t = 1 - static_cast<double>(count) / kWindGravityTicks;
      value = from + t * (to - from);
    }
  };

  void initialise();
  std::shared_ptr<Element> make(const std::string& className, const std::string& name);
  void bindSettings();
  void pictureLoaded(unsigned request, int w, int h);
  void finishLoad(unsigned request, const std::string& result);
  void resizeLoader();
  double coverScale(double w, double h) const;
  int rate() const;

  bool initialised_ = false;
  double width_ = 0, height_ = 0, requestedWidth_ = 0, requestedHeight_ = 0;
  Glide wind_{0, 0, 0, 0}, gravity_{0.4, 0.4, 0.4, 0};
  int ticker_ = 0;
  int transitionCnt_ = -1;
  std::optional<std::vector<SlideEntry>> loadList_;
  std::size_t loadId_ = 0;
  int loadCnt_ = -1;
  unsigned request_ = 0;  // the load whose news still counts
  std::string pictureAddress_;
  double pictureW_ = 0, pictureH_ = 0;

  Element* loaderContainer_ = nullptr;
  Element* bgLoader_ = nullptr;
  Element* loader_ = nullptr;
  Element* container_ = nullptr;
  std::vector<FlakePicture> flakeBmpd_;  // layer by layer, sample by sample
  std::vector<std::vector<Flake>> flakes_;
  std::mt19937 random_{20261224};
  std::string tickKey_;
};

void registerEffects(BehaviourRegistry& registry);

}  // namespace mg::game::effects
