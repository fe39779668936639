/*
 * Drifts snowflakes in depth layers over a slideshow of pictures that fade in behind them. The
 * flake settings are bound in onCreate and read once by initialise, which builds the element tree
 * and registers the tick; entering a screen, a false write to the inspector setting or a load
 * triggers it. From then on update glides wind and gravity, applies a requested resize, advances
 * the fade, moves the flakes and counts down to the next slide. Setters for size, wind and gravity
 * only leave a target for update to reach. Picture loads report through callbacks, and request_
 * decides which report still counts.
 */
#include "game/effects/snow.h"

#include <cctype>
#include <cmath>

#include "runtime/stage.h"

namespace mg::game::effects {

namespace {

constexpr const char* kDefaultSample = "SnowFlake";  // a white disc of radius 5
constexpr const char* kLayerClass = "SnowLayer";     // an empty holder
constexpr const char* kPictureClass = "SnowPicture";

double uniform(std::mt19937& r) {
  return std::uniform_real_distribution<double>(0.0, 1.0)(r);
}

}  // namespace

// --- The slideshow list --------------------------------------------------------------------------

std::optional<double> leadingNumber(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" are numbers while "-" and "." are
  // not.
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  // std::stod throws when it finds no number, so text without digits has to leave here.
  if (digits == 0) return std::nullopt;
  // An exponent counts only when digits follow it.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // j looks ahead while i stays put: "3em" keeps i behind the 3 and yields 3, whereas "3e2px"
    // moves it past the exponent and yields 300.
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      i = j;
    }
  }
  return std::stod(s.substr(start, i - start));
}

std::vector<SlideEntry> parseSlideList(const std::string& xml) {
  std::vector<SlideEntry> out;
  std::size_t i = 0;
  while ((i = xml.find('<', i)) != std::string::npos) {
    ++i;
    if (i >= xml.size()) break;
    char c = xml[i];
    if (c == '/' || c == '?' || c == '!') {
      // Closing tags, declarations and comments carry no entry.
      std::size_t end =
          c == '!' && xml.compare(i, 3, "!--") == 0 ? xml.find("-->", i) : xml.find('>', i);
      // An unterminated tag or comment ends the scan; the entries gathered so far are still
      // returned.
      if (end == std::string::npos) break;
      i = end + 1;
      continue;
    }
    while (i < xml.size() && !std::isspace(static_cast<unsigned char>(xml[i])) && xml[i] != '>' &&
           xml[i] != '/')
      ++i;
    SlideEntry entry;
    for (;;) {
      while (i < xml.size() && std::isspace(static_cast<unsigned char>(xml[i]))) ++i;
      if (i >= xml.size() || xml[i] == '>' || xml[i] == '/') break;
      std::size_t nameStart = i;
      while (i < xml.size() && xml[i] != '=' && xml[i] != '>' &&
             !std::isspace(static_cast<unsigned char>(xml[i])))
        ++i;
      std::string name = xml.substr(nameStart, i - nameStart);
      while (i < xml.size() && std::isspace(static_cast<unsigned char>(xml[i]))) ++i;
      // A name without a value is dropped, and the loop head then decides whether the tag goes on
      // or ends.
      if (i >= xml.size() || xml[i] != '=') continue;
      ++i;
      while (i < xml.size() && std::isspace(static_cast<unsigned char>(xml[i]))) ++i;
      // An unquoted value stops the reading of this tag, but the attributes already read are kept
      // and the entry is still pushed.
      if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\'')) break;
      char quote = xml[i++];
      std::size_t end = xml.find(quote, i);
      if (end == std::string::npos) break;
      entry[name] = xml.substr(i, end - i);
      i = end + 1;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

// --- Creation and initialisation -----------------------------------------------------------------

void SnowEffect::onCreate() {
  // Requested and actual size start equal, so the first update sees no resize.
  requestedWidth_ = width_ = stage().width();
  requestedHeight_ = height_ = stage().height();
  self().scaleX = self().scaleY = 1;
  // Whatever the editor drew as a preview is not part of the effect.
  while (!self().children().empty()) self().removeChild(self().children().back().get());
  bindSettings();
}

void SnowEffect::onEnter(int state) {
  // Placed in a screen, the effect starts with the settings in force, as after the editor's
  // closing write.
  if (state == 1) setComponentInspectorSetting(false);
}

void SnowEffect::onRemoved() {
  // The key is empty until initialise has registered the tick, and it is cleared afterwards, so a
  // second removal does nothing.
  if (!tickKey_.empty()) stage().offTick(tickKey_);
  tickKey_.clear();
}

void SnowEffect::setComponentInspectorSetting(bool on) {
  if (!on && !initialised_) initialise();
}

std::shared_ptr<Element> SnowEffect::make(const std::string& className, const std::string& name) {
  return stage().create(className, name);
}

// Ticks per second, by which seconds become tick counts: 10 seconds at a rate of 30 is 300 ticks.
int SnowEffect::rate() const {
  return scheduler().frameRate();
}

void SnowEffect::initialise() {
  initialised_ = true;
  loaderContainer_ = self().addChild(make(kLayerClass, "loaderContainer"));
  bgLoader_ = loaderContainer_->addChild(make(kPictureClass, "bgLoader"));
  bgLoader_->visible = false;

  // From here on the setting holds flakes per layer instead of the total: 1000 becomes 1 +
  // floor(31.25) = 32, or 1024 over 32 layers. A second pass would shrink it again to 2, which is
  // why initialise must run only once. Even a total of 0 leaves one flake per layer.
  numOfFlakes = 1 + std::floor(numOfFlakes / kLayers);
  const int perLayer = flakesPerLayer();

  // The samples, last to first: a library class by its name, or the plain white disc.
  struct Sample {
    std::string cls;
    double w, h;
  };
  std::vector<Sample> samples;
  // Walking backwards and inserting at the front keeps the order of flakeSamples. A name the
  // library lacks falls back to the default sample.
  for (auto it = flakeSamples.rbegin(); it != flakeSamples.rend(); ++it)
    samples.insert(samples.begin(), {stage().library().find(*it) ? *it : kDefaultSample, 0, 0});
  if (samples.empty()) samples.push_back({kDefaultSample, 0, 0});
  for (Sample& s : samples) {
    // The probe is created only to be measured and never joins the tree; if it cannot be made, the
    // sample counts as 0 by 0.
    auto probe = make(s.cls, "");
    Rect b = probe ? probe->ownBounds() : Rect{};
    s.w = b.w;
    s.h = b.h;
  }

  // container_ is a raw pointer, so holder must own the element until it is added to the effect
  // below. Adding it after loaderContainer_ places the snow later in the child order than the
  // pictures.
  auto holder = make(kLayerClass, "container");
  container_ = holder.get();
  container_->mouseEnabled = container_->mouseChildren = false;
  flakes_.assign(kLayers, {});
  flakeBmpd_.clear();
  for (int d = 0; d < kLayers; ++d) {
    auto layerElement = make(kLayerClass, "layer" + std::to_string(d));
    Element* layer = container_->addChild(layerElement);
    layer->mouseEnabled = layer->mouseChildren = false;
    const double b = blur(d);
    // Index of this layer's first picture; with 3 samples, layer 2 starts at 6.
    const std::size_t first = flakeBmpd_.size();
    for (const Sample& s : samples)
      flakeBmpd_.push_back({s.cls, size(d) / 6, b, 1 + static_cast<int>(2 * b + s.w),
                            1 + static_cast<int>(2 * b + s.h), b + s.w / 2, b + s.h / 2});
    for (int i = 0; i < perLayer; ++i) {
      // Samples take turns within a layer: with 3 of them, flakes 0, 1, 2, 3 use samples 0, 1, 2,
      // 0. The reference stays valid because flakeBmpd_ does not grow inside this loop.
      const FlakePicture& pic = flakeBmpd_[first + static_cast<std::size_t>(i) % samples.size()];
      auto flake = make(pic.sampleClass, "");
      if (!flake) continue;
      flake->scaleX = flake->scaleY = pic.scale;
      if (pic.blur > 0) {
        Filter f;
        f.kind = Filter::Kind::Blur;
        f.blurX = f.blurY = pic.blur;
        flake->filters.push_back(f);
      }
      flake->mouseEnabled = flake->mouseChildren = false;
      const double x = uniform(random_) * width_, y = uniform(random_) * height_;
      flake->x = x + pic.offsetX;
      flake->y = y + pic.offsetY;
      // A constant sideways drift between minus and plus the layer's size, so up to 6 per tick in
      // layer 0 (330 / 55) and under 0.5 in layer 31.
      const double speed = size(d) * (2 * uniform(random_) - 1);
      flakes_[d].push_back({layer->addChild(flake), speed, pic.offsetX, pic.offsetY});
    }
  }
  self().addChild(holder);

  // The object's address keeps the keys of several live effects apart.
  tickKey_ = "snow:" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
  std::weak_ptr<Element> alive = self().weak_from_this();
  stage().onTick(tickKey_, [this, alive] {
    if (!alive.expired()) update();
  });
}

// --- Every tick ----------------------------------------------------------------------------------

void SnowEffect::update() {
  wind_.step();
  gravity_.step();

  // The flakes still stand in the old area this tick: they wrap at its edges, then scale.
  double kx = 1, ky = 1, oldWidth = width_, oldHeight = height_;
  if (requestedWidth_ != width_ || requestedHeight_ != height_) {
    // The ratios need the old size, so they are taken before width_ and height_ change. Going from
    // 800 to 1200 wide gives kx = 1.5, and a flake at x = 400 lands at 600.
    kx = requestedWidth_ / width_;
    ky = requestedHeight_ / height_;
    width_ = requestedWidth_;
    height_ = requestedHeight_;
    resizeLoader();
    // The snapshot is only stretched along during a fade; loader_ is fitted afresh by
    // resizeLoader, which reads the new size.
    if (transitionCnt_ >= 0 && bgLoader_ && !bgLoader_->text.empty()) {
      bgLoader_->scaleX *= kx;
      bgLoader_->scaleY *= ky;
      bgLoader_->x *= kx;
      bgLoader_->y *= ky;
    }
    // The flip below turns this into 1, so the far layers move on this tick too. Otherwise they
    // would miss the rescaling, as kx and ky hold for a single tick.
    ticker_ = 0;
  }

  if (transitionCnt_ >= 0) {
    // The count falls to 0, where alpha reaches 1, and then to -1, which marks that no fade is
    // running. At a rate of 30 and 2 seconds, a count of 30 gives alpha 0.5.
    if (loader_) loader_->alpha = 1 - transitionCnt_ / (rate() * transitionDuration);
    --transitionCnt_;
  }

  // Off stage, both the flakes and the slide timer stand still, while wind, gravity and the fade
  // above carry on.
  if (!container_ || !container_->onStage()) return;
  ticker_ = 1 - ticker_;

  const double w = wind_.value, g = gravity_.value;
  for (int d = 0; d < kLayers; ++d) {
    const bool far = d >= kNearLayers;
    if (far && ticker_ != 1) continue;
    // Far layers move every second tick and so take a double step, which keeps their average
    // speed. With gravity 0.4, layer 0 falls 6 * 0.4 = 2.4 per tick.
    const double k = far ? 2 : 1, s = size(d);
    for (Flake& f : flakes_[d]) {
      double x = flakeX(f) + k * (f.speed + s * w);
      double y = flakeY(f) + k * s * g;
      if (y > oldHeight) y = kWrap;
      if (x > oldWidth)
        x = kWrap;
      else if (x < kWrap)
        x = oldWidth;
      // Wrapping worked on the sample's corner position in the old area; scaling comes next, and
      // the offset is added last because it does not scale.
      f.element->x = x * kx + f.offsetX;
      f.element->y = y * ky + f.offsetY;
    }
  }

  // A negative count means the next slide is due. The list is tested first because load without a
  // list would have nothing to show.
  if (loadCnt_ < 0 && loadList_) load();
  if (loadCnt_ >= 0) --loadCnt_;
}

// --- The slideshow -------------------------------------------------------------------------------

void SnowEffect::load(std::optional<std::vector<SlideEntry>> list) {
  // The code below needs loaderContainer_ and bgLoader_, which initialise creates.
  if (!initialised_) initialise();
  if (list) loadList_ = std::move(list);
  if (!loadList_ || loadList_->empty()) return;

  const SlideEntry entry = (*loadList_)[loadId_];
  // Advances before anything is loaded, so a picture that fails does not hold up the show; the
  // last entry leads back to 0.
  loadId_ = (loadId_ + 1) % loadList_->size();
  auto attr = [&entry](const char* name) -> std::optional<double> {
    auto it = entry.find(name);
    return it == entry.end() ? std::nullopt : leadingNumber(it->second);
  };

  std::optional<double> duration = attr("duration");
  // A missing or unreadable duration, or one of 3 seconds or less, becomes 10: "3" gives 10, "3.5"
  // stays 3.5.
  double seconds = duration && *duration > 3 ? *duration : 10;
  loadCnt_ = static_cast<int>(seconds * rate());
  // An entry without wind or gravity leaves the present value or glide alone.
  if (auto v = attr("wind")) setWind(*v);
  if (auto v = attr("gravity")) setGravity(*v);

  PictureLoader* pictures = stage().services().pictures;
  if (loader_) {
    // The picture going away stays as the snapshot under the next one while it fades in.
    if (!pictureAddress_.empty() && pictureW_ > 0 && pictureH_ > 0) {
      const double s = coverScale(pictureW_, pictureH_);
      bgLoader_->text = pictureAddress_;
      bgLoader_->numbers["w"] = pictureW_;
      bgLoader_->numbers["h"] = pictureH_;
      bgLoader_->scaleX = bgLoader_->scaleY = s;
      bgLoader_->x = (width_ - pictureW_ * s) / 2;
      bgLoader_->y = (height_ - pictureH_ * s) / 2;
      bgLoader_->visible = true;
    }
    if (pictures && !pictureAddress_.empty()) pictures->unload(pictureAddress_);
  } else {
    loader_ = loaderContainer_->addChild(make(kPictureClass, "loader"));
    loader_->alpha = 0;
  }

  // A new number makes reports from earlier loads stale. It is taken before the call to load, so a
  // report made during that call matches too.
  const unsigned request = ++request_;
  auto it = entry.find("url");
  const std::string url = it == entry.end() ? "" : it->second;
  if (!pictures) return;
  std::weak_ptr<Element> alive = self().weak_from_this();
  pictures->load(
      url,
      [this, alive, request, url](int w, int h) {
        if (alive.expired() || request != request_) return;
        pictureAddress_ = url;
        pictureW_ = w;
        pictureH_ = h;
        pictureLoaded(request, w, h);
      },
      [this, alive, request](const std::string& error) {
        if (!alive.expired()) finishLoad(request, error);
      });
}

void SnowEffect::pictureLoaded(unsigned request, int w, int h) {
  // Puts the snow back under the effect if it has been moved to another parent.
  if (container_ && container_->parent() != &self())
    self().addChild(container_->shared_from_this());
  loader_->text = pictureAddress_;
  loader_->numbers["w"] = w;
  loader_->numbers["h"] = h;
  finishLoad(request, "OK");
}

void SnowEffect::finishLoad(unsigned request, const std::string& result) {
  if (request != request_) return;
  ++request_;  // both listeners go
  // A failed load starts no fade; the timer set in load still brings the next entry.
  if (result != "OK") return;
  loader_->alpha = 0;
  transitionCnt_ = static_cast<int>(rate() * transitionDuration);
  resizeLoader();
}

// The larger ratio covers the area without gaps: a 400 by 400 picture in 800 by 600 gets max(2,
// 1.5) = 2, and centring puts its top at (600 - 800) / 2 = -100.
double SnowEffect::coverScale(double w, double h) const {
  return std::max(width_ / w, height_ / h);
}

void SnowEffect::resizeLoader() {
  // Until a picture has arrived its size is 0, and coverScale would divide by it.
  if (!loader_ || pictureW_ <= 0 || pictureH_ <= 0) return;
  const double s = coverScale(pictureW_, pictureH_);
  loader_->scaleX = loader_->scaleY = s;
  loader_->x = (width_ - pictureW_ * s) / 2;
  loader_->y = (height_ - pictureH_ * s) / 2;
}

// --- Console -------------------------------------------------------------------------------------

void SnowEffect::bindSettings() {
  Fields& f = fields;
  f.bind("numOfFlakes", numOfFlakes);
  f.bind("blurCoeff", blurCoeff);
  f.bind("transitionDuration", transitionDuration);
  f.bind(
      "flakeSamples",
      [this] {
        ValueList l;
        for (const auto& s : flakeSamples) l.push_back(Value(s));
        return Value(std::move(l));
      },
      [this](const Value& v) {
        flakeSamples.clear();
        for (const Value& s : v.asList()) flakeSamples.push_back(s.asText());
      });
  f.bind(
      "componentInspectorSetting", [] { return Value(); },
      [this](const Value& v) { setComponentInspectorSetting(v.asBool()); });
  f.bind(
      "wind", [this] { return Value(wind()); }, [this](const Value& v) { setWind(v.asReal()); });
  f.bind(
      "gravity", [this] { return Value(gravity()); },
      [this](const Value& v) { setGravity(v.asReal()); });
  // A write only records the request, so reading the width back gives the old value until the next
  // update.
  f.bind(
      "width", [this] { return Value(width()); }, [this](const Value& v) { setWidth(v.asReal()); });
  f.bind(
      "height", [this] { return Value(height()); },
      [this](const Value& v) { setHeight(v.asReal()); });
  // Bound with a getter alone, like loadCnt, since update and the load steps own these counters.
  f.bind("transitionCnt", [this] { return Value(transitionCnt_); });
  f.bind("loadCnt", [this] { return Value(loadCnt_); });
  // `call @SnowEffect.load [XML]`: a new list from an XML text, then the next entry.
  f.op("load", [this](const ValueList& args) {
    if (args.empty())
      load();
    else
      load(parseSlideList(args[0].asText()));
  });
}

void registerEffects(BehaviourRegistry& registry) {
  registry.add<SnowEffect>("SnowEffect");
}

}  // namespace mg::game::effects
