#pragma once
// The element library: every element class with its states, labels, art, children and hit shape.
// Loaded from JSON files and validated as a whole; a broken file never yields a half-loaded
// library.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/svg_doc.h"

namespace mg {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color&) const = default;
};

// An inclusive range of states (1-based) over which a piece of art or a child lives.
struct StateRange {
  int from = 1;
  int to = 1 << 30;
  bool contains(int state) const { return state >= from && state <= to; }
};

enum class ShapeKind { Rect, Ellipse, Polygon, Line, Text, Image, Svg };
enum class TextAlign { Left, Center, Right };

struct Art {
  ShapeKind kind = ShapeKind::Rect;
  StateRange states;
  // Rect: x, y, w, h (radius rounds the corners). Ellipse: centre x, y and radii w, h.
  double x = 0, y = 0, w = 0, h = 0, radius = 0;
  std::vector<double> points;  // Polygon, Line: x0, y0, x1, y1, ...
  std::optional<Color> fill;
  std::optional<Color> stroke;
  double strokeWidth = 1;
  // Text: `text` is fixed; with `dynamic` the element's own text is shown instead.
  std::string text;
  bool dynamic = false;
  double size = 20;
  bool bold = false;
  TextAlign align = TextAlign::Left;
  std::string image;  // Image: file name under the content folder
  // Svg: the file under the content root ("art/..."), the group in it (empty: all of it), and
  // in x, y, w, h the area of the picture it fills, the file's viewBox unless given. The part
  // of the picture drawn there starts at srcX, srcY (x, y unless given as "source").
  std::string file, group;
  double srcX = 0, srcY = 0;
  bool hitOnly = false;  // an invisible hit area
};

struct Placement {
  double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, alpha = 1;
};

// A keyframe of a child's motion: the placement the child has when its parent shows `state`.
// Between keyframes the placement is interpolated linearly.
struct Keyframe {
  int state = 1;
  Placement placement;
};

struct ChildDef {
  std::string name;  // instance name; may be empty for plain art
  std::string className;
  Placement placement;
  bool visible = true;
  StateRange states;
  std::vector<Keyframe> keys;
};

enum class HitKind { Art, Rect, Ellipse, None };

struct HitShape {
  HitKind kind = HitKind::Art;  // Art: the visible art of the current state
  double x = 0, y = 0, w = 0, h = 0;
};

struct ClassDef {
  std::string name;
  std::string file;  // where it was defined, for messages
  int stateCount = 1;
  std::map<std::string, int> labels;
  std::vector<Art> art;
  std::vector<ChildDef> children;
  HitShape hit;
  std::string text;  // initial text of a text element

  // The label in force at a state: the nearest label at or before it.
  std::string labelAt(int state) const;
  std::optional<int> stateOf(const std::string& label) const;
};

struct LoadResult {
  bool ok = false;
  std::string error;  // "file: class 'X': problem"
};

// When the pictures the art names are read and checked: as the library loads (a broken one
// refuses the whole library), or when each is first asked for (a page that shows its first
// screen before the rest of its pictures have arrived).
enum class Pictures { AtLoad, OnFirstUse };

class Library {
 public:
  const ClassDef* find(const std::string& name) const;
  const std::map<std::string, ClassDef>& classes() const { return classes_; }
  std::string contentDir;  // pictures are found relative to it
  // The SVG file the art names (as the art names it). Read at load, or on this first call;
  // null when it is missing or broken, and then pictureError() says which file and why.
  const SvgDocument* svg(const std::string& file) const;
  // The first picture found broken after the library loaded ("a.json: class 'X': picture
  // ..."), empty while none is.
  const std::string& pictureError() const { return pictureError_; }

  // Adds classes built in code (tests); fails on a duplicate name.
  bool add(ClassDef def, std::string& error);

 private:
  friend struct LibraryLoader;
  struct Picture {
    std::string path;  // where it is read from
    // Who names it ("a.json: class 'X'") and which group, checked when it is read.
    std::vector<std::pair<std::string, std::string>> uses;
    std::shared_ptr<const SvgDocument> doc;
    bool read = false;
  };
  std::map<std::string, ClassDef> classes_;
  Pictures when_ = Pictures::AtLoad;
  mutable std::map<std::string, Picture> pictures_;
  mutable std::string pictureError_;
};

// Limits a sound library keeps well within: numbers of places, sizes, turns and scales (the
// design area is 800 x 480), and how deeply classes nest (the house's deepest chain is 7).
constexpr double kMostUnits = 100000;
constexpr int kMostNesting = 32;

// Reads every *.json file in `dir` (sorted by name; anything else of that name, a folder or a
// fifo, is refused), then checks the whole library: unknown child classes, labels and ranges
// outside the states, duplicate classes and child names, bad colours, numbers past kMostUnits,
// classes that contain themselves or nest deeper than kMostNesting. The pictures are read and
// checked as `pictures` says; a picture must be named from the content root either way, and one
// whose area the art leaves to its viewBox is read at load.
LoadResult loadLibrary(const std::string& dir, Library& out, Pictures pictures = Pictures::AtLoad);

// Reads only the files `names` of `dir`, each checked as loadLibrary checks it, but not what
// refers from one class to another across the library: enough to build one screen from the
// classes they hold (a page's first frame), never to play.
LoadResult loadLibraryPart(const std::string& dir, const std::vector<std::string>& names,
                           Library& out, Pictures pictures = Pictures::AtLoad);

// The files loadLibrary reads, in its order (every *.json of `dir`, by name), into `names`.
LoadResult libraryFiles(const std::string& dir, std::vector<std::string>& names);

// Reads one more file `name` of `dir` into `lib`, checked as loadLibrary checks each file: a page
// that read the start-up screen's files first (loadLibraryPart) reads the others into the same
// library a few a frame, so the classes its first frame was painted from stay where they are.
// Once every file is in, validateLibrary checks the whole. On failure `lib` holds part of the
// file: the library is not to be played.
LoadResult loadLibraryFile(const std::string& dir, const std::string& name, Library& lib);

// Parses one JSON text into `out` (for tests and tools); `file` names it in messages.
LoadResult loadLibraryText(const std::string& text, const std::string& file, Library& out);

// Checks references between classes once every file is in.
LoadResult validateLibrary(const Library& lib);

}  // namespace mg
