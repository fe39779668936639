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
// Overlaps of two controls' bounds thinner than this (units) are edges, not overlaps.
constexpr double kSliver = 6;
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
  bool full;     // its element is shown at full strength, not part way through a fade
  int order;     // its element's place in drawing order
};

// The text's colour laid over what lies behind it, as a stroke's middle shows it.
Color over(Color text, double alpha, Color behind) {
  auto mixed = [alpha](std::uint8_t t, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::lround(t * alpha + b * (1 - alpha)));
  };
  return {mixed(text.r, behind.r), mixed(text.g, behind.g), mixed(text.b, behind.b), 255};
}

// Elements are numbered in drawing order by every walk below, hidden ones included.
void collectTexts(const Element& e, std::vector<ShownText>& out, int& order) {
  const int place = order++;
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
      out.push_back({&e, &a, text, e.stageTransform().apply(Rect{x, a.y, w, h}), alpha * own,
                     alpha > 0.999, place});
    }
  }
  for (const auto& c : e.children()) collectTexts(*c, out, order);
}

// The last element drawn that takes every tap on the screen (a question, an offer, a notice
// over the game): what lies under it is out of play, and its dimmed words are not for reading.
// A press at each corner of the screen reaches it.
const Element* coverOf(const Stage& stage) {
  const Element* cover = nullptr;
  const double w = stage.width(), h = stage.height();
  for (Point p : {Point{2, 2}, Point{w - 2, 2}, Point{2, h - 2}, Point{w - 2, h - 2}}) {
    const Element* at = stage.hitTest(p);
    if (!at || at == stage.root() || (cover && at != cover)) return nullptr;
    cover = at;
  }
  return cover;
}

void placeOf(const Element& e, const Element* wanted, int& order, int& place) {
  if (&e == wanted) place = order;
  ++order;
  for (const auto& c : e.children()) placeOf(*c, wanted, order, place);
}

// What makes a screen another screen: the state of everything that acts (rooms, close-ups,
// puzzles, panels) and which texts stand on it. A wheel turned on, a clock counting on or the
// bar holding one item more is the same screen to the eye.
void screenKey(const Element& e, std::set<std::string>& key) {
  if (!e.visible || e.name == "content") return;
  if (e.behaviour()) key.insert(e.className() + ":" + std::to_string(e.state()));
  for (const auto& c : e.children()) screenKey(*c, key);
}

bool within(const Element* inner, const Element* outer) {
  for (const Element* p = inner; p; p = p->parent())
    if (p == outer) return true;
  return false;
}

int descendants(const Element& e) {
  int n = 0;
  for (const auto& c : e.children()) n += 1 + descendants(*c);
  return n;
}

// The screen's own controls a finger can reach: shown, answering a press or a tap, and what a
// press at their middle reaches. Backdrops that catch every tap (a panel's close control, a
// notice) are not buttons and may lie under them. What lies in a room view is left out: there a
// pick-up lies on the spot it opens from and a close-up over the room's spots by design.
void collectControls(const Stage& stage, const Element& e, const Rect& area, int cover,
                     std::vector<const Element*>& out, int& order) {
  const int place = order++;
  if (e.className().starts_with("Room")) {
    order += descendants(e);
    return;
  }
  double alpha = 1;
  if (place >= cover && shown(e, alpha) && alpha > 0.05 &&
      (e.listens(PointerKind::Press) || e.listens(PointerKind::Tap))) {
    const Rect r = e.hitBounds();
    const Element* reached = stage.hitTest({r.x + r.w / 2, r.y + r.h / 2});
    if (!r.empty() && r.intersects(area) && r.w * r.h <= area.w * area.h / 4 && reached &&
        within(reached, &e))
      out.push_back(&e);
  }
  for (const auto& c : e.children()) collectControls(stage, *c, area, cover, out, order);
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
  look(stage, where, nullptr);
}

void LooksCheck::moment(Stage& stage, const std::string& where) {
  look(stage, where, &stage.tweens());
}

void LooksCheck::look(const Stage& stage, const std::string& where, const Tweens* tweens) {
  if (!stage.root()) return;
  std::vector<ShownText> texts;
  int order = 0, cover = 0;
  collectTexts(*stage.root(), texts, order);
  const Rect area{0, 0, stage.width(), stage.height()};
  order = 0;
  if (const Element* c = coverOf(stage)) placeOf(*stage.root(), c, order, cover);
  auto inArea = [&area](const Rect& b) {
    return b.x < area.w && b.y < area.h && b.x + b.w > 0 && b.y + b.h > 0;
  };
  // The texts this look judges.
  const bool moment = tweens != nullptr;
  auto still = [tweens](const Element* e) {
    for (; e; e = e->parent())
      if (tweens->animating(*e)) return false;
    return true;
  };
  std::set<const ShownText*> judged;
  for (const ShownText& t : texts)
    if (inArea(t.box) && t.order >= cover &&
        (!moment || (t.full && !measured_.contains(keyOf(t)) && still(t.element))))
      judged.insert(&t);
  if (moment) {
    if (judged.empty()) return;
  } else {
    std::set<std::string> key{stage.root()->label()};
    screenKey(*stage.root(), key);
    for (const ShownText& t : texts) key.insert(keyOf(t));
    std::string joined;
    for (const std::string& k : key) joined += k + "|";
    if (!seen_.insert(std::hash<std::string>{}(joined)).second) return;
    controlsApart(stage, cover, where);
  }
  for (const ShownText* judging : judged) {
    const ShownText& t = *judging;
    measured_.insert(keyOf(t));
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
    if (!owner || !judged.contains(owner)) continue;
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

void lookAtTheScreen(Player& player, LooksCheck& looks, const Stage& stage,
                     const std::string& where) {
  // The title's snow falls over its words: a flake passing a letter is not the backdrop the
  // words are read against.
  const bool snowing = stage.root()->child("snow") != nullptr;
  if (snowing) player.run("set Ads.snow.visible false");
  looks.screen(stage, where);
  if (snowing) player.run("set Ads.snow.visible true");
}

void lookOffTheWalkthrough(Player& player, LooksCheck& looks, const Stage& stage) {
  // Each stop: the lines that open it, then the lines that leave it.
  struct Stop {
    std::string name;
    std::vector<std::string> open, leave;
  };
  const std::vector<Stop> stops = {
      {"the in-game menu", {"tap Ads.menubtn"}, {}},
      {"the in-game menu, muted",
       {"tap Ads.menubg.bg_snd"},
       {"tap Ads.menubg.bg_snd", "tap Ads.menubg.closeGame"}},
      {"the how-to-play overlay", {"tap Ads.howTo.mc"}, {"tap Ads.insbg.closer.mc"}},
      {"the walkthrough offer", {"tap Ads.walk_btn"}, {"tap Ads.watch_vid.vidNo_Btn"}},
      {"the rewarded video",
       {"tap Ads.walk_btn", "wait 600", "tap Ads.watch_vid.vid_Btn"},
       {"wait 5000"}},
      {"the offline notice", {"network off", "wait 2600"}, {"network on"}},
      {"the title with a saved game", {"tap Ads.menubtn", "wait 600", "tap Ads.menubg.hm_btn"}, {}},
      {"the title menu", {"tap Ads.menubtn1"}, {"tap Ads.menubg1.closeTitle"}},
      {"the question before a new game",
       {"tap Ads.play_btn"},
       {"tap Ads.newGame.no_btn", "wait 600", "tap Ads.loadbtn"}},
  };
  for (const Stop& stop : stops) {
    for (const std::string& line : stop.open) player.run(line);
    player.waitMs(600);
    lookAtTheScreen(player, looks, stage, stop.name);
    for (const std::string& line : stop.leave) player.run(line);
    player.waitMs(600);
  }
  player.settle();
  player.run("expect Ads.label main");
}

void LooksCheck::controlsApart(const Stage& stage, int cover, const std::string& where) {
  const Rect area{0, 0, stage.width(), stage.height()};
  std::vector<const Element*> controls;
  int order = 0;
  collectControls(stage, *stage.root(), area, cover, controls, order);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const Element *a = controls[i], *b = controls[j];
      if (within(a, b) || within(b, a)) continue;
      const Rect ra = a->hitBounds(), rb = b->hitBounds();
      const double w = std::min(ra.x + ra.w, rb.x + rb.w) - std::max(ra.x, rb.x);
      const double h = std::min(ra.y + ra.h, rb.y + rb.h) - std::max(ra.y, rb.y);
      // The boxes are drawn bounds: a sliver thinner than a fingertip's edge lies where a frame
      // or a rounded corner already parts them (the bar's frame over its last icon).
      if (w < kSliver || h < kSliver) continue;
      note(a->className() + " " + a->name + " over " + b->className() + " " + b->name,
           a->className() + " (" + a->path() + ") and " + b->className() + " (" + b->path() +
               ") overlap by " + formatReal(std::round(w)) + " x " + formatReal(std::round(h)) +
               " units, first on: " + where);
    }
  }
}

}  // namespace mg::playthrough
