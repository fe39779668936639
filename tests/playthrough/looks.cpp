#include "tests/playthrough/looks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/render/canvas.h"

namespace mg::playthrough {

namespace {

// Channel differences below this are the rasteriser's rounding, not a glyph.
constexpr int kGlyphDifference = 12;
// Specks smaller than this (pixels) are dust of antialiasing.
constexpr std::size_t kSmallestPatch = 4;
// A patch is judged by the contrast half of its pixels reach.
constexpr double kPatchQuantile = 0.5;

// sRGB channel values in linear light, for every byte.
const std::vector<double>& linear() {
  static const std::vector<double> table = [] {
    std::vector<double> t(256);
    for (int v = 0; v < 256; ++v) {
      const double c = v / 255.0;
      t[static_cast<std::size_t>(v)] =
          c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table;
}

double luminance(Color c) {
  const std::vector<double>& l = linear();
  return 0.2126 * l[c.r] + 0.7152 * l[c.g] + 0.0722 * l[c.b];
}

bool shown(const Element& e, double& alpha) {
  alpha = 1;
  for (const Element* p = &e; p; p = p->parent()) {
    if (!p->visible) return false;
    alpha *= p->alpha;
  }
  return e.onStage();
}

struct ShownText {
  const Element* element;
  const Art* art;
  std::string text;
  Rect box;      // roughly where its words stand, stage units
  double alpha;  // the text's own colour's alpha times its element's, down the tree
};

// The text's colour laid over what lies behind it, as a stroke's middle shows it.
Color over(Color text, double alpha, Color behind) {
  auto mixed = [alpha](std::uint8_t t, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::lround(t * alpha + b * (1 - alpha)));
  };
  return {mixed(text.r, behind.r), mixed(text.g, behind.g), mixed(text.b, behind.b), 255};
}

void collectTexts(const Element& e, std::vector<ShownText>& out) {
  double alpha = 1;
  if (shown(e, alpha) && alpha > 0.05) {
    for (const Art& a : e.def().art) {
      if (a.kind != ShapeKind::Text || a.hitOnly || !a.states.contains(e.state())) continue;
      const std::string& text = a.dynamic ? e.text : a.text;
      if (text.empty()) continue;
      // A rough box: wide enough for the longest line, one line height a line.
      std::size_t lines = 1, longest = 0, run = 0;
      for (char ch : text) {
        if (ch == '\n') {
          ++lines;
          run = 0;
        } else if ((ch & 0xC0) != 0x80) {
          longest = std::max(longest, ++run);
        }
      }
      const double w = a.w > 0 ? a.w : 0.6 * a.size * static_cast<double>(longest);
      double x = a.x;
      if (a.w <= 0 && a.align == TextAlign::Center) x -= w / 2;
      if (a.w <= 0 && a.align == TextAlign::Right) x -= w;
      const double h = 1.25 * a.size * static_cast<double>(lines) * (a.w > 0 ? 3 : 1);
      const double own = a.fill ? a.fill->a / 255.0 : 1;
      out.push_back({&e, &a, text, e.stageTransform().apply(Rect{x, a.y, w, h}), alpha * own});
    }
  }
  for (const auto& c : e.children()) collectTexts(*c, out);
}

// What makes a screen another screen: the state of everything that acts (rooms, close-ups,
// puzzles, panels) and which texts stand on it. A wheel turned on, a clock counting on or the
// bar holding one item more is the same screen to the eye.
void screenKey(const Element& e, std::set<std::string>& key) {
  if (!e.visible || e.name == "content") return;
  if (e.behaviour()) key.insert(e.className() + ":" + std::to_string(e.state()));
  for (const auto& c : e.children()) screenKey(*c, key);
}

std::string quoted(const ShownText& t) {
  std::string s = t.text.substr(0, 40);
  std::replace(s.begin(), s.end(), '\n', ' ');
  return "'" + s + "' (" + t.element->path() + ")";
}

// A fault is the text's class and which of its texts: fixed once in the content.
std::string keyOf(const ShownText& t) {
  const auto& art = t.element->def().art;
  return t.element->className() + "#" + std::to_string(t.art - art.data());
}

}  // namespace

double contrastRatio(Color a, Color b) {
  double la = luminance(a), lb = luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

LooksCheck::LooksCheck(LooksRules rules) : rules_(rules) {
  withoutTexts_.texts = false;
}

void LooksCheck::note(const std::string& key, const std::string& fault) {
  faults_.emplace(key, fault);
}

std::set<std::string> LooksCheck::faults() const {
  std::set<std::string> out;
  for (const auto& [text, fault] : faults_) out.insert(fault);
  return out;
}

void LooksCheck::screen(const Stage& stage, const std::string& where) {
  if (!stage.root()) return;
  std::vector<ShownText> texts;
  collectTexts(*stage.root(), texts);
  const Rect area{0, 0, stage.width(), stage.height()};
  std::set<std::string> key{stage.root()->label()};
  screenKey(*stage.root(), key);
  for (const ShownText& t : texts) key.insert(keyOf(t));
  std::string joined;
  for (const std::string& k : key) joined += k + "|";
  if (!seen_.insert(std::hash<std::string>{}(joined)).second) return;
  for (const ShownText& t : texts) {
    const Rect& b = t.box;
    if (b.x >= area.w || b.y >= area.h || b.x + b.w <= 0 || b.y + b.h <= 0) continue;
    const Transform m = t.element->stageTransform();
    const double size = t.art->size * std::hypot(m.c, m.d);
    if (size < rules_.minTextUnits - 1e-6)
      note(keyOf(t) + " size", quoted(t) + " is " + formatReal(std::round(size * 10) / 10) +
                                   " units tall, first on: " + where);
  }

  ++painted_;
  const int w = static_cast<int>(stage.width()), h = static_cast<int>(stage.height());
  render::Canvas on(w, h), off(w, h);
  withTexts_.renderStage(stage, on);
  withoutTexts_.renderStage(stage, off);

  // Patches of glyph pixels, four-connected; each pixel's text colour, over what lies behind it,
  // is measured against that.
  std::vector<std::uint8_t> glyph(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* a = on.row(y);
    const std::uint32_t* b = off.row(y);
    for (int x = 0; x < w; ++x) {
      int most = 0;
      for (int s = 0; s < 24; s += 8)
        most = std::max(most, std::abs(int((a[x] >> s) & 0xFF) - int((b[x] >> s) & 0xFF)));
      glyph[static_cast<std::size_t>(y) * w + x] = most >= kGlyphDifference;
    }
  }
  std::vector<int> stack;
  std::vector<double> ratios;
  for (int start = 0; start < w * h; ++start) {
    if (glyph[static_cast<std::size_t>(start)] != 1) continue;
    ratios.clear();
    stack.assign(1, start);
    glyph[static_cast<std::size_t>(start)] = 2;
    double sx = 0, sy = 0;
    std::vector<int> patch;
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      const int px = p % w, py = p / w;
      sx += px;
      sy += py;
      patch.push_back(p);
      for (int q : {p - 1, p + 1, p - w, p + w}) {
        if (q < 0 || q >= w * h || (q % w != px && q / w != py)) continue;
        if (glyph[static_cast<std::size_t>(q)] != 1) continue;
        glyph[static_cast<std::size_t>(q)] = 2;
        stack.push_back(q);
      }
    }
    if (patch.size() < kSmallestPatch) continue;
    // Whose words these are: the text whose box holds the patch, else the nearest.
    const Point centre{sx / double(patch.size()), sy / double(patch.size())};
    const ShownText* owner = nullptr;
    double best = 1e18;
    for (const ShownText& t : texts) {
      const Rect& b = t.box;
      const double dx = std::max({b.x - centre.x, 0.0, centre.x - b.x - b.w});
      const double dy = std::max({b.y - centre.y, 0.0, centre.y - b.y - b.h});
      if (dx * dx + dy * dy < best) {
        best = dx * dx + dy * dy;
        owner = &t;
      }
    }
    if (!owner) continue;
    const Color colour = owner->art->fill.value_or(Color{0, 0, 0, 255});
    for (int p : patch) {
      const Color behind = off.color(p % w, p / w);
      ratios.push_back(contrastRatio(over(colour, owner->alpha, behind), behind));
    }
    const auto at = ratios.begin() + static_cast<long>(kPatchQuantile * (ratios.size() - 1));
    std::nth_element(ratios.begin(), at, ratios.end());
    if (*at >= rules_.minContrast) continue;
    const std::string name = owner ? quoted(*owner)
                                   : "a text at (" + formatReal(std::round(centre.x)) + ", " +
                                         formatReal(std::round(centre.y)) + ")";
    note((owner ? keyOf(*owner) : name) + " contrast", name + " stands out by only " +
                                                           formatReal(std::round(*at * 100) / 100) +
                                                           " : 1, first on: " + where);
  }
}

}  // namespace mg::playthrough
