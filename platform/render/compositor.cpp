#include "platform/render/compositor.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace mg::render {

namespace {

constexpr std::uint64_t kKeepFrames = 300;                // a look unused for five seconds goes
constexpr std::uint64_t kKeepGlyphFrames = 60 * 60 * 10;  // a glyph goes after ten minutes
constexpr int kMaxSide = 4096;   // larger looks are painted only where they show
constexpr int kPageSide = 2048;  // an atlas page
constexpr int kAtlasSide = 256;  // looks up to this size go on pages

Transform translate(double x, double y) {
  return {1, 0, 0, 1, x, y};
}

template <typename T>
void put(std::string& key, const T& v) {
  key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

long quantum(double v, double steps) {
  return std::lround(v * steps);
}

IntRect outward(const Rect& r, int margin) {
  IntRect box{static_cast<int>(std::floor(r.x)) - margin,
              static_cast<int>(std::floor(r.y)) - margin, 0, 0};
  box.w = static_cast<int>(std::ceil(r.x + r.w)) + margin - box.x;
  box.h = static_cast<int>(std::ceil(r.y + r.h)) + margin - box.y;
  return box;
}

bool solid(const Canvas& c) {
  for (int y = 0; y < c.height(); ++y) {
    const std::uint32_t* row = c.row(y);
    for (int x = 0; x < c.width(); ++x)
      if ((row[x] >> 24) != 255) return false;
  }
  return true;
}

bool hasOwnLook(const Element& e) {
  for (const Art& art : e.def().art)
    if (!art.hitOnly && art.states.contains(e.state())) return true;
  return false;
}

// How many times larger than now its keys make an element at their largest, along each axis (1
// where they do not scale it, or it is at its largest already); false where no key scales it.
// Such a look is painted once at that size and drawn smaller (the splash's glow widening).
bool keyedGrowth(const Element& e, double& gx, double& gy) {
  gx = gy = 1;
  const ChildDef* cd = e.childDef();
  if (!cd || cd->keys.size() < 2) return false;
  double mx = 0, my = 0, lx = HUGE_VAL, ly = HUGE_VAL;
  for (const Keyframe& k : cd->keys) {
    mx = std::max(mx, std::fabs(k.placement.scaleX));
    my = std::max(my, std::fabs(k.placement.scaleY));
    lx = std::min(lx, std::fabs(k.placement.scaleX));
    ly = std::min(ly, std::fabs(k.placement.scaleY));
  }
  if (mx == lx && my == ly) return false;
  const double sx = std::fabs(e.scaleX), sy = std::fabs(e.scaleY);
  if (sx > 0 && sx < mx) gx = mx / sx;
  if (sy > 0 && sy < my) gy = my / sy;
  return true;
}

// Whether its keys move an element across the screen, along each axis.
bool keyedMotion(const Element& e, bool& inX, bool& inY) {
  inX = inY = false;
  const ChildDef* cd = e.childDef();
  if (!cd || cd->keys.size() < 2) return false;
  for (const Keyframe& k : cd->keys) {
    inX = inX || k.placement.x != cd->keys.front().placement.x;
    inY = inY || k.placement.y != cd->keys.front().placement.y;
  }
  return inX || inY;
}

bool showsOwnText(const Element& e) {
  for (const Art& art : e.def().art)
    if (art.kind == ShapeKind::Text && art.dynamic && art.states.contains(e.state())) return true;
  return false;
}

}  // namespace

namespace {

// Textures hold straight alpha, which every SDL renderer (the software one included) blends the
// same way. Writes `c` undone into `dst`, `pitch` pixels a row.
void straightAlpha(const Canvas& c, std::uint32_t* dst, int pitch) {
  // 255 * 2^16 / a, so undoing alpha is a multiply and a shift.
  static const auto inverse = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t a = 1; a < 256; ++a) t[a] = (255u << 16) / a + 1;
    return t;
  }();
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* src = c.row(y);
    std::uint32_t* out = dst + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < w;) {
      // Runs of solid pixels (most of a picture) are the same in both alphas.
      int run = x;
      while (run < w && src[run] >> 24 == 255) ++run;
      std::memcpy(out + x, src + x, static_cast<size_t>(run - x) * 4);
      if (run == w) break;
      x = run;
      std::uint32_t p = src[x], a = p >> 24;
      if (a == 0) {
        out[x++] = 0;
        continue;
      }
      std::uint32_t k = inverse[a];
      auto un = [k](std::uint32_t v) {
        std::uint32_t u = (v * k + 32768) >> 16;
        return u < 255 ? u : 255;
      };
      out[x++] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
    }
  }
}

}  // namespace

SDL_Texture* toTexture(SDL_Renderer* r, const Canvas& c) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     c.width(), c.height());
  if (!t) return nullptr;
  std::unique_ptr<std::uint32_t[]> straight(
      new std::uint32_t[static_cast<size_t>(c.width()) * c.height()]);
  straightAlpha(c, straight.get(), c.width());
  SDL_UpdateTexture(t, nullptr, straight.get(), c.width() * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

SDL_Texture* ringTexture(SDL_Renderer* r) {
  constexpr int kSize = 96;
  Canvas c(kSize, kSize);
  Transform none;
  Contour circle = ellipseOutline(kSize / 2.0, kSize / 2.0, kSize / 2.0 - 6, kSize / 2.0 - 6, 1);
  c.fill(strokePath(none, circle, 7, true), {0x20, 0x14, 0x08, 255}, 0.45);
  c.fill(strokePath(none, circle, 3.5, true), {0xff, 0xf4, 0xd8, 255}, 1);
  SDL_Texture* t = toTexture(r, c);
  if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

Viewport fitDesign(int outW, int outH, double designW, double designH) {
  Viewport v;
  v.outW = outW;
  v.outH = outH;
  if (outW <= 0 || outH <= 0 || designW <= 0 || designH <= 0) return v;
  v.scale = std::min(outW / designW, outH / designH);
  // The design area sits on whole pixels, so its edges and the margins stay crisp.
  int w = static_cast<int>(std::lround(designW * v.scale));
  int h = static_cast<int>(std::lround(designH * v.scale));
  v.area = {(outW - w) / 2, (outH - h) / 2, w, h};
  v.x = v.area.x;
  v.y = v.area.y;
  return v;
}

Compositor::Compositor(SDL_Renderer* target, LogSink* log) : log_(log), painter_(log) {
  attach(target);
}

void Compositor::attach(SDL_Renderer* target) {
  target_ = target;
  if (!target_) return;
  // A GPU samples turned pictures smoothly for free; SDL's software renderer would turn each
  // one through a filtered copy, several times the cost of the frame, so it samples the nearest
  // pixel (a turned edge shows its steps there, within a pixel of the smooth one).
  SDL_RendererInfo info{};
  smoothTurns_ = SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED);
  keepsLayers_ = smoothTurns_ && (info.flags & SDL_RENDERER_TARGETTEXTURE);
}

Compositor::~Compositor() {
  dropTextures();
}

void Compositor::dropTextures() {
  for (auto& [key, look] : looks_) release(look);
  looks_.clear();
  quads_.clear();
  quadLooks_.clear();
  memos_.clear();
  memoOrder_.clear();
  aheadOrder_.clear();
  seen_.clear();
  aheadSeen_.clear();
  for (Page& p : pages_)
    if (p.texture) SDL_DestroyTexture(p.texture);
  pages_.clear();
  dropKept();
  drawnValid_ = false;
  forgetAhead();
}

std::size_t Compositor::atlasPages() const {
  return static_cast<std::size_t>(
      std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.texture; }));
}

// Puts the look's painted pixels on a texture.
void Compositor::place(Look& look) {
  const int pw = look.box.w, ph = look.box.h;
  const std::uint32_t* pixels = look.pending.data();
  look.source = {0, 0, pw, ph};
  if (pw <= kAtlasSide && ph <= kAtlasSide && !look.scaled) {
    // A free row on a page of the look's kind, a pixel of clear space on every side.
    const int w = pw + 2, h = ph + 2;
    Page* page = nullptr;
    for (Page& p : pages_) {
      if (!p.texture || p.linear != look.turned) continue;
      if (p.x + w > kPageSide) {
        p.x = 0;
        p.y += p.rowH;
        p.rowH = 0;
      }
      if (p.y + h <= kPageSide) {
        page = &p;
        break;
      }
    }
    if (!page) {
      Page fresh;
      fresh.linear = look.turned;
      fresh.texture = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                        kPageSide, kPageSide);
      if (fresh.texture) {
        SDL_SetTextureBlendMode(fresh.texture, SDL_BLENDMODE_BLEND);
        if (fresh.linear && smoothTurns_)
          SDL_SetTextureScaleMode(fresh.texture, SDL_ScaleModeLinear);
        auto slot =
            std::find_if(pages_.begin(), pages_.end(), [](const Page& p) { return !p.texture; });
        page = slot != pages_.end() ? &(*slot = fresh) : &pages_.emplace_back(fresh);
      }
    }
    if (page) {
      look.page = static_cast<int>(page - pages_.data());
      look.texture = page->texture;
      look.source = {page->x + 1, page->y + 1, pw, ph};
      page->x += w;
      page->rowH = std::max(page->rowH, h);
      ++page->live;
      // The picture with its clear border, so a smooth sample at its edge reads nothing else.
      std::vector<std::uint32_t> framed(static_cast<size_t>(w) * h, 0);
      for (int y = 0; y < ph; ++y)
        std::copy_n(pixels + static_cast<ptrdiff_t>(y) * pw, pw,
                    &framed[static_cast<size_t>(y + 1) * w + 1]);
      SDL_Rect at{look.source.x - 1, look.source.y - 1, w, h};
      SDL_UpdateTexture(look.texture, &at, framed.data(), w * 4);
      return;
    }
  }
  look.page = -1;
  look.texture = ownTexture(look);
  if (look.texture) SDL_UpdateTexture(look.texture, nullptr, pixels, pw * 4);
}

// A texture of the look's own size, blended, turned looks sampled smoothly.
SDL_Texture* Compositor::ownTexture(const Look& look) {
  SDL_Texture* t = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     look.box.w, look.box.h);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  if ((look.turned || look.scaled) && smoothTurns_) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

void Compositor::release(Look& look) {
  if (look.filling) SDL_DestroyTexture(look.filling);
  look.filling = nullptr;
  if (look.page < 0) {
    if (look.texture) SDL_DestroyTexture(look.texture);
  } else if (Page& p = pages_[static_cast<size_t>(look.page)]; --p.live == 0) {
    SDL_DestroyTexture(p.texture);
    p = Page{};
  }
  look.texture = nullptr;
}

bool Compositor::prepare(const Stage& stage, int w, int h) {
  ++frame_;
  painter_.nextFrame();
  Viewport v = fitDesign(w, h, stage.width(), stage.height());
  bool resized = v.outW != view_.outW || v.outH != view_.outH;
  if (resized) forgetAhead();  // looks of another size are no use ahead
  if (resized || v.area.x != view_.area.x || v.area.y != view_.area.y || v.scale != view_.scale)
    ++viewSerial_;
  view_ = v;
  quads_.clear();
  quadLooks_.clear();
  Element* root = stage.root();
  memoAt_ = seenAt_ = 0;
  if (root && root->visible && !view_.area.empty())
    walk(*root, view_.toOutput() * root->localTransform(), root->alpha);
  sweep();
  return resized || !drawnValid_ || quads_ != drawn_;
}

void Compositor::walk(const Element& e, const Transform& t, double alpha) {
  if (!e.visible || alpha <= 1.0 / 512 || !t.invertible()) return;
  // Painting ahead with nothing left to spend: the rest waits for the next call (walking it
  // costs as much as a thin band), and what it painted before stays kept for the round.
  if (aheadBudget_ == 0 && aheadLeft_) return;
  if (!e.filters.empty()) {
    // A filtered element is filtered as one picture, children and all.
    emit(e, t, alpha, true, false);
    return;
  }
  const std::size_t at = seenAt_;
  const Seen seen = seenOf(e);  // a copy: the walk below grows the list
  // A frame skips a look that lay wholly off the design area the last time, placed exactly as
  // now: a room keeps the bar's icons parked off screen, dozens of them.
  const bool frame = aheadBudget_ < 0;
  const std::array<double, 6> placed{t.a, t.b, t.c, t.d, t.tx, t.ty};
  if (seen.look && !(frame && seen.off && seen.placed == placed && seen.alpha == alpha &&
                     seen.texts == painter_.texts && seen.view == viewSerial_)) {
    const std::size_t before = quads_.size();
    emit(e, t, alpha, false, seen.text);
    if (frame && !seen.text) {
      Seen& s = seen_[at];
      s.off = quads_.size() == before;
      s.placed = placed;
      s.alpha = alpha;
      s.texts = painter_.texts;
      s.view = viewSerial_;
    }
  }
  for (const auto& child : e.children())
    if (child->visible) walk(*child, t * child->localTransform(), alpha * child->alpha);
}

// The first state of `def` whose own art (what its look paints, hit areas aside) is the very
// same list as `state`'s: states that draw alike share one look. The ad panel behind every
// screen from the title on is one flat rect over eight states; keyed by the state, each screen
// painted its whole-screen look again (a third of a second of a slowed phone's CPU).
int Compositor::artAlike(const ClassDef& def, int state) const {
  if (def.stateCount <= 1 || state < 1 || state > def.stateCount) return state;
  auto [it, fresh] = artAlike_.try_emplace(&def);
  std::vector<int>& first = it->second;
  if (fresh) {
    first.resize(static_cast<size_t>(def.stateCount));
    std::map<std::vector<std::size_t>, int> seen;
    std::vector<std::size_t> drawn;
    for (int s = 1; s <= def.stateCount; ++s) {
      drawn.clear();
      for (std::size_t i = 0; i < def.art.size(); ++i)
        if (!def.art[i].hitOnly && def.art[i].states.contains(s)) drawn.push_back(i);
      first[static_cast<size_t>(s - 1)] = seen.try_emplace(drawn, s).first->second;
    }
  }
  return first[static_cast<size_t>(state - 1)];
}

// Whether the element shows a look of its own and a text that changes, in the order the last
// walk met them: found by going through the class's art only when its class or state differ.
// A room's walk meets a few hundred elements once a second, and their art lies all over memory.
// Beside it, whether its look lay off the design area in the last frame, and placed how.
const Compositor::Seen& Compositor::seenOf(const Element& e) {
  if (seenAt_ == seen_.size()) seen_.emplace_back();
  Seen& s = seen_[seenAt_++];
  if (s.element != &e || s.def != &e.def() || s.state != e.state()) {
    s = Seen{};
    s.element = &e;
    s.def = &e.def();
    s.state = e.state();
    s.look = hasOwnLook(e);
    s.text = showsOwnText(e);
  }
  return s;
}

void Compositor::appendKey(std::string& key, const Element& e, bool group) const {
  put(key, &e.def());
  put(key, artAlike(e.def(), e.state()));
  if (showsOwnText(e) && !withoutText_) {
    put(key, e.text.size());
    key += e.text;
  }
  if (!group) return;
  for (const Filter& f : e.filters)
    for (double v : {double(f.kind), double(f.color.r), double(f.color.g), double(f.color.b),
                     double(f.color.a), f.strength, f.blurX, f.blurY})
      put(key, quantum(v, 1024));
  for (const auto& child : e.children()) {
    if (!child->visible) continue;
    Transform l = child->localTransform();
    for (double v : {l.a, l.b, l.c, l.d, l.tx, l.ty, child->alpha}) put(key, quantum(v, 4096));
    put(key, '(');
    appendKey(key, *child, !child->filters.empty() || !child->children().empty());
    put(key, ')');
  }
}

// Paints the look whole, or while painting ahead as much of it as the call may (see rowsToPaint).
void Compositor::paint(Look& look, const Element& e, const Transform& toCanvas, bool group) {
  if (!group && look.rows == 0 && look.cost.empty() && mayStartAhead(look)) {
    std::vector<double> rows(static_cast<size_t>(std::max(look.box.h, 0)), 0.0);
    painter_.addRowCosts(e, toCanvas, !withoutText_, look.box.w, rows);
    look.cost.assign(1, 0.0);
    for (double c : rows) look.cost.push_back(look.cost.back() + c);
  }
  const int rows = rowsToPaint(look, group);
  if (rows <= 0) return;
  if (look.rows > 0 || rows < look.box.h) return paintRows(look, e, toCanvas, rows);
  Canvas c(look.box.w, look.box.h);
  if (!c.valid()) {
    look.empty = true;
    return;
  }
  if (group)
    painter_.drawElement(e, c, toCanvas, view_.scale);
  else
    painter_.paintLook(e, c, toCanvas, 1, !withoutText_);
  keep(look, c);
}

// The next `rows` rows of a plain look; once whole it goes to a texture as a look painted at
// once does. Each band rasterises only its own rows (a close-up's backdrop is a few hundred ms
// of a slowed phone's CPU whole). A look of its own texture goes there a band at a time:
// uploading a room's whole picture at once was most of its last band's time. Without a target
// (or a texture for it) the bands wait in its pending pixels.
void Compositor::paintRows(Look& look, const Element& e, const Transform& toCanvas, int rows) {
  Canvas band(look.box.w, rows);
  if (!band.valid()) {
    look.empty = true;
    Pixels().swap(look.pending);
    release(look);
    look.rows = 0;
    return;
  }
  if (look.rows == 0) {
    look.opaque = true;
    if (target_ && (look.box.w > kAtlasSide || look.box.h > kAtlasSide || look.scaled))
      look.filling = ownTexture(look);
    if (!look.filling) {
      // Room for the whole look, filled band by band (clearing it all at once is a frame's
      // work on a slowed phone).
      look.pending.clear();
      look.pending.reserve(static_cast<size_t>(look.box.w) * look.box.h);
    }
  }
  painter_.paintLook(e, band, translate(0, -look.rows) * toCanvas, 1, !withoutText_);
  look.opaque = look.opaque && solid(band);
  if (look.filling) {
    bandPixels_.resize(static_cast<size_t>(rows) * look.box.w);
    straightAlpha(band, bandPixels_.data(), look.box.w);
    SDL_Rect at{0, look.rows, look.box.w, rows};
    SDL_UpdateTexture(look.filling, &at, bandPixels_.data(), look.box.w * 4);
  } else {
    look.pending.resize(static_cast<size_t>(look.rows + rows) * look.box.w);
    straightAlpha(band, look.pending.data() + static_cast<size_t>(look.rows) * look.box.w,
                  look.box.w);
  }
  look.rows += rows;
  if (look.rows < look.box.h) return;
  std::vector<double>().swap(look.cost);
  ++painted_;
  paintedPixels_ += double(look.box.w) * look.box.h;
  if (look.filling) {
    look.page = -1;
    look.source = {0, 0, look.box.w, look.box.h};
    look.texture = std::exchange(look.filling, nullptr);
    Pixels().swap(bandPixels_);
    return;
  }
  ready(look);
}

// Counts a painted look and readies it for a texture.
void Compositor::keep(Look& look, const Canvas& c) {
  look.rows = c.height();
  ++painted_;
  paintedPixels_ += double(c.width()) * c.height();
  look.opaque = solid(c);
  // Undone to straight alpha here, on whichever thread paints.
  look.pending.resize(static_cast<size_t>(c.width()) * c.height());
  straightAlpha(c, look.pending.data(), c.width());
  ready(look);
}

// Uploads a look painted but not yet on a texture, once there is a renderer to keep it.
bool Compositor::ready(Look& look) {
  if (look.texture) return true;
  if (look.pending.empty() || look.rows < look.box.h || !target_) return false;
  place(look);
  Pixels().swap(look.pending);
  if (!look.texture) {
    look.empty = true;
    if (log_) log_->line(std::string("cannot keep a picture as a texture: ") + SDL_GetError());
  }
  return look.texture != nullptr;
}

// The look under `key`, new ones with their box where `local` puts their ink (not painted).
std::pair<const std::string, Compositor::Look>& Compositor::find(const std::string& key,
                                                                 const Element& e,
                                                                 const Transform& local, bool group,
                                                                 bool turned, bool scaled) {
  auto [it, fresh] = looks_.try_emplace(key);
  Look& look = it->second;
  look.used = frame_;
  if (fresh) {
    look.serial = nextSerial_++;
    look.turned = turned;
    look.scaled = scaled;
    Rect b = group ? painter_.treeBounds(e, local) : painter_.lookBounds(e, local, !withoutText_);
    int margin = group ? static_cast<int>(std::ceil(painter_.filterReach(e, view_.scale))) : 1;
    look.box = outward(b, margin);
    look.empty = b.empty();
  }
  keepAhead(look);
  return *it;
}

namespace {

bool sameFilters(const std::vector<Filter>& a, const std::vector<Filter>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Filter& x, const Filter& y) {
    return x.kind == y.kind && x.color == y.color && x.strength == y.strength &&
           x.blurX == y.blurX && x.blurY == y.blurY;
  });
}

}  // namespace

// Frames walk the tree in the same order, so the memo an element had at this point of the
// last walk is taken without hashing: hashing a thousand flakes' addresses was a good part of
// the snow's frame.
Compositor::Memo& Compositor::memoOf(const Element& e) {
  if (memoAt_ < memoOrder_.size() && memoOrder_[memoAt_].first == &e)
    return *memoOrder_[memoAt_++].second;
  Memo& m = memos_[&e];
  if (memoAt_ < memoOrder_.size())
    memoOrder_[memoAt_] = {&e, &m};
  else
    memoOrder_.emplace_back(&e, &m);
  ++memoAt_;
  return m;
}

// The look of `e` placed as `placed` says ('U': the linear part and quarter-pixel offset of an
// upright look, 'T': the scales of a turned one). Building and hashing the key of every element
// every frame costs more than the rest of the frame's CPU work with a thousand flakes, so the
// look an element had last is kept beside it and taken again while everything its key is made
// of is unchanged (compared exactly: anything else builds the key as before). Elements whose
// look takes in their children's (a filtered group) always build the key.
Compositor::Look& Compositor::lookOf(const Element& e, bool group, char kind,
                                     const std::array<double, 6>& placed, const Transform& local,
                                     const std::string*& key, bool scaled) {
  const bool memo = !group || e.children().empty();
  Memo* m = nullptr;
  if (memo) {
    m = &memoOf(e);
    if (m->look && m->kind == (withoutText_ ? char(kind | 0x20) : kind) && m->placed == placed &&
        m->def == &e.def() && m->state == e.state() && m->group == group &&
        (!m->text || m->shownText == e.text) && (!group || sameFilters(m->filters, e.filters))) {
      m->used = frame_;
      m->look->used = frame_;
      keepAhead(*m->look);
      key = m->key;
      return *m->look;
    }
  }
  key_.clear();
  put(key_, withoutText_ ? char(kind | 0x20) : kind);
  if (kind == 'U') {
    for (int i = 0; i < 4; ++i) put(key_, quantum(placed[i], 4096));
    put(key_, quantum(placed[4], 4));
    put(key_, quantum(placed[5], 4));
  } else {
    put(key_, quantum(placed[0], 4096));
    put(key_, quantum(placed[1], 4096));
  }
  appendKey(key_, e, group);
  auto& [own, look] = find(key_, e, local, group, kind == 'T', scaled);
  key = &own;
  if (m) {
    m->look = &look;
    m->key = key;
    m->used = frame_;
    m->kind = withoutText_ ? char(kind | 0x20) : kind;
    m->placed = placed;
    m->def = &e.def();
    m->state = e.state();
    m->group = group;
    m->text = showsOwnText(e) && !withoutText_;
    if (m->text)
      m->shownText = e.text;
    else
      m->shownText.clear();
    if (group)
      m->filters = e.filters;
    else
      m->filters.clear();
  }
  return look;
}

// An upright look, or one whose shape cannot be turned as a picture (a skew): painted through
// the whole linear part of `t`, placed on whole pixels, its quarter-pixel offset painted in.
// An element its keys scale (`fit` given, upright) is painted at the largest size they give it
// and drawn `fit` of that size, sampled smoothly: it is painted once while it grows or shrinks,
// and at that size it is drawn exactly as any upright look.
Compositor::Look* Compositor::upright(const Element& e, const Transform& t, bool group,
                                      Point& origin, Point* fit) {
  // Whole pixels and a quarter-pixel offset, 0 to 3/4: an offset rounded up to a whole pixel
  // is the next pixel's picture.
  double ix = std::floor(t.tx), iy = std::floor(t.ty);
  double qx = std::round((t.tx - ix) * 4) / 4, qy = std::round((t.ty - iy) * 4) / 4;
  if (qx == 1) ++ix, qx = 0;
  if (qy == 1) ++iy, qy = 0;
  if (group && e.children().empty()) {
    // A filtered leaf (a blurred flake) lands on whole pixels, which its soft edge does not
    // show: one picture serves every flake of its layer.
    ix = std::round(t.tx);
    iy = std::round(t.ty);
    qx = qy = 0;
  }
  origin = {ix, iy};
  double gx = 1, gy = 1;
  const bool keyed =
      fit && std::fabs(t.b) < 1e-9 && std::fabs(t.c) < 1e-9 && keyedGrowth(e, gx, gy);
  Transform local{t.a * gx, t.b, t.c, t.d * gy, qx, qy};
  const std::string* key = nullptr;
  Look& look =
      lookOf(e, group, keyed ? 'K' : 'U', {local.a, t.b, t.c, local.d, qx, qy}, local, key, keyed);
  if (look.empty) return &look;
  const bool grown = keyed && (gx != 1 || gy != 1);
  if (grown) {
    // Drawn smaller than painted, about the element's own origin.
    fit->x = 1 / gx;
    fit->y = 1 / gy;
    origin = {t.tx - fit->x * qx, t.ty - fit->y * qy};
    const double x = origin.x + fit->x * look.box.x, y = origin.y + fit->y * look.box.y;
    const IntRect& a = view_.area;
    if (x + fit->x * look.box.w <= a.x || y + fit->y * look.box.h <= a.y || x >= a.x + a.w ||
        y >= a.y + a.h)
      return nullptr;
  }
  // Show only what falls inside the design area.
  IntRect onScreen{view_.area.x - static_cast<int>(ix), view_.area.y - static_cast<int>(iy),
                   view_.area.w, view_.area.h};
  IntRect shown = look.box.intersect(onScreen);
  if (shown.empty() && !grown) return nullptr;
  if (look.box.w > kMaxSide || look.box.h > kMaxSide ||
      double(look.box.w) * look.box.h > 2.0 * view_.area.w * view_.area.h) {
    // Too large to paint at its largest: painted as it shows.
    if (keyed) {
      *fit = {1, 1};
      return upright(e, t, group, origin);
    }
    // Too large to keep whole (a dim far wider than the screen): the part on screen only.
    std::string part = *key;
    put(part, shown.x);
    put(part, shown.y);
    put(part, shown.w);
    put(part, shown.h);
    auto [pit, pfresh] = looks_.try_emplace(std::move(part));
    Look& piece = pit->second;
    piece.used = frame_;
    if (pfresh) {
      piece.serial = nextSerial_++;
      piece.box = shown;
    }
    keepAhead(piece);
    if (!painted(piece) && !piece.empty)
      paint(piece, e, translate(-shown.x, -shown.y) * local, group);
    ready(piece);
    return piece.empty ? nullptr : &piece;
  }
  if (!painted(look)) paint(look, e, translate(-look.box.x, -look.box.y) * local, group);
  ready(look);
  return look.empty ? nullptr : &look;
}

// A turned look: painted upright at its scale, turned by the renderer.
Compositor::Look* Compositor::turned(const Element& e, double sx, double sy, bool group) {
  Transform local{sx, 0, 0, sy, 0, 0};
  const std::string* key = nullptr;
  Look& look = lookOf(e, group, 'T', {sx, sy, 0, 0, 0, 0}, local, key);
  if (!painted(look) && !look.empty) {
    look.empty = look.box.w > kMaxSide || look.box.h > kMaxSide;
    if (!look.empty) paint(look, e, translate(-look.box.x, -look.box.y) * local, group);
  }
  ready(look);
  return look.empty ? nullptr : &look;
}

// A look found while painting ahead is kept for the round (it ages only once painting ahead
// begins for another view).
void Compositor::keepAhead(Look& look) {
  if (aheadBudget_ >= 0) look.ahead = aheadRound_;
}

// Whether a new look still fits in what painting ahead may keep in a round.
bool Compositor::fitsAhead(const Look& look) const {
  return aheadKept_ + double(look.box.w) * look.box.h <= kAheadScreens * view_.outW * view_.outH;
}

// Whether painting ahead starts on the look in this call (a frame paints what it shows anyway).
bool Compositor::mayStartAhead(const Look& look) const {
  return aheadBudget_ > 0 && look.rows == 0 && fitsAhead(look);
}

// How many rows of a look to paint now. A frame paints all that is left of every look it
// shows, so nothing shows half painted. Painting ahead paints as many rows as the call's budget
// buys (one at least), and in a round no more looks than the bound; a look that must be painted
// whole (a filtered group, whose blur reaches across rows) takes the budget whole.
int Compositor::rowsToPaint(Look& look, bool whole) {
  const int left = look.box.h - look.rows;
  if (aheadBudget_ < 0) return left;
  const double pixels = double(look.box.w) * look.box.h;
  if (look.rows == 0 && !fitsAhead(look)) return 0;
  if (aheadBudget_ <= 0) {
    aheadLeft_ = true;
    return 0;
  }
  // A row is charged its pixels, or two thirds of the pixels its shapes cover where they cover
  // more than one and a half times its width: a band of a rich picture (a close-up's backdrop,
  // layer upon layer) took a slowed phone 8 to 20 ms and is thinner now, a band of a plain one
  // as before.
  constexpr double kLayersPerPixel = 1.5;
  const double w = std::max(1, look.box.w);
  const bool costed = look.cost.size() == static_cast<size_t>(look.box.h) + 1;
  auto charge = [&](int n) {
    const double rowsCost = costed ? look.cost[look.rows + n] - look.cost[look.rows] : 0;
    return std::max(n * w, rowsCost / kLayersPerPixel);
  };
  int rows = whole ? left : 1;
  while (rows < left && charge(rows) < aheadBudget_) ++rows;
  if (look.rows == 0) aheadKept_ += pixels;
  aheadBudget_ = std::max(0.0, aheadBudget_ - charge(rows));
  if (rows < left) aheadLeft_ = true;
  return rows;
}

bool Compositor::paintAhead(const Stage& stage, int w, int h, double& budgetPixels) {
  Viewport v = fitDesign(w, h, stage.width(), stage.height());
  // Looks are painted for the output frames are composed on, not another.
  if (v.outW != view_.outW || v.outH != view_.outH) return true;
  Element* root = stage.root();
  if (!root || !root->visible || view_.area.empty()) return true;
  std::vector<Quad> frame = std::move(quads_);
  std::vector<const Look*> frameLooks = std::move(quadLooks_);
  quads_.clear();
  quadLooks_.clear();
  aheadBudget_ = std::max(0.0, budgetPixels);
  aheadLeft_ = false;
  // The stage ahead walks in an order of its own, leaving the frames' order as it was.
  std::swap(memoOrder_, aheadOrder_);
  std::swap(seen_, aheadSeen_);
  memoAt_ = seenAt_ = 0;
  walk(*root, view_.toOutput() * root->localTransform(), root->alpha);
  std::swap(memoOrder_, aheadOrder_);
  std::swap(seen_, aheadSeen_);
  budgetPixels = aheadBudget_;
  aheadBudget_ = -1;
  quads_ = std::move(frame);
  quadLooks_ = std::move(frameLooks);
  return !aheadLeft_;
}

void Compositor::forgetAhead() {
  ++aheadRound_;
  aheadKept_ = 0;
}

void Compositor::emit(const Element& e, const Transform& t, double alpha, bool group, bool text) {
  Quad q;
  q.alpha = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
  if (q.alpha == 0) return;
  const bool upright = std::fabs(t.b) < 1e-9 && std::fabs(t.c) < 1e-9;
  // The turn and scales of a look that is not upright (most are: no trigonometry for them).
  double sx = 0, sy = 0, angle = 0;
  bool skewed = false;
  if (!upright) {
    sx = std::hypot(t.a, t.b);
    angle = std::atan2(t.b, t.a);
    const double cs = std::cos(angle), sn = std::sin(angle);
    sy = -sn * t.c + cs * t.d;
    skewed = std::fabs(cs * t.c + sn * t.d) > 1e-3 * std::max(sx, std::fabs(sy));
  }
  if (upright && !group && glyphTexts && text && emitGlyphs(e, t, q)) return;
  const Look* shown = nullptr;
  if (upright || skewed) {
    Point origin, fit{1, 1};
    Look* look = this->upright(e, t, group, origin, &fit);
    if (!look) return;
    shown = look;
    q.look = look->serial;
    q.x = static_cast<float>(origin.x + fit.x * look->box.x);
    q.y = static_cast<float>(origin.y + fit.y * look->box.y);
    q.w = static_cast<float>(fit.x * look->box.w);
    q.h = static_cast<float>(fit.y * look->box.h);
    if (aheadBudget_ >= 0 && upright) paintAtEveryQuarter(e, t, group);
  } else {
    Look* look = turned(e, sx, std::fabs(sy), group);
    if (!look) return;
    shown = look;
    q.look = look->serial;
    q.flipY = sy < 0;
    q.cx = static_cast<float>(-look->box.x);
    q.cy = static_cast<float>(q.flipY ? look->box.h + look->box.y : -look->box.y);
    q.x = static_cast<float>(t.tx - q.cx);
    q.y = static_cast<float>(t.ty - q.cy);
    q.w = static_cast<float>(look->box.w);
    q.h = static_cast<float>(look->box.h);
    q.angle = static_cast<float>(angle * 180 / M_PI);
    // Off the design area whatever the turn: the farthest corner is within the diagonal.
    double reach = std::hypot(q.w, q.h);
    const IntRect& a = view_.area;
    if (t.tx + reach < a.x || t.ty + reach < a.y || t.tx - reach > a.x + a.w ||
        t.ty - reach > a.y + a.h)
      return;
  }
  push(q, shown);
}

// Painting ahead an element its keys move: its look at the other quarter pixels it may land on
// as it moves (the splash's name rises through all four), so none is painted while it moves.
void Compositor::paintAtEveryQuarter(const Element& e, const Transform& t, bool group) {
  bool inX = false, inY = false;
  if (!keyedMotion(e, inX, inY)) return;
  for (int i = 0; i < (inX ? 4 : 1); ++i)
    for (int j = 0; j < (inY ? 4 : 1); ++j) {
      if (i == 0 && j == 0) continue;
      Transform moved = t;
      moved.tx += i / 4.0;
      moved.ty += j / 4.0;
      Point origin, fit{1, 1};
      upright(e, moved, group, origin, &fit);
    }
}

void Compositor::push(const Quad& q, const Look* look) {
  quads_.push_back(q);
  quadLooks_.push_back(look);
}

// An upright element showing a text: its look without the text, then a quad for each glyph
// from glyph looks kept like any other. False where the glyphs would not give the whole
// line's picture; the look is then painted with its text.
bool Compositor::emitGlyphs(const Element& e, const Transform& t, const Quad& q) {
  const double ix = std::floor(t.tx), iy = std::floor(t.ty);
  Transform local{
      t.a, t.b, t.c, t.d, std::round((t.tx - ix) * 4) / 4, std::round((t.ty - iy) * 4) / 4};
  Memo& m = memoOf(e);
  const std::array<double, 6> placed{t.a, t.b, t.c, t.d, local.tx, local.ty};
  if (!m.runKnown || m.runText != e.text || m.runPlaced != placed || m.runDef != &e.def() ||
      m.runState != e.state() || m.runTexts != painter_.texts) {
    m.runKnown = true;
    m.runText = e.text;
    m.runPlaced = placed;
    m.runDef = &e.def();
    m.runState = e.state();
    m.runTexts = painter_.texts;
    m.runOk = painter_.glyphRun(e, local, m.run);
  }
  if (!m.runOk) return false;
  withoutText_ = true;
  Point origin;
  Look* rest = upright(e, t, false, origin);
  withoutText_ = false;
  if (rest && !rest->empty) {
    Quad r = q;
    r.look = rest->serial;
    r.x = static_cast<float>(origin.x + rest->box.x);
    r.y = static_cast<float>(origin.y + rest->box.y);
    r.w = static_cast<float>(rest->box.w);
    r.h = static_cast<float>(rest->box.h);
    push(r, rest);
  }
  const IntRect& a = view_.area;
  const std::uint64_t paintedBefore = painted_;
  bool digits = false;
  for (const Renderer::GlyphSpot& g : m.run) {
    digits = digits || (g.glyph[0] >= '0' && g.glyph[0] <= '9');
    Look* look = glyphLook(g);
    if (!look) continue;
    Quad gq = q;
    gq.look = look->serial;
    gq.x = static_cast<float>(ix + g.x);
    gq.y = static_cast<float>(iy + g.y);
    gq.w = static_cast<float>(look->box.w);
    gq.h = static_cast<float>(look->box.h);
    if (gq.x + gq.w <= a.x || gq.y + gq.h <= a.y || gq.x >= a.x + a.w || gq.y >= a.y + a.h)
      continue;
    push(gq, look);
  }
  // The first digits of a font bring the other eight or nine: a clock then paints nothing as
  // its seconds turn.
  if (digits && painted_ != paintedBefore) {
    Renderer::GlyphSpot g = m.run.front();
    for (char d = '0'; d <= '9'; ++d) {
      g.glyph.assign(1, d);
      glyphLook(g);
    }
  }
  return true;
}

Compositor::Look* Compositor::glyphLook(const Renderer::GlyphSpot& g) {
  key_.clear();
  put(key_, 'G');
  put(key_, g.px);
  put(key_, g.bold);
  put(key_, g.colour);
  key_ += g.glyph;
  auto [it, fresh] = looks_.try_emplace(key_);
  Look& look = it->second;
  look.used = frame_;
  if (fresh) {
    look.serial = nextSerial_++;
    look.glyph = true;
    int w = 0, h = 0;
    look.empty = !painter_.glyphSize(g, w, h);
    look.box = {0, 0, w, h};
  }
  keepAhead(look);
  if (look.empty) return nullptr;
  if (!painted(look) && rowsToPaint(look, true) > 0) {
    Canvas c(look.box.w, look.box.h);
    if (!c.valid()) {
      look.empty = true;
      return nullptr;
    }
    painter_.paintGlyph(g, c);
    keep(look, c);
  }
  ready(look);
  return painted(look) ? &look : nullptr;
}

void Compositor::drawFrame() {
  // Outside the design area: a dark frame, with a thin warm edge round the picture.
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(target_, 0x14, 0x0e, 0x0a, 255);
  SDL_RenderClear(target_);
  const IntRect& a = view_.area;
  if (a.x > 0 || a.y > 0) {
    SDL_SetRenderDrawColor(target_, 0x5a, 0x44, 0x2a, 255);
    SDL_Rect edge{a.x - 2, a.y - 2, a.w + 4, a.h + 4};
    SDL_RenderFillRect(target_, &edge);
  }
  SDL_Rect clip{a.x, a.y, a.w, a.h};
  // Under a solid picture that covers the whole area (a room, the sky) the black is never seen:
  // a GPU without memory to spare (a phone's, Mesa's software one) is spared that layer.
  auto covers = [&](const Quad& q, const Look* look) {
    return look->texture && look->opaque && q.alpha == 255 && q.angle == 0 && !q.flipY &&
           q.x <= a.x && q.y <= a.y && q.x + q.w >= a.x + a.w && q.y + q.h >= a.y + a.h;
  };
  if (quads_.empty() || !covers(quads_.front(), quadLooks_.front())) {
    SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);
    SDL_RenderFillRect(target_, &clip);
  }
}

namespace {

// The output pixels a quad may touch, a pixel more on every side (a turned one: all it can
// reach round its turn's centre).
Rect reachOf(const Quad& q) {
  if (q.angle == 0) return {q.x - 1.0, q.y - 1.0, q.w + 2.0, q.h + 2.0};
  const double r = std::hypot(std::max(q.cx, q.w - q.cx), std::max(q.cy, q.h - q.cy)) + 1;
  return {q.x + q.cx - r, q.y + q.cy - r, 2 * r, 2 * r};
}

}  // namespace

// Draws this frame's quads of one layer (all of them, those the kept picture holds, or those
// drawn over it), clipped to the design area, and counts the draw calls SDL's batching makes of
// them: it sends each run of quads from one texture with one blend mode as one.
void Compositor::drawQuads(Layer layer) {
  const IntRect& a = view_.area;
  SDL_Rect clip{a.x, a.y, a.w, a.h};
  // No clip where every quad lies inside the design area (a clock's digits): on WebGL each
  // clip turned on and off again is calls of its own.
  const Rect area{double(a.x), double(a.y), double(a.w), double(a.h)};
  auto inLayer = [&](std::size_t i) {
    return layer == Layer::All || (inKept_[i] != 0) == (layer == Layer::Kept);
  };
  bool inside = true;
  for (std::size_t i = 0; i < quads_.size() && inside; ++i) {
    if (!inLayer(i)) continue;
    const Rect r = reachOf(quads_[i]);
    inside = r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w &&
             r.y + r.h <= area.y + area.h;
  }
  if (!inside) SDL_RenderSetClipRect(target_, &clip);
  SDL_Texture* last = nullptr;
  bool lastReplace = false;
  for (std::size_t i = 0; i < quads_.size(); ++i) {
    if (!inLayer(i)) continue;
    const Quad& q = quads_[i];
    const Look& look = *quadLooks_[i];
    SDL_Texture* tex = look.texture;
    if (!tex) continue;
    const IntRect& s = look.source;
    SDL_Rect src{s.x, s.y, s.w, s.h};
    // A solid picture of its own texture replaces what lies under it: no blending needed.
    const bool replace = look.page < 0 && look.opaque && q.alpha == 255 && q.angle == 0 && !q.flipY;
    if (look.page < 0)
      SDL_SetTextureBlendMode(tex, replace ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (tex != last || replace != lastReplace) ++batches_;
    last = tex;
    lastReplace = replace;
    SDL_SetTextureAlphaMod(tex, q.alpha);
    SDL_FRect dst{q.x, q.y, q.w, q.h};
    if (q.angle == 0 && !q.flipY) {
      SDL_RenderCopyF(target_, tex, &src, &dst);
    } else {
      SDL_FPoint centre{q.cx, q.cy};
      SDL_RenderCopyExF(target_, tex, &src, &dst, q.angle, &centre,
                        q.flipY ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    }
  }
  if (!inside) SDL_RenderSetClipRect(target_, nullptr);
}

void Compositor::dropKept() {
  if (kept_) SDL_DestroyTexture(kept_);
  kept_ = nullptr;
  keptQuads_.clear();
  calmFrames_ = 0;
}

// Which of this frame's quads are the same as in the frame drawn last. The quads are lined up
// by their place in the list where both frames have as many (a clock's digit turns in place),
// else from both ends (a text one glyph longer moves what lies above it along the list).
void Compositor::matchDrawn() {
  same_.assign(quads_.size(), 0);
  if (!drawnValid_) return;
  const std::size_t n = quads_.size(), m = drawn_.size();
  if (n == m) {
    for (std::size_t i = 0; i < n; ++i) same_[i] = quads_[i] == drawn_[i];
    return;
  }
  std::size_t low = 0, high = 0;
  for (; low < n && low < m && quads_[low] == drawn_[low]; ++low) same_[low] = 1;
  for (; high < n - low && high < m - low && quads_[n - 1 - high] == drawn_[m - 1 - high]; ++high)
    same_[n - 1 - high] = 1;
}

// Marks in `inKept_` the quads the kept picture holds in this frame: its quads, found in order
// among this frame's. False when it holds one this frame lacks, or when one of its quads lies
// over a quad drawn over it, below it in the frame (draw order counts where pixels overlap).
bool Compositor::keptFits() {
  inKept_.assign(quads_.size(), 0);
  if (!kept_ || keptQuads_.empty()) return false;
  std::size_t k = 0, i = 0;
  for (; i < quads_.size() && k < keptQuads_.size(); ++i)
    if (quads_[i] == keptQuads_[k]) {
      inKept_[i] = 1;
      ++k;
    }
  if (k < keptQuads_.size()) return false;
  // Up to its highest quad: what lies above that (a title's snow) is drawn over it anyway.
  const std::size_t top = i;
  under_.clear();
  for (i = 0; i < top; ++i) {
    const Rect r = reachOf(quads_[i]);
    if (!inKept_[i])
      addUnder(r);
    else if (liesOver(r))
      return false;
  }
  return true;
}

void Compositor::addUnder(const Rect& r) {
  underBox_ = under_.empty() ? r : underBox_.united(r);
  under_.push_back(r);
}

// Whether `r` meets a quad drawn over the kept picture below it (most lie clear of the box
// round them all: a clock's digits are in one corner).
bool Compositor::liesOver(const Rect& r) const {
  return !under_.empty() && r.intersects(underBox_) &&
         std::any_of(under_.begin(), under_.end(), [&](const Rect& o) { return r.intersects(o); });
}

// Which quads a new kept picture would hold (in `candidate_`, their area in `area`): those the
// same as in the last frame, from the lowest up to the first that moved, and above a
// changing text's glyphs (a clock's digits, which are never kept) every still quad clear of
// them and of the others drawn over the picture. Above a quad that moves nothing is kept: a
// flake or a flame would soon reach under what a picture held over it.
std::size_t Compositor::stillQuads(double& area) {
  candidate_.assign(quads_.size(), 0);
  under_.clear();
  std::size_t count = 0;
  area = 0;
  for (std::size_t i = 0; i < quads_.size(); ++i) {
    const Quad& q = quads_[i];
    const Look& look = *quadLooks_[i];
    const bool still = same_[i] && look.texture;
    if (!still && !look.glyph) break;
    const Rect r = reachOf(q);
    if (look.glyph || liesOver(r)) {
      addUnder(r);
      continue;
    }
    candidate_[i] = 1;
    ++count;
    area += double(q.w) * q.h;
  }
  return count;
}

// How many of this frame's quads the kept picture holds (0: draw them all), marked in
// `inKept_`. A picture is made once the quads it would hold, a screen's worth, have been as
// many for a few frames, so a screen whose every layer moves does not make one each frame;
// over one that fits, a new one is made only for half a screen more, or for at least half of
// the quads drawn over it (four or more), so a flake that holds still at the bottom of the snow
// for a few frames makes none.
std::size_t Compositor::keepStill(bool settle) {
  constexpr int kSettledFrames = 3;
  if (kept_ && (keptW_ != view_.outW || keptH_ != view_.outH)) dropKept();
  matchDrawn();
  const bool fits = keptFits();
  const std::size_t have = fits ? keptQuads_.size() : 0;
  double area = 0;
  const std::size_t count = stillQuads(area);
  calmFrames_ = count == calmCount_ ? calmFrames_ + 1 : 1;
  calmCount_ = count;
  if (!settle || calmFrames_ < kSettledFrames || count <= have) return have;
  const double screen = double(view_.area.w) * view_.area.h;
  bool make = area >= screen;
  if (fits) {
    double keptArea = 0;
    for (const Quad& q : keptQuads_) keptArea += double(q.w) * q.h;
    const std::size_t more = count - have, over = quads_.size() - have;
    make = area - keptArea >= 0.5 * screen || (more >= 4 && 2 * more >= over);
  }
  if (!make) return have;
  if (!kept_) {
    kept_ = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              view_.outW, view_.outH);
    keptW_ = view_.outW;
    keptH_ = view_.outH;
  }
  SDL_Texture* shown = SDL_GetRenderTarget(target_);
  if (kept_ && SDL_SetRenderTarget(target_, kept_) == 0) {
    inKept_.swap(candidate_);
    drawFrame();
    drawQuads(Layer::Kept);
    SDL_SetRenderTarget(target_, shown);
    SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
    keptQuads_.clear();
    for (std::size_t i = 0; i < quads_.size(); ++i)
      if (inKept_[i]) keptQuads_.push_back(quads_[i]);
    ++keptMade_;
    return count;
  }
  // No render targets after all: every frame draws every layer.
  SDL_SetRenderTarget(target_, shown);
  dropKept();
  keepsLayers_ = false;
  return 0;
}

void Compositor::draw(bool settle) {
  keptCount_ = keepsLayers_ ? keepStill(settle) : 0;
  batches_ = 0;
  if (keptCount_ > 0) {
    SDL_RenderCopy(target_, kept_, nullptr, nullptr);
    ++batches_;
    drawQuads(Layer::Over);
  } else {
    drawFrame();
    drawQuads(Layer::All);
  }
  drawn_ = quads_;
  drawnValid_ = true;
}

void Compositor::sweep() {
  if (frame_ % 60 != 0) return;
  // A look outlives every memo that names it: a memo taken again marks its look used too.
  if (std::erase_if(memos_,
                    [this](const auto& m) { return frame_ - m.second.used > kKeepFrames; })) {
    memoOrder_.clear();
    aheadOrder_.clear();
  }
  for (auto it = looks_.begin(); it != looks_.end();) {
    const std::uint64_t keep = it->second.glyph ? kKeepGlyphFrames : kKeepFrames;
    if (frame_ - it->second.used > keep && it->second.ahead != aheadRound_) {
      release(it->second);
      it = looks_.erase(it);
    } else {
      ++it;
    }
  }
}

Canvas composeOffscreen(const Stage& stage, int w, int h, LogSink* log) {
  Canvas out(w, h);
  if (!out.valid()) return out;
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(out.surface());
  if (!r) return out;
  {
    Compositor c(r, log);
    c.prepare(stage, w, h);
    c.draw();
    SDL_RenderPresent(r);
  }
  SDL_DestroyRenderer(r);
  return out;
}

bool screenshot(const Stage& stage, const std::string& file, std::string& error, int w, int h,
                LogSink* log) {
  Canvas frame = composeOffscreen(stage, w, h, log);
  if (!frame.valid()) {
    error = std::string("no memory for a picture: ") + SDL_GetError();
    return false;
  }
  return frame.savePng(file, error);
}

}  // namespace mg::render
