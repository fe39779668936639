/*
 * Turns JSON texts into a library of element classes and the SVG pictures their art names,
 * refusing bad content with a message that says where it was found. A loader parses one file at a
 * time straight into a Library, throwing ContentError at the first problem, and parseInto turns
 * that into a LoadResult. loadLibrary fills a staged library from the sorted files of a folder,
 * has validateLibrary check what refers from class to class, and only then replaces the caller's.
 * Pictures sit in one map shared by the loader and Library::svg, so whichever needs a file first
 * reads it and the other finds the result there.
 */
#include "runtime/content.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include "runtime/json.h"

#include "runtime/paths.h"
#include "runtime/text_io.h"

namespace mg {

// The map is ordered by label text, not by state, so the whole of it is scanned for the highest
// state not past the one asked for. With intro on 1, open on 5 and shut on 9, state 7 gives open.
// The result is empty when no label starts that early, and of two labels on one state the
// alphabetically first wins, because the comparison is strict.
std::string ClassDef::labelAt(int state) const {
  std::string best;
  int bestState = 0;
  for (const auto& [label, s] : labels) {
    if (s <= state && s > bestState) {
      best = label;
      bestState = s;
    }
  }
  return best;
}

std::optional<int> ClassDef::stateOf(const std::string& label) const {
  auto it = labels.find(label);
  if (it == labels.end()) return std::nullopt;
  return it->second;
}

namespace {

// Reads and checks one picture; the problem, naming the file, when it is not usable.
std::string readPicture(const std::string& path, std::shared_ptr<const SvgDocument>& out) {
  // This comes before the read, since opening a fifo could block for ever. A path that does not
  // exist passes on to the read, whose failure gives the plainer message.
  if (pathExists(path) && !isRegularFile(path))
    return "picture " + path + " is not a regular file (a folder, a fifo, ...)";
  std::optional<std::string> text = readWholeFile(path);
  if (!text) return "cannot read picture " + path;
  std::string why;
  std::optional<SvgDocument> parsed = SvgDocument::parse(*text, why);
  if (!parsed) return "picture " + path + " is not a usable SVG: " + why;
  // The caller's pointer is set only on success, and an empty returned text is what signals
  // success. The document is const and shared, so copies of a Library share one parsed picture
  // instead of parsing it again.
  out = std::make_shared<const SvgDocument>(std::move(*parsed));
  return {};
}

std::string missingGroup(const std::string& file, const std::string& group) {
  return "picture " + file + " has no group '" + group + "' under its root";
}

}  // namespace

// A file that no loaded art names gives null without touching the disk or setting pictureError().
// The method is const yet may read a file and fill the mutable picture map. The library keeps
// ownership of the document behind the returned pointer.
const SvgDocument* Library::svg(const std::string& file) const {
  auto it = pictures_.find(file);
  if (it == pictures_.end()) return nullptr;
  Picture& p = it->second;
  if (!p.read) {
    // Read once, on the first look at it; a broken one stays broken for the session.
    p.read = true;
    std::string problem = readPicture(p.path, p.doc);
    for (const auto& [who, group] : p.uses) {
      if (!problem.empty()) {
        problem = who + ": " + problem;
        break;
      }
      // The problem is still empty here only if the read succeeded, so the document is there to be
      // asked. An empty group means the whole picture and needs no check.
      if (!group.empty() && !p.doc->hasGroup(group))
        problem = who + ": " + missingGroup(file, group);
    }
    if (!problem.empty()) {
      // A picture that parsed but lacks a group some art needs is dropped as well, so later calls
      // get null just as for an unreadable file. Only the first problem is kept in pictureError_;
      // later ones show only as null.
      p.doc.reset();
      if (pictureError_.empty()) pictureError_ = problem;
    }
  }
  return p.doc.get();
}

// The pointer goes to a node of the map, and adding further classes does not move map nodes, so it
// stays good while more files are read into the same library.
const ClassDef* Library::find(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

bool Library::add(ClassDef def, std::string& error) {
  if (classes_.count(def.name)) {
    error = "class '" + def.name + "' is defined twice";
    return false;
  }
  // The name is copied out first because the definition that holds it is moved away in the next
  // statement.
  std::string name = def.name;
  classes_.emplace(std::move(name), std::move(def));
  return true;
}

// Thrown inside the loader only; turned into a LoadResult at its edge.
struct ContentError {
  std::string message;
};

// One loader serves one text. Its members are the context for error messages and the library being
// filled; the parsing methods return plain values and throw through fail() at the first problem,
// so no caller has to check for errors on the way up.
struct LibraryLoader {
  static void picturesWhen(Library& lib, Pictures when) { lib.when_ = when; }

  std::string file;
  Library* lib = nullptr;  // the library being filled, for the pictures it has read
  std::string where;       // "class 'X'" or "class 'X': child 'Y'"

  // Builds messages such as a.json: class 'X': child 'Y': needs a 'class'. The middle part comes
  // from `where`, so that has to be set before anything that can fail is read.
  [[noreturn]] void fail(const std::string& what) const {
    throw ContentError{file + ": " + (where.empty() ? "" : where + ": ") + what};
  }

  // A misspelt key would otherwise be ignored and its default used without a word. Callers make
  // sure first that the value is an object.
  void allowOnly(const Json& obj, std::initializer_list<const char*> keys) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }) ==
          keys.end())
        fail("unknown key '" + it.key() + "'");
    }
  }

  // The fallback is returned as it stands, without the range check, so a caller can pass a marker
  // or a value inherited from elsewhere.
  double number(const Json& obj, const char* key, double fallback) const {
    if (!obj.contains(key)) return fallback;
    if (!obj[key].isNumber()) fail(std::string("'") + key + "' must be a number");
    return sane(obj[key].asDouble(), key);
  }

  // Every number of the content is a place, size, turn, scale or alpha of an area 800 x 480:
  // anything past kMostUnits is a typo or worse, and would overflow the renderer's sums.
  double sane(double v, const char* key) const {
    // The finite test is needed on its own: a comparison with NaN is false, so NaN would slip past
    // the size test. The limit itself is accepted, in either sign.
    if (!std::isfinite(v) || std::fabs(v) > kMostUnits) {
      fail(std::string("'") + key + "' is " + shortNumber(v) + ", beyond the " +
           shortNumber(kMostUnits) + " units any number may reach");
    }
    return v;
  }

  bool boolean(const Json& obj, const char* key, bool fallback) const {
    if (!obj.contains(key)) return fallback;
    if (!obj[key].isBool()) fail(std::string("'") + key + "' must be true or false");
    return obj[key].asBool();
  }

  std::string text(const Json& obj, const char* key, const std::string& fallback = "") const {
    if (!obj.contains(key)) return fallback;
    if (!obj[key].isText()) fail(std::string("'") + key + "' must be a text");
    return obj[key].asText();
  }

  Color color(const Json& value) const {
    if (!value.isText()) fail("a colour must be a text like \"#rrggbb\"");
    std::string s = value.asText();
    // Length and digits are both settled here, so the conversions below meet nothing but pairs of
    // hex digits. #ff8000 becomes 255, 128, 0 with alpha 255; #ff800080 is the same colour with
    // alpha 128.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      fail("bad colour '" + s + "' (want #rrggbb or #rrggbbaa)");
    auto byte = [&](size_t i) {
      return static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16));
    };
    Color c{byte(1), byte(3), byte(5), 255};
    if (s.size() == 9) c.a = byte(7);
    return c;
  }

  StateRange range(const Json& obj) const {
    // Without 'states' the range keeps its defaults, from 1 to 1 << 30, meaning every state. A
    // single number such as 3 gives 3 to 3, and [2, 5] includes both ends.
    StateRange r;
    if (!obj.contains("states")) return r;
    const Json& s = obj["states"];
    if (s.isInteger()) {
      r.from = r.to = s.asInt();
    } else if (s.isList() && s.size() == 2 && s[0].isInteger() && s[1].isInteger()) {
      r.from = s[0].asInt();
      r.to = s[1].asInt();
    } else {
      fail("'states' must be a state number or [from, to]");
    }
    // States count from 1, and a range must not run backwards. Later checks rely on this order and
    // look only at the end of a range.
    if (r.from < 1 || r.to < r.from) fail("bad state range");
    return r;
  }

  Placement placement(const Json& obj) const {
    Placement p;
    p.x = number(obj, "x", 0);
    p.y = number(obj, "y", 0);
    p.rotation = number(obj, "rotation", 0);
    // 'scale' is the default for both axes, and an axis named on its own overrides it: scale 2
    // with scaleX 3 gives 3 across and 2 down.
    double scale = number(obj, "scale", 1);
    p.scaleX = number(obj, "scaleX", scale);
    p.scaleY = number(obj, "scaleY", scale);
    p.alpha = number(obj, "alpha", 1);
    return p;
  }

  Art art(const Json& a) const {
    if (!a.isObject()) fail("each art item must be an object");
    std::string shape = text(a, "shape");
    // An svg takes a different set of keys, so it leaves before the key check below, and it is
    // absent from the table of kinds for the same reason.
    if (shape == "svg") return svgArt(a);
    allowOnly(a, {"shape", "states", "x", "y", "w", "h", "r", "points", "fill", "stroke", "width",
                  "text", "dynamic", "size", "bold", "align", "image", "hitOnly"});
    Art out;
    static const std::map<std::string, ShapeKind> kinds = {
        {"rect", ShapeKind::Rect}, {"ellipse", ShapeKind::Ellipse}, {"polygon", ShapeKind::Polygon},
        {"line", ShapeKind::Line}, {"text", ShapeKind::Text},       {"image", ShapeKind::Image}};
    auto k = kinds.find(shape);
    if (k == kinds.end()) fail("unknown shape '" + shape + "'");
    out.kind = k->second;
    out.states = range(a);
    out.x = number(a, "x", 0);
    out.y = number(a, "y", 0);
    out.w = number(a, "w", 0);
    out.h = number(a, "h", 0);
    out.radius = number(a, "r", 0);
    if (a.contains("points")) {
      // The list is flat, so its length must be even, and four numbers make the smallest accepted
      // list of two points. A triangle takes six.
      if (!a["points"].isList() || a["points"].size() % 2 || a["points"].size() < 4)
        fail("'points' must list x, y pairs (two points at least)");
      for (const auto& p : a["points"]) {
        if (!p.isNumber()) fail("'points' must hold numbers");
        out.points.push_back(sane(p.asDouble(), "points"));
      }
    }
    if ((out.kind == ShapeKind::Polygon || out.kind == ShapeKind::Line) && out.points.empty())
      fail("a " + shape + " needs 'points'");
    if (a.contains("fill")) out.fill = color(a["fill"]);
    if (a.contains("stroke")) out.stroke = color(a["stroke"]);
    out.strokeWidth = number(a, "width", 1);
    out.text = text(a, "text");
    out.dynamic = boolean(a, "dynamic", false);
    out.size = number(a, "size", 20);
    out.bold = boolean(a, "bold", false);
    std::string align = text(a, "align", "left");
    if (align == "left")
      out.align = TextAlign::Left;
    else if (align == "center")
      out.align = TextAlign::Center;
    else if (align == "right")
      out.align = TextAlign::Right;
    else
      fail("unknown align '" + align + "'");
    out.image = text(a, "image");
    if (out.kind == ShapeKind::Image && out.image.empty()) fail("an image needs 'image'");
    out.hitOnly = boolean(a, "hitOnly", false);
    // Text with no colour named becomes opaque black. Other shapes keep an empty fill, which lets
    // later code tell no fill from a black one.
    if (out.kind == ShapeKind::Text && !out.fill) out.fill = Color{0, 0, 0, 255};
    return out;
  }

  // A picture from an SVG file under the content root, read and checked once per library (or
  // when first drawn, if the library says so and the art gives its area).
  Art svgArt(const Json& a) const {
    allowOnly(a, {"shape", "states", "file", "group", "x", "y", "w", "h", "source"});
    Art out;
    out.kind = ShapeKind::Svg;
    out.states = range(a);
    out.file = text(a, "file");
    out.group = text(a, "group");
    if (out.file.empty()) fail("an svg needs a 'file'");
    // The first art to name a file creates its entry, and later art naming the same file shares
    // it. An empty path marks an entry that has not been set up yet.
    Library::Picture& picture = lib->pictures_[out.file];
    if (picture.path.empty()) {
      // A library read from a folder takes its pictures from that content, never from
      // elsewhere on the machine.
      picture.path = out.file;
      if (!lib->contentDir.empty()) {
        if (out.file.front() == '/')
          fail("picture " + out.file + " must be named from the content root");
        // The added slashes make '..' match only as a whole step of the path, at either end too:
        // art/../x.svg and art/.. are refused, while art/a..b.svg is allowed.
        if (("/" + out.file + "/").find("/../") != std::string::npos)
          fail("picture " + out.file + " reaches out of the content folder");
        // Picture names count from the folder above contentDir, so with content files in
        // game/content, art/a.svg is looked for in game/art.
        picture.path = joinPath(folderAbove(lib->contentDir), out.file);
      }
    }
    // All four numbers must be given before the read can wait, since any missing one is taken from
    // the picture's viewBox, which is known only after reading.
    const bool area = a.contains("x") && a.contains("y") && a.contains("w") && a.contains("h");
    if (lib->when_ == Pictures::OnFirstUse && area && !picture.read) {
      // The user and its group are noted so that Library::svg can check the group later and name
      // the art in its message. A picture already read takes the other branch and is checked at
      // once.
      picture.uses.emplace_back(file + ": " + where, out.group);
    } else {
      if (!picture.read) {
        picture.read = true;
        std::string problem = readPicture(picture.path, picture.doc);
        if (!problem.empty()) fail(problem);
        // Art read before that waited for its first use is checked now.
        for (const auto& [who, group] : picture.uses)
          if (!group.empty() && !picture.doc->hasGroup(group))
            throw ContentError{who + ": " + missingGroup(out.file, group)};
      }
      // The entry can be marked as read and still have no document when Library::svg tried it
      // between two files of a library being filled in steps, and found it broken.
      if (!picture.doc) fail("picture " + picture.path + " cannot be read");
      if (!out.group.empty() && !picture.doc->hasGroup(out.group))
        fail(missingGroup(out.file, out.group));
    }
    // While the read is put off there is no document and this box is a mere placeholder: all four
    // keys are present then, so none of its numbers is used as a fallback.
    const Rect box = picture.doc ? picture.doc->viewBox() : Rect{};
    out.x = number(a, "x", box.x);
    out.y = number(a, "y", box.y);
    out.w = number(a, "w", box.w);
    out.h = number(a, "h", box.h);
    if (out.w <= 0 || out.h <= 0) fail("an svg's 'w' and 'h' must be above 0");
    // The source corner starts equal to the area's corner, so the part drawn is the one lying at
    // that same place in the picture unless 'source' moves it.
    out.srcX = out.x;
    out.srcY = out.y;
    if (a.contains("source")) {
      const Json& from = a["source"];
      if (!from.isList() || from.size() != 2 || !from[0].isNumber() || !from[1].isNumber())
        fail("'source' must be [x, y]");
      out.srcX = sane(from[0].asDouble(), "source");
      out.srcY = sane(from[1].asDouble(), "source");
    }
    return out;
  }

  ChildDef child(const Json& c) {
    if (!c.isObject()) fail("each child must be an object");
    allowOnly(c, {"name", "class", "x", "y", "rotation", "scale", "scaleX", "scaleY", "alpha",
                  "visible", "states", "keys"});
    ChildDef out;
    out.name = text(c, "name");
    out.className = text(c, "class");
    // The child's name is added to `where` for messages and taken off again at the end, so that
    // later problems in the class do not name this child. A throw skips that step, but the loader
    // is finished then anyway.
    std::string saved = where;
    where += ": child '" + (out.name.empty() ? out.className : out.name) + "'";
    if (out.className.empty()) fail("needs a 'class'");
    out.placement = placement(c);
    out.visible = boolean(c, "visible", true);
    out.states = range(c);
    if (c.contains("keys")) {
      if (!c["keys"].isList()) fail("'keys' must be a list");
      // The first key inherits from the child's own placement, and each later one from the key
      // before. With the child at x 10, a key naming only y 5 is at 10, 5, and a next key naming
      // only x 50 is at 50, 5.
      Placement last = out.placement;
      for (const auto& k : c["keys"]) {
        if (!k.isObject() || !k.contains("state") || !k["state"].isInteger())
          fail("each key needs a 'state'");
        allowOnly(k, {"state", "x", "y", "rotation", "scale", "scaleX", "scaleY", "alpha"});
        Keyframe key;
        key.state = k["state"].asInt();
        // A key repeats what it does not name from the key before it.
        key.placement.x = number(k, "x", last.x);
        key.placement.y = number(k, "y", last.y);
        key.placement.rotation = number(k, "rotation", last.rotation);
        // Here -1 stands for a scale that is not named, so each axis then falls back to its own
        // value in the previous key. After a key scaled 2 by 2, naming only scaleX 3 gives 3 by 2.
        double scale = number(k, "scale", -1);
        key.placement.scaleX = number(k, "scaleX", scale >= 0 ? scale : last.scaleX);
        key.placement.scaleY = number(k, "scaleY", scale >= 0 ? scale : last.scaleY);
        key.placement.alpha = number(k, "alpha", last.alpha);
        // States must rise strictly, so two keys on one state are refused and the keys can be
        // walked in order without sorting.
        if (!out.keys.empty() && key.state <= out.keys.back().state)
          fail("keys must be in rising state order");
        last = key.placement;
        out.keys.push_back(key);
      }
    }
    where = saved;
    return out;
  }

  ClassDef classDef(const std::string& name, const Json& c) {
    where = "class '" + name + "'";
    if (!c.isObject()) fail("must be an object");
    allowOnly(c, {"states", "labels", "art", "children", "hit", "text", "comment"});
    ClassDef out;
    out.name = name;
    out.file = file;
    // The state count is settled before labels, art and children, because all of their states are
    // checked against it. Without the key a class has one state.
    if (c.contains("states")) {
      if (!c["states"].isInteger() || c["states"].asInt() < 1)
        fail("'states' must be a whole number of at least 1");
      out.stateCount = c["states"].asInt();
    }
    if (c.contains("labels")) {
      if (!c["labels"].isObject()) fail("'labels' must map label to state");
      for (auto it = c["labels"].begin(); it != c["labels"].end(); ++it) {
        if (!it->isInteger()) fail("label '" + it.key() + "' must name a state number");
        int s = it->asInt();
        if (s < 1 || s > out.stateCount)
          fail("label '" + it.key() + "' is on state " + std::to_string(s) + " of " +
               std::to_string(out.stateCount));
        out.labels[it.key()] = s;
      }
    }
    if (c.contains("art")) {
      if (!c["art"].isList()) fail("'art' must be a list");
      for (const auto& a : c["art"]) out.art.push_back(art(a));
    }
    if (c.contains("children")) {
      if (!c["children"].isList()) fail("'children' must be a list");
      for (const auto& ch : c["children"]) out.children.push_back(child(ch));
    }
    if (c.contains("hit")) {
      const Json& h = c["hit"];
      if (h.isText() && h.asText() == "none") {
        out.hit.kind = HitKind::None;
      } else if (h.isObject()) {
        allowOnly(h, {"rect", "ellipse"});
        // When neither shape is named, this picks ellipse, the lookup in the next test fails, and
        // the message shows both accepted forms.
        const char* key = h.contains("rect") ? "rect" : "ellipse";
        if (!h.contains(key) || !h[key].isList() || h[key].size() != 4)
          fail("'hit' wants {\"rect\": [x, y, w, h]} or {\"ellipse\": [cx, cy, rx, ry]}");
        for (const auto& n : h[key])
          if (!n.isNumber()) fail("'hit' numbers only");
        out.hit.kind = h.contains("rect") ? HitKind::Rect : HitKind::Ellipse;
        out.hit.x = sane(h[key][0].asDouble(), "hit");
        out.hit.y = sane(h[key][1].asDouble(), "hit");
        out.hit.w = sane(h[key][2].asDouble(), "hit");
        out.hit.h = sane(h[key][3].asDouble(), "hit");
      } else {
        fail("'hit' must be \"none\" or an object");
      }
    }
    out.text = text(c, "text");
    // Ranges past the last state would never show: a sign of a typo.
    for (const auto& a : out.art)
      if (a.states.to != (1 << 30) && a.states.to > out.stateCount)
        fail("art beyond the last state");
    // The value 1 << 30 is the end a range has when no 'states' was given, so it is let through.
    // Testing the end is enough, as the start is never past it: in a class of 5 states, [4, 6] is
    // refused.
    for (const auto& ch : out.children)
      if (ch.states.to != (1 << 30) && ch.states.to > out.stateCount)
        fail("child '" + ch.name + "' lives beyond the last state");
    refuseTwoChildrenOfOneName(out);
    return out;
  }

  // Children are found by name: two of one name alive in the same state would leave one of them
  // unreachable. The same name over separate ranges of states is one child's part in each.
  void refuseTwoChildrenOfOneName(const ClassDef& def) const {
    std::map<std::string, std::vector<StateRange>> seen;
    for (const auto& ch : def.children) {
      // Nameless children cannot be looked up by name, so there may be many of them in one state.
      if (ch.name.empty()) continue;
      // Two inclusive ranges overlap when each starts no later than the other ends. [1, 4] and [3,
      // 6] clash, and the message names state 3, the first they share; [1, 2] and [3, 5] do not.
      for (const StateRange& r : seen[ch.name])
        if (r.from <= ch.states.to && ch.states.from <= r.to)
          fail("two children are named '" + ch.name + "' in state " +
               std::to_string(std::max(r.from, ch.states.from)));
      seen[ch.name].push_back(ch.states);
    }
  }

  void parse(const std::string& textIn, Library& lib) {
    this->lib = &lib;
    Json doc;
    try {
      doc = Json::parse(textIn);
    } catch (const JsonError& e) {
      // Turn the byte offset into a line number a person can find.
      size_t line = 1 + std::count(textIn.begin(),
                                   textIn.begin() + std::min<size_t>(e.byte, textIn.size()), '\n');
      // Thrown directly rather than through fail() so that the line number joins the file name. An
      // error after two line breaks reads a.json:3: and so on.
      throw ContentError{file + ":" + std::to_string(line) + ": not valid JSON (" + e.what() + ")"};
    }
    if (!doc.isObject() || !doc.contains("classes") || !doc["classes"].isObject())
      fail("wants an object with \"classes\"");
    allowOnly(doc, {"classes", "comment"});
    for (auto it = doc["classes"].begin(); it != doc["classes"].end(); ++it) {
      ClassDef def = classDef(it.key(), it.value());
      // The library already holds the classes of files read earlier, so this catches a name used
      // in two files and can say which file had it first.
      if (const ClassDef* before = lib.find(def.name))
        fail("class '" + def.name + "' is already defined in " + before->file);
      // Each class goes in as soon as it is parsed, so a failure further down leaves the earlier
      // ones of this file in the library.
      lib.classes_.emplace(def.name, std::move(def));
    }
    where.clear();
  }
};

// Parses `text` into `lib` in place; on failure `lib` is left half-filled, for the caller to drop.
static LoadResult parseInto(const std::string& text, const std::string& file, Library& lib) {
  try {
    LibraryLoader loader{file, nullptr, {}};
    loader.parse(text, lib);
  } catch (const ContentError& e) {
    // ContentError does not derive from std::exception, so it needs this handler of its own. Its
    // message already names the file, whereas the handler below has to add it.
    return {false, e.message};
  } catch (const std::exception& e) {
    return {false, file + ": " + e.what()};
  }
  return {true, {}};
}

LoadResult loadLibraryText(const std::string& text, const std::string& file, Library& out) {
  // Work is done on a copy, so a failed parse leaves the caller's library untouched. On success
  // the new classes join those already there; references between classes are left for
  // validateLibrary.
  Library staged = out;
  LoadResult r = parseInto(text, file, staged);
  if (r.ok) out = std::move(staged);
  return r;
}

// A class that contains itself would build forever, and one nested too deep would build past
// the stack: walk every chain of classes (without recursion, so no chain overflows us here).
static LoadResult checkNesting(const Library& lib) {
  std::map<std::string, int> depth;  // done: the longest chain from this class down
  std::set<std::string> onPath;
  struct Step {
    const ClassDef* def;
    std::size_t next = 0;  // the child to look at next
  };
  for (const auto& [name, rootDef] : lib.classes()) {
    // A class finished as part of an earlier chain is not walked again, which keeps the work in
    // step with the number of classes and child links rather than with the number of chains.
    if (depth.count(name)) continue;
    std::vector<Step> path{{&rootDef}};
    onPath = {name};
    while (!path.empty()) {
      Step& top = path.back();
      if (top.next < top.def->children.size()) {
        // The lookup cannot give null here because validateLibrary has already refused unknown
        // child classes. The counter moves on before the push below, which may reallocate the
        // vector and leave `top` dangling; hence the `continue` straight after it.
        const ClassDef* child = lib.find(top.def->children[top.next++].className);
        // Meeting a class that is still on the current path means a cycle. One that is finished
        // but off the path is simply shared by several parents, which is allowed.
        if (onPath.count(child->name))
          return {false, child->file + ": class '" + child->name + "' contains itself"};
        if (depth.count(child->name)) continue;
        onPath.insert(child->name);
        path.push_back({child});
        continue;
      }
      int deepest = 0;
      // All children are finished by now, so each has its depth recorded. If A holds B and B holds
      // C, then C gets 1, B gets 2 and A gets 3.
      for (const auto& c : top.def->children) deepest = std::max(deepest, depth[c.className]);
      depth[top.def->name] = deepest + 1;
      if (deepest + 1 > kMostNesting)
        return {false, top.def->file + ": class '" + top.def->name + "' holds classes " +
                           std::to_string(deepest + 1) + " deep; they nest at most " +
                           std::to_string(kMostNesting) + " deep"};
      // The class leaves the path but keeps its depth, so a sibling branch may use it again
      // without being taken for a cycle.
      onPath.erase(top.def->name);
      path.pop_back();
    }
  }
  return {true, {}};
}

LoadResult validateLibrary(const Library& lib) {
  for (const auto& [name, def] : lib.classes()) {
    for (const auto& child : def.children) {
      if (!lib.find(child.className))
        return {false, def.file + ": class '" + name + "': child '" + child.name +
                           "' is of unknown class '" + child.className + "'"};
    }
  }
  // This must come after the loop above, since the walk follows every child reference without
  // checking that its class exists.
  return checkNesting(lib);
}

LoadResult libraryFiles(const std::string& dir, std::vector<std::string>& names) {
  if (!isDirectory(dir)) return {false, dir + ": not a folder of content files"};
  names.clear();
  std::optional<std::vector<std::string>> all = folderNames(dir);
  if (!all) return {false, dir + ": " + std::strerror(errno)};
  // Sorting makes the load order, and with it the first error reported, the same whatever order
  // the file system lists names in.
  std::sort(all->begin(), all->end());
  for (const std::string& name : *all) {
    const std::string path = joinPath(dir, name);
    // The extension is tested first, so folders and other files without .json are passed over,
    // while a folder named x.json is an error.
    if (pathExtension(path) != ".json") continue;
    // A fifo would block the start for ever; a folder would read as nothing.
    if (!isRegularFile(path)) return {false, path + ": not a regular file (a folder, a fifo, ...)"};
    names.push_back(name);
  }
  return {true, {}};
}

LoadResult loadLibraryFile(const std::string& dir, const std::string& name, Library& lib) {
  const std::string path = joinPath(dir, name);
  std::optional<std::string> text = readWholeFile(path);
  if (!text) return {false, path + ": cannot be read"};
  return parseInto(*text, path, lib);
}

// One library filled file after file, in `staged`; the first problem ends it.
static LoadResult loadFiles(const std::string& dir, const std::vector<std::string>& names,
                            Pictures pictures, Library& staged) {
  // Both settings must be in place before the first file is parsed, because svgArt uses them to
  // find each picture and to decide whether to read it now.
  staged.contentDir = dir;
  LibraryLoader::picturesWhen(staged, pictures);
  for (const std::string& name : names) {
    LoadResult r = loadLibraryFile(dir, name, staged);
    if (!r.ok) return r;
  }
  return {true, {}};
}

LoadResult loadLibrary(const std::string& dir, Library& out, Pictures pictures) {
  std::vector<std::string> names;
  if (LoadResult listed = libraryFiles(dir, names); !listed.ok) return listed;
  // Handed out only when all of it has passed.
  Library staged;
  LoadResult r = loadFiles(dir, names, pictures, staged);
  if (!r.ok) return r;
  LoadResult v = validateLibrary(staged);
  if (!v.ok) return v;
  out = std::move(staged);
  return {true, {}};
}

LoadResult loadLibraryPart(const std::string& dir, const std::vector<std::string>& names,
                           Library& out, Pictures pictures) {
  // Every name is checked before any file is parsed. A slash is refused so that a name can only
  // mean an entry of the folder itself.
  for (const std::string& name : names) {
    const std::string path = joinPath(dir, name);
    if (name.find('/') != std::string::npos || pathExtension(path) != ".json" ||
        !isRegularFile(path))
      return {false, path + ": not a content file of " + dir};
  }
  Library staged;
  LoadResult r = loadFiles(dir, names, pictures, staged);
  if (!r.ok) return r;
  // Handed over without validateLibrary, so a child here may be of a class that is not in the
  // library yet.
  out = std::move(staged);
  return {true, {}};
}

}  // namespace mg
