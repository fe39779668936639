#include "platform/render/svg_markup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace mg::render {

namespace {

bool space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct Attribute {
  std::string_view name, value;
  char quote = '"';
};

// The attributes of a tag from '<' to '>' in their order. The document was checked when it was
// read: every value is quoted.
std::vector<Attribute> attributesOf(std::string_view tag) {
  std::vector<Attribute> out;
  size_t i = 1;
  while (i < tag.size() && !space(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;
  while (true) {
    while (i < tag.size() && space(tag[i])) ++i;
    size_t n = i;
    while (i < tag.size() && !space(tag[i]) && tag[i] != '=' && tag[i] != '/' && tag[i] != '>') ++i;
    if (i == n) return out;
    std::string_view name = tag.substr(n, i - n);
    while (i < tag.size() && space(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') return out;
    for (++i; i < tag.size() && space(tag[i]);) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return out;
    size_t end = tag.find(tag[i], i + 1);
    if (end == std::string_view::npos) return out;
    out.push_back({name, tag.substr(i + 1, end - i - 1), tag[i]});
    i = end + 1;
  }
}

const Attribute* find(const std::vector<Attribute>& attrs, std::string_view name) {
  for (const Attribute& a : attrs)
    if (a.name == name) return &a;
  return nullptr;
}

// A plain number (no unit, nothing after it), read as the rasteriser reads one, else nothing.
std::optional<double> plainNumber(std::string_view s) {
  auto digits = [&](size_t& i) {
    const size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return std::string(s.substr(from, i - from));
  };
  size_t i = 0;
  double sign = 1;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
  const std::string whole = digits(i);
  std::string part;
  if (i < s.size() && s[i] == '.') part = digits(++i);
  if (whole.empty() && part.empty()) return std::nullopt;
  double v = whole.empty() ? 0 : static_cast<double>(std::strtoll(whole.c_str(), nullptr, 10));
  if (!part.empty())
    v += static_cast<double>(std::strtoll(part.c_str(), nullptr, 10)) /
         std::pow(10.0, static_cast<double>(part.size()));
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    std::string e;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) e += s[i++];
    e += digits(i);
    if (e.empty() || !std::isdigit(static_cast<unsigned char>(e.back()))) return std::nullopt;
    v *= std::pow(10.0, static_cast<double>(std::strtol(e.c_str(), nullptr, 10)));
  }
  if (i != s.size() || whole.size() > 18 || part.size() > 18 || !std::isfinite(v))
    return std::nullopt;
  return v * sign;
}

// Attribute `name` as a plain number; `otherwise` when it is missing, nothing when it has a unit.
std::optional<double> number(const std::vector<Attribute>& attrs, std::string_view name,
                             std::optional<double> otherwise) {
  const Attribute* a = find(attrs, name);
  return a ? plainNumber(a->value) : otherwise;
}

// The rasteriser's own sums, in its floats, so each point lands where it would have put it.
constexpr float kKappa = 0.5522847493f;

struct PathText {
  std::string d;
  void put(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    if (!d.empty()) d += ' ';
    d += buf;
  }
  void to(char cmd, std::initializer_list<float> points) {
    if (!d.empty()) d += ' ';
    d += cmd;
    for (float v : points) put(v);
  }
};

// An ellipse's outline as the rasteriser draws one, ending where it starts, not closed.
std::string ellipsePath(float cx, float cy, float rx, float ry) {
  PathText p;
  p.to('M', {cx + rx, cy});
  p.to('C', {cx + rx, cy + ry * kKappa, cx + rx * kKappa, cy + ry, cx, cy + ry});
  p.to('C', {cx - rx * kKappa, cy + ry, cx - rx, cy + ry * kKappa, cx - rx, cy});
  p.to('C', {cx - rx, cy - ry * kKappa, cx - rx * kKappa, cy - ry, cx, cy - ry});
  p.to('C', {cx + rx * kKappa, cy - ry, cx + rx, cy - ry * kKappa, cx + rx, cy});
  return p.d;
}

// A rounded rect's outline as the rasteriser draws one, ending where it starts, not closed.
std::string roundedRectPath(float x, float y, float w, float h, float rx, float ry) {
  const float k = 1 - kKappa;
  PathText p;
  p.to('M', {x + rx, y});
  p.to('L', {x + w - rx, y});
  p.to('C', {x + w - rx * k, y, x + w, y + ry * k, x + w, y + ry});
  p.to('L', {x + w, y + h - ry});
  p.to('C', {x + w, y + h - ry * k, x + w - rx * k, y + h, x + w - rx, y + h});
  p.to('L', {x + rx, y + h});
  p.to('C', {x + rx * k, y + h, x, y + h - ry * k, x, y + h - ry});
  p.to('L', {x, y + ry});
  p.to('C', {x, y + ry * k, x + rx * k, y, x + rx, y});
  return p.d;
}

// The outline of an ellipse, circle or rounded rect as a path's `d`, when its attributes are
// plain numbers and it is drawn at all (the rasteriser's own reading of them); else nothing.
std::optional<std::string> outlineOf(std::string_view name, const std::vector<Attribute>& attrs) {
  auto f = [&](const char* a, std::optional<double> otherwise) -> std::optional<float> {
    std::optional<double> v = number(attrs, a, otherwise);
    return v ? std::optional<float>(static_cast<float>(*v)) : std::nullopt;
  };
  if (name == "ellipse" || name == "circle") {
    std::optional<float> cx = f("cx", 0.0), cy = f("cy", 0.0);
    std::optional<float> rx = name == "circle" ? f("r", 0.0) : f("rx", 0.0);
    std::optional<float> ry = name == "circle" ? rx : f("ry", 0.0);
    if (!cx || !cy || !rx || !ry) return std::nullopt;
    const float ax = std::fabs(*rx), ay = std::fabs(*ry);
    if (!(ax > 0) || !(ay > 0)) return std::nullopt;
    return ellipsePath(*cx, *cy, ax, ay);
  }
  if (name != "rect") return std::nullopt;
  std::optional<float> x = f("x", 0.0), y = f("y", 0.0), w = f("width", 0.0), h = f("height", 0.0);
  std::optional<float> rx = f("rx", -1.0), ry = f("ry", -1.0);
  if (!x || !y || !w || !h || !rx || !ry || !(*w > 0) || !(*h > 0)) return std::nullopt;
  float ax = find(attrs, "rx") ? std::fabs(*rx) : -1, ay = find(attrs, "ry") ? std::fabs(*ry) : -1;
  if (ax < 0 && ay > 0) ax = ay;
  if (ay < 0 && ax > 0) ay = ax;
  ax = std::min(std::max(ax, 0.0f), *w / 2);
  ay = std::min(std::max(ay, 0.0f), *h / 2);
  // A square-cornered rect closes with a line of its own length: nothing to save.
  if (ax < 0.00001f || ay < 0.0001f) return std::nullopt;
  return roundedRectPath(*x, *y, *w, *h, ax, ay);
}

// One pass over a path's `d` as the rasteriser reads it: the box round every point it is
// drawn through (its curves lie inside their control points), and where a 'Z' closes a subpath
// that already ends at its start (and another subpath or the end follows, so dropping it moves
// nothing). No box for arcs (whose size the radii alone do not bound) or anything unknown.
struct PathReading {
  std::optional<Rect> box;
  std::vector<size_t> idleCloses;  // offsets of 'Z's into the `d`
};

PathReading readPath(std::string_view d) {
  PathReading out;
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  auto take = [&](double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  };
  bool bounded = true;
  double cx = 0, cy = 0, cx2 = 0, cy2 = 0, sx = 0, sy = 0;  // point, last control, start
  char cmd = 0;
  int want = 0;
  double args[7];
  int n = 0;
  bool started = false;
  size_t pendingClose = std::string_view::npos;  // a 'Z' kept unless M or the end follows
  size_t i = 0;
  while (true) {
    while (i < d.size() && (space(d[i]) || d[i] == ',')) ++i;
    if (i >= d.size()) break;
    const char c = d[i];
    if (c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
      size_t at = i;
      if (d[i] == '-' || d[i] == '+') ++i;
      while (i < d.size() && std::isdigit(static_cast<unsigned char>(d[i]))) ++i;
      if (i < d.size() && d[i] == '.')
        for (++i; i < d.size() && std::isdigit(static_cast<unsigned char>(d[i]));) ++i;
      if (i < d.size() && (d[i] == 'e' || d[i] == 'E') &&
          (i + 1 >= d.size() || (d[i + 1] != 'm' && d[i + 1] != 'x'))) {
        ++i;
        if (i < d.size() && (d[i] == '-' || d[i] == '+')) ++i;
        while (i < d.size() && std::isdigit(static_cast<unsigned char>(d[i]))) ++i;
      }
      pendingClose =
          std::string_view::npos;  // numbers after a 'Z' go nowhere, but would go on without it
      if (!cmd) continue;
      args[n++] = std::strtod(std::string(d.substr(at, i - at)).c_str(), nullptr);
      if (n < want) continue;
      n = 0;
      const bool rel = std::islower(static_cast<unsigned char>(cmd));
      const double ox = rel ? cx : 0, oy = rel ? cy : 0;
      auto control = [&](double x, double y) {
        cx2 = x;
        cy2 = y;
        take(x, y);
      };
      auto endAt = [&](int at) {
        cx = ox + args[at];
        cy = oy + args[at + 1];
      };
      switch (std::toupper(static_cast<unsigned char>(cmd))) {
        case 'M':
          cx = sx = ox + args[0];
          cy = sy = oy + args[1];
          cmd = rel ? 'l' : 'L';
          started = true;
          break;
        case 'L':
          endAt(0);
          break;
        case 'T':
          control(2 * cx - cx2, 2 * cy - cy2);
          endAt(0);
          break;
        case 'H':
          cx = ox + args[0];
          break;
        case 'V':
          cy = oy + args[0];
          break;
        case 'C':
          take(ox + args[0], oy + args[1]);
          control(ox + args[2], oy + args[3]);
          endAt(4);
          break;
        case 'S':
          take(2 * cx - cx2, 2 * cy - cy2);
          control(ox + args[0], oy + args[1]);
          endAt(2);
          break;
        case 'Q':
          control(ox + args[0], oy + args[1]);
          endAt(2);
          break;
        default:  // an arc
          bounded = false;
          cx = ox + args[want - 2];
          cy = oy + args[want - 1];
          break;
      }
      if (std::toupper(static_cast<unsigned char>(cmd)) != 'C' &&
          std::toupper(static_cast<unsigned char>(cmd)) != 'S' &&
          std::toupper(static_cast<unsigned char>(cmd)) != 'Q' &&
          std::toupper(static_cast<unsigned char>(cmd)) != 'T') {
        cx2 = cx;
        cy2 = cy;
      }
      take(cx, cy);
      continue;
    }
    ++i;
    n = 0;
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'M':
        if (pendingClose != std::string_view::npos) out.idleCloses.push_back(pendingClose);
        pendingClose = std::string_view::npos;
        cmd = c;
        want = 2;
        break;
      case 'Z':
        pendingClose = std::string_view::npos;
        if (started && std::fabs(cx - sx) < 1e-4 && std::fabs(cy - sy) < 1e-4) pendingClose = i - 1;
        cx = cx2 = sx;
        cy = cy2 = sy;
        cmd = 0;  // the rasteriser reads no numbers after it
        want = 0;
        break;
      case 'L':
      case 'T':
        want = 2;
        break;
      case 'H':
      case 'V':
        want = 1;
        break;
      case 'C':
        want = 6;
        break;
      case 'S':
      case 'Q':
        want = 4;
        break;
      case 'A':
        want = 7;
        break;
      default:
        // The rasteriser skips what it does not know; a box would be a guess.
        bounded = false;
        pendingClose = std::string_view::npos;
        cmd = 0;
        continue;
    }
    if (std::toupper(static_cast<unsigned char>(c)) != 'M' &&
        std::toupper(static_cast<unsigned char>(c)) != 'Z')
      cmd = started ? c : 0;
  }
  if (pendingClose != std::string_view::npos) out.idleCloses.push_back(pendingClose);
  if (bounded && x0 <= x1) out.box = Rect{x0, y0, x1 - x0, y1 - y0};
  return out;
}

// The points of a polyline or polygon boxed, when every one is a plain number.
std::optional<Rect> pointsBox(std::string_view points) {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL, v[2];
  int n = 0;
  for (size_t i = 0;;) {
    while (i < points.size() && (space(points[i]) || points[i] == ',')) ++i;
    if (i >= points.size()) break;
    size_t end = i;
    while (end < points.size() && !space(points[end]) && points[end] != ',') ++end;
    std::optional<double> got = plainNumber(points.substr(i, end - i));
    if (!got) return std::nullopt;
    i = end;
    v[n++] = *got;
    if (n < 2) continue;
    n = 0;
    x0 = std::min(x0, v[0]);
    x1 = std::max(x1, v[0]);
    y0 = std::min(y0, v[1]);
    y1 = std::max(y1, v[1]);
  }
  if (x0 > x1) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Where a shape's ink lies in user units (its stroke included), when that is plain from its
// own attributes: a rect, circle or ellipse turned at most about its own centre, or an
// unturned line, polyline, polygon or path without arcs.
std::optional<Rect> inkOf(std::string_view name, const std::vector<Attribute>& attrs,
                          const std::optional<Rect>& pathBox) {
  for (const char* unknown : {"style", "clip-path", "mask", "filter"})
    if (find(attrs, unknown)) return std::nullopt;
  const Attribute* turn = find(attrs, "transform");
  const bool outline = name == "rect" || name == "circle" || name == "ellipse";
  if (turn && !outline) return std::nullopt;
  double margin = 0;
  if (const Attribute* stroke = find(attrs, "stroke"); stroke && stroke->value != "none") {
    std::optional<double> width = number(attrs, "stroke-width", 1.0);
    if (!width) return std::nullopt;
    if (outline) {
      margin = std::fabs(*width);  // a mitred corner reaches past half the width
    } else {
      // A mitre reaches out `miterlimit` half widths from a sharp corner; a square cap less.
      std::optional<double> limit = number(attrs, "stroke-miterlimit", 4.0);
      if (!limit) return std::nullopt;
      margin = std::fabs(*width) / 2 * std::max(*limit, 1.5);
    }
  }
  Rect r;
  if (name == "rect") {
    std::optional<double> x = number(attrs, "x", 0.0), y = number(attrs, "y", 0.0),
                          w = number(attrs, "width", {}), h = number(attrs, "height", {});
    if (turn || !x || !y || !w || !h) return std::nullopt;
    r = {*x, *y, *w, *h};
  } else if (name == "circle" || name == "ellipse") {
    std::optional<double> cx = number(attrs, "cx", 0.0), cy = number(attrs, "cy", 0.0);
    std::optional<double> rx = name == "circle" ? number(attrs, "r", {}) : number(attrs, "rx", {});
    std::optional<double> ry = name == "circle" ? rx : number(attrs, "ry", {});
    if (!cx || !cy || !rx || !ry) return std::nullopt;
    double ex = std::fabs(*rx), ey = std::fabs(*ry);
    if (turn) {
      // rotate(angle cx cy) about its own centre: within the circle of its larger radius.
      double a = 0, tx = 0, ty = 0;
      char close = 0;
      std::string t(turn->value);
      if (std::sscanf(t.c_str(), " rotate( %lf %lf %lf %c", &a, &tx, &ty, &close) != 4 ||
          close != ')' || tx != *cx || ty != *cy)
        return std::nullopt;
      ex = ey = std::max(ex, ey);
    }
    r = {*cx - ex, *cy - ey, 2 * ex, 2 * ey};
  } else if (name == "line") {
    std::optional<double> x1 = number(attrs, "x1", 0.0), y1 = number(attrs, "y1", 0.0),
                          x2 = number(attrs, "x2", 0.0), y2 = number(attrs, "y2", 0.0);
    if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
    r = {std::min(*x1, *x2), std::min(*y1, *y2), std::fabs(*x2 - *x1), std::fabs(*y2 - *y1)};
  } else if (name == "polyline" || name == "polygon") {
    const Attribute* points = find(attrs, "points");
    std::optional<Rect> box = points ? pointsBox(points->value) : std::nullopt;
    if (!box) return std::nullopt;
    r = *box;
  } else if (name == "path") {
    if (!pathBox) return std::nullopt;
    r = *pathBox;
  } else {
    return std::nullopt;
  }
  return Rect{r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin};
}

// `tag` (a self-closing shape) as it is handed to the rasteriser: an ellipse, circle or rounded
// rect as its outline's path, a path without the 'Z's that close nothing; else as it is.
std::string rewritten(std::string_view tag, std::string_view name,
                      const std::vector<Attribute>& attrs, const PathReading* path) {
  if (name == "path") {
    const Attribute* d = find(attrs, "d");
    if (!path || path->idleCloses.empty() || !d) return std::string(tag);
    const size_t at = static_cast<size_t>(d->value.data() - tag.data());
    std::string out(tag.substr(0, at));
    size_t from = 0;
    for (size_t z : path->idleCloses) {
      out.append(d->value.substr(from, z - from));
      from = z + 1;
    }
    out.append(tag.substr(at + from));
    return out;
  }
  std::optional<std::string> outline = outlineOf(name, attrs);
  if (!outline) return std::string(tag);
  static constexpr std::string_view kGeometry[] = {"cx", "cy", "r",     "rx",     "ry",
                                                   "x",  "y",  "width", "height", "d"};
  std::string out = "<path d=\"" + *outline + "\"";
  for (const Attribute& a : attrs) {
    if (std::find(std::begin(kGeometry), std::end(kGeometry), a.name) != std::end(kGeometry))
      continue;
    out += ' ';
    out += a.name;
    out += '=';
    out += a.quote;
    out += a.value;
    out += a.quote;
  }
  return out + "/>";
}

// How many times the rasteriser covers a shape's box: its fill (black unless said otherwise;
// a line has none) and its stroke.
double layersOf(std::string_view name, const std::vector<Attribute>& attrs) {
  const Attribute* fill = find(attrs, "fill");
  const Attribute* stroke = find(attrs, "stroke");
  return (name != "line" && (!fill || fill->value != "none") ? 1 : 0) +
         (stroke && stroke->value != "none" ? 1 : 0);
}

bool isShape(std::string_view name) {
  for (std::string_view s : {"rect", "circle", "ellipse", "line", "polyline", "polygon", "path"})
    if (name == s) return true;
  return false;
}

}  // namespace

SvgMarkup::SvgMarkup(std::string_view content) {
  text_.reserve(content.size() + content.size() / 4);
  // For each open element: whether its children may be left out. The content's top level
  // lies directly in the picture's <svg>.
  std::vector<bool> plain{true};
  size_t copied = 0;
  for (size_t at = content.find('<'); at != std::string_view::npos;
       at = content.find('<', at + 1)) {
    if (content.compare(at, 4, "<!--") == 0) {
      at = content.find("-->", at);
      if (at == std::string_view::npos) break;
      continue;
    }
    size_t end = content.find('>', at);
    if (end == std::string_view::npos) break;
    std::string_view tag = content.substr(at, end - at + 1);
    if (tag.starts_with("<linearGradient") || tag.starts_with("<radialGradient")) {
      // Paints nothing itself: a band leaves it out when none of its shapes uses it. One that
      // builds on another (href) always stays, and so does the other.
      const std::string close = "</" + std::string(tag.substr(1, 14)) + ">";
      size_t last = tag[tag.size() - 2] == '/' ? end + 1 : content.find(close, end);
      if (last == std::string_view::npos) break;
      if (tag[tag.size() - 2] != '/') last += close.size();
      text_.append(content, copied, at - copied);
      copied = last;
      std::vector<Attribute> attrs = attributesOf(tag);
      const Attribute* id = find(attrs, "id");
      if (id && !find(attrs, "href") && !find(attrs, "xlink:href"))
        gradients_.push_back({text_.size(), text_.size() + (last - at), std::string(id->value)});
      text_.append(content, at, last - at);
      at = last - 1;
      continue;
    }
    if (tag.size() > 1 && tag[1] == '/') {
      if (plain.size() > 1) plain.pop_back();
    } else if (tag.size() > 1 && tag[1] != '?' && tag[1] != '!') {
      size_t n = 1;
      while (n < tag.size() && std::isalpha(static_cast<unsigned char>(tag[n]))) ++n;
      std::string_view name = tag.substr(1, n - 1);
      if (tag[tag.size() - 2] == '/') {
        if (isShape(name)) {
          std::vector<Attribute> attrs = attributesOf(tag);
          std::optional<PathReading> path;
          if (name == "path")
            if (const Attribute* d = find(attrs, "d")) path = readPath(d->value);
          text_.append(content, copied, at - copied);
          copied = end + 1;
          const size_t begin = text_.size();
          text_ += rewritten(tag, name, attrs, path ? &*path : nullptr);
          if (plain.back())
            if (std::optional<Rect> ink = inkOf(name, attrs, path ? path->box : std::nullopt)) {
              shapes_.push_back({begin, text_.size(), *ink, {}});
              inks_.push_back({*ink, layersOf(name, attrs)});
            }
        }
      } else {
        // Below the top level only inside groups that change nothing.
        plain.push_back(plain.back() && name == "g" && tag.find("transform") == tag.npos &&
                        tag.find("stroke") == tag.npos && tag.find("style") == tag.npos);
      }
    }
    at = end;
  }
  text_.append(content, copied, std::string_view::npos);
  // Who uses each gradient: the shapes that may be left out, or what always stays.
  for (size_t at = text_.find("url(#"); at != std::string::npos; at = text_.find("url(#", at + 1)) {
    const size_t close = text_.find(')', at);
    if (close == std::string::npos) break;
    const std::string id = text_.substr(at + 5, close - at - 5);
    for (size_t g = 0; g < gradients_.size(); ++g)
      if (gradients_[g].id == id) {
        auto shape = std::find_if(shapes_.begin(), shapes_.end(),
                                  [&](const Shape& s) { return s.begin <= at && at < s.end; });
        if (shape == shapes_.end())
          gradients_[g].always = true;
        else
          shape->gradients.push_back(g);
      }
  }
}

void SvgMarkup::appendWithin(std::string& out, const Rect& area, double pad) const {
  // What is left out, in order: the shapes outside the area and the gradients none of the
  // rest uses.
  std::vector<bool> used(gradients_.size());
  std::vector<std::pair<size_t, size_t>> leftOut;
  for (size_t g = 0; g < gradients_.size(); ++g) used[g] = gradients_[g].always;
  for (const Shape& s : shapes_) {
    const Rect& b = s.ink;
    if (b.x + b.w < area.x - pad || b.x > area.x + area.w + pad || b.y + b.h < area.y - pad ||
        b.y > area.y + area.h + pad)
      leftOut.emplace_back(s.begin, s.end);
    else
      for (size_t g : s.gradients) used[g] = true;
  }
  for (size_t g = 0; g < gradients_.size(); ++g)
    if (!used[g]) leftOut.emplace_back(gradients_[g].begin, gradients_[g].end);
  std::sort(leftOut.begin(), leftOut.end());
  size_t copied = 0;
  for (auto [begin, end] : leftOut) {
    out.append(text_, copied, begin - copied);
    copied = end;
  }
  out.append(text_, copied, std::string::npos);
}

}  // namespace mg::render
