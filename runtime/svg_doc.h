#pragma once
// An SVG file as the content knows it: its root picture area (viewBox) and the named groups
// directly under the root, each of which can be cut out as a picture of its own.
//
// This is only a structural reading (tags balanced, attributes quoted, the root an <svg> with a
// viewBox); the shapes themselves are the rasteriser's business.

#include <map>
#include <optional>
#include <string>

#include "runtime/geometry.h"

namespace mg {

class SvgDocument {
 public:
  // Reads `text`; on failure says why (with the line) and leaves the document empty.
  static std::optional<SvgDocument> parse(const std::string& text, std::string& error);

  const Rect& viewBox() const { return viewBox_; }
  bool hasGroup(const std::string& id) const { return groups_.count(id) != 0; }
  // A standalone SVG of `area` (local units, one unit a pixel at `pixelsPerUnit` 1) that holds
  // the root's <defs> and the group `id` (the whole picture when `id` is empty).
  std::string cut(const std::string& id, const Rect& area) const;
  // What cut() puts between its <svg> and </svg>, and the <svg> start tag it puts before.
  std::string content(const std::string& id) const;
  static std::string opening(const Rect& area);

 private:
  struct Span {
    size_t begin = 0, end = 0;  // the element from '<' to past its closing '>'
  };
  std::string text_;
  Rect viewBox_;
  std::map<std::string, Span> groups_;
  std::string defs_;  // every <defs> under the root, in order
  std::string body_;  // everything under the root
};

}  // namespace mg
