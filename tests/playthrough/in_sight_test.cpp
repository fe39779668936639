// Clues and captions in plain sight. Wherever the walkthrough opens a close-up, every text the
// player must read there (the close-up's caption, and whatever a clue of the plan writes) is
// drawn wholly inside the close-up and on the shape it is written on, and nothing drawn after it
// lies over it. Boxes come from the element tree as it stands; text widths from the game's font.
// Checked on whatever art is current.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/plan/plan.h"
#include "game/plan/progression.h"
#include "runtime/content.h"
#include "tests/playthrough/player.h"

namespace mg {
namespace {

struct Painted {
  const Element* element;
  const Art* art;
  Rect box;  // stage units
  double alpha;
};

class Fonts {
 public:
  Fonts() { ready_ = TTF_Init() == 0; }
  ~Fonts() {
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    if (ready_) TTF_Quit();
  }
  double width(const std::string& s, double size, bool bold) {
    const int px = std::max(1, static_cast<int>(size + 0.5));
    TTF_Font*& f = fonts_[{px, bold}];
    if (!f && ready_)
      f = TTF_OpenFont(
          (std::string(MORROWGATE_FONT_DIR) + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf"))
              .c_str(),
          px);
    int w = 0, h = 0;
    if (f && !s.empty()) TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return f ? w : 0.56 * size * double(s.size());
  }

 private:
  bool ready_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

Rect stageBox(const Element& e, const Rect& local) {
  const Transform t = e.stageTransform();
  Rect out;
  bool first = true;
  for (Point p : {Point{local.x, local.y}, Point{local.x + local.w, local.y},
                  Point{local.x, local.y + local.h}, Point{local.x + local.w, local.y + local.h}}) {
    const Point q = t.apply(p);
    if (first) {
      out = {q.x, q.y, 0, 0};
      first = false;
    } else {
      out = out.united({q.x, q.y, 0.001, 0.001});
    }
  }
  return out;
}

// Where the letters' ink lies: the text's line box without the space above and below the glyphs.
Rect inkBox(Fonts& fonts, const Element& e, const Art& a) {
  const std::string& s = a.dynamic ? e.text : a.text;
  const double w = fonts.width(s, a.size, a.bold);
  double left = a.x;
  if (a.w > 0 && a.align == TextAlign::Center) left += (a.w - w) / 2;
  if (a.w > 0 && a.align == TextAlign::Right) left += a.w - w;
  if (a.w <= 0 && a.align == TextAlign::Center) left -= w / 2;
  if (a.w <= 0 && a.align == TextAlign::Right) left -= w;
  return stageBox(e, {left, a.y + 0.2 * a.size, w, 0.8 * a.size});
}

Rect localBox(const Art& a) {
  switch (a.kind) {
    case ShapeKind::Rect:
    case ShapeKind::Image:
    case ShapeKind::Svg:
      return {a.x, a.y, a.w, a.h};
    case ShapeKind::Ellipse:
      return {a.x - a.w, a.y - a.h, 2 * a.w, 2 * a.h};
    case ShapeKind::Polygon: {
      Rect r{a.points[0], a.points[1], 0.001, 0.001};
      for (size_t i = 0; i + 1 < a.points.size(); i += 2)
        r = r.united({a.points[i], a.points[i + 1], 0.001, 0.001});
      return r;
    }
    default:
      return {};
  }
}

// Everything a close-up paints, in painting order.
void paintOrder(const Element& e, double alpha, std::vector<Painted>& out) {
  if (!e.visible) return;
  alpha *= e.alpha;
  if (alpha <= 0.01) return;
  for (const Art& a : e.def().art)
    if (a.states.contains(e.state()) && !a.hitOnly)
      out.push_back({&e, &a, a.kind == ShapeKind::Text ? Rect{} : stageBox(e, localBox(a)), alpha});
  for (const auto& c : e.children()) paintOrder(*c, alpha, out);
}

// Pictures are boxes to this check; these are light thrown over a clue, not paint over it.
const std::set<std::string> kSeeThrough = {"TorchBeam"};

bool opaque(const Painted& p) {
  if (kSeeThrough.count(p.element->className())) return false;
  if (p.art->kind == ShapeKind::Text || p.art->kind == ShapeKind::Line) return false;
  if (p.art->kind == ShapeKind::Image || p.art->kind == ShapeKind::Svg) return p.alpha >= 0.5;
  return p.art->fill && p.art->fill->a * p.alpha >= 128;
}

// Solid enough to write on (a tinted tab counts).
bool backing(const Painted& p) {
  if (p.art->kind == ShapeKind::Text || p.art->kind == ShapeKind::Line) return false;
  if (p.art->kind == ShapeKind::Image || p.art->kind == ShapeKind::Svg) return p.alpha >= 0.25;
  return p.art->fill && p.art->fill->a * p.alpha >= 64;
}

bool inside(const Rect& in, const Rect& out, double slack = 1) {
  return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
         in.y + in.h <= out.y + out.h + slack;
}

double overlap(const Rect& a, const Rect& b) {
  const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

bool shown(const Element& e) {
  for (const Element* p = &e; p; p = p->parent())
    if (!p->visible) return false;
  return true;
}

bool innerOpen(const Element& e, const std::set<std::string>& setClasses) {
  for (const auto& c : e.children()) {
    if (setClasses.count(c->className()))
      for (const auto& m : c->children())
        if (m->state() == 2 && shown(*m)) return true;
    if (innerOpen(*c, setClasses)) return true;
  }
  return false;
}

TEST(InSight, CluesAndCaptionsAreDrawnInsideTheirCloseUpsAndNothingCoversThem) {
  const playthrough::House& house = playthrough::loadHouse(MORROWGATE_CONTENT_DIR);
  ASSERT_EQ(house.error, "");
  const Library& library = house.library;
  const plan::Plan& plan = house.plan;
  const plan::Walkthrough& walkthrough = house.walkthrough;

  std::set<std::string> setClasses;
  std::map<std::string, const plan::Element*> clueClasses;
  for (const plan::HotspotSet& s : plan.sets) setClasses.insert(s.className);
  for (const plan::Element& e : plan.elements)
    if (!e.clues.empty()) clueClasses[e.className] = &e;

  Fonts fonts;
  std::set<std::string> faults;
  int texts = 0;
  console::Session session(console::SessionOptions{}, library);
  session.start();
  playthrough::Player player(session, plan);

  // A clue must be in sight once its element has done all it does (a mark seen, a wall lit by
  // the torch, a machine at its last step); before that it may lie hidden on purpose.
  auto shows = [&](const std::string& cls) {
    auto it = clueClasses.find(cls);
    if (it == clueClasses.end()) return false;
    for (const plan::Action& a : it->second->actions)
      if (!a.optional)
        for (const std::string& f : a.sets)
          if (player.get("MyVar." + f) != "true") return false;
    return true;
  };

  auto check = [&](const Element& closeUp, bool caption, const Element& e, const Art& a,
                   const std::vector<Painted>& order, size_t at, bool zoomed) {
    const std::string& s = a.dynamic ? e.text : a.text;
    if (s.empty() || !a.fill || a.fill->a < 128) return;
    ++texts;
    const Rect ink = inkBox(fonts, e, a);
    const std::string what = std::string(caption ? "caption" : "clue") + " \"" + s + "\" of " +
                             e.path() + " (" + e.className() + ")";
    // The close-up's frame: its biggest shape.
    Rect frame;
    for (const Painted& p : order)
      if (p.element == &closeUp &&
          (p.art->kind == ShapeKind::Rect || p.art->kind == ShapeKind::Svg) &&
          p.box.w * p.box.h > frame.w * frame.h)
        frame = p.box;
    if (!inside(ink, frame)) faults.insert(what + " runs out of its close-up");
    // What it is written on: the last shape drawn before it under any of its letters.
    for (size_t k = at; k-- > 0;)
      if (backing(order[k]) && overlap(ink, order[k].box) > 0) {
        if (!inside(ink, order[k].box))
          faults.insert(what + " runs off the " + order[k].element->className() +
                        " shape it is written on");
        break;
      }
    // A puzzle's zoomed view stands over the close-up on purpose.
    for (size_t k = at + 1; k < order.size() && !(caption && zoomed); ++k)
      if (opaque(order[k]) && overlap(ink, order[k].box) > 0.05 * ink.w * ink.h)
        faults.insert(what + " lies under " + order[k].element->path() + " (" +
                      order[k].element->className() + " in state " +
                      std::to_string(order[k].element->state()) + ")");
  };

  player.atRest = [&] {
    for (Element* set : [&] {
           std::vector<Element*> out;
           for (const std::string& cls : setClasses)
             for (Element* e : playthrough::shownOfClass(session.stage(), cls)) out.push_back(e);
           return out;
         }()) {
      for (const auto& m : set->children()) {
        if (m->name.empty() || m->name[0] != 'm' || m->state() != 2 || !shown(*m)) continue;
        // An inner close-up open in it stands over all of it.
        if (innerOpen(*m, setClasses)) continue;
        std::vector<Painted> order;
        paintOrder(*m, 1, order);
        // A zoomed view of a puzzle hides the close-up's Down button while it is open.
        const Element* holder = set->parent();
        const Element* down = holder ? holder->child("Down_btn") : nullptr;
        const bool zoomed = down && !down->visible;
        bool captionSeen = false;
        for (size_t k = 0; k < order.size(); ++k) {
          const Painted& p = order[k];
          if (p.art->kind != ShapeKind::Text) continue;
          const bool caption = p.element == m.get() && !captionSeen;
          if (caption) captionSeen = true;
          bool clue = false;
          for (const Element* q = p.element; q; q = q == m.get() ? nullptr : q->parent())
            clue |= shows(q->className());
          if (caption || clue) check(*m, caption, *p.element, *p.art, order, k, zoomed);
        }
      }
    }
  };
  player.startNewGame();
  for (const plan::Visit& visit : walkthrough.visits) player.play(visit);
  ASSERT_EQ(player.failure(), "");
  EXPECT_GT(texts, 0);

  std::string report;
  for (const std::string& f : faults) report += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts out of sight:" << report;
}

}  // namespace
}  // namespace mg
