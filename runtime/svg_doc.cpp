/*
 * Scans SVG text in one pass, checking that tags balance, and records its pieces so that parts can
 * later be copied out as standalone pictures. Scanner yields the tags, and parse keeps the open
 * ones on a stack whose depth tells when a direct child of the root has ended. Groups are kept as
 * offsets into the stored text, so they stay valid when the document is moved. Output is then
 * assembled from these pieces without parsing again.
 */
#include "runtime/svg_doc.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "runtime/text_io.h"

namespace mg {

namespace {

struct Tag {
  std::string name;
  std::map<std::string, std::string> attrs;
  size_t begin = 0, end = 0;  // '<' and past '>'
  bool closing = false, selfClosing = false;
};

bool nameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '-' || c == '_' ||
         c == '.';
}

// Walks the markup one tag at a time; comments, declarations and text in between are skipped.
class Scanner {
 public:
  explicit Scanner(const std::string& text) : s_(text) {}

  // The next tag, or nothing at the end; `error` is set when the markup is broken.
  std::optional<Tag> next(std::string& error) {
    while (true) {
      size_t lt = s_.find('<', pos_);
      if (lt == std::string::npos) return std::nullopt;
      pos_ = lt;
      // Comments and CDATA are tested before the general declaration case, which would stop at the
      // first '>' inside them.
      if (s_.compare(lt, 4, "<!--") == 0) {
        if (!skipPast("-->", error)) return std::nullopt;
        continue;
      }
      if (s_.compare(lt, 9, "<![CDATA[") == 0) {
        if (!skipPast("]]>", error)) return std::nullopt;
        continue;
      }
      if (s_.compare(lt, 2, "<?") == 0 || s_.compare(lt, 2, "<!") == 0) {
        if (!skipPast(">", error)) return std::nullopt;
        continue;
      }
      return tag(error);
    }
  }

  int lineAt(size_t at) const {
    return 1 + static_cast<int>(std::count(s_.begin(), s_.begin() + std::min(at, s_.size()), '\n'));
  }

 private:
  bool skipPast(const char* end, std::string& error) {
    size_t at = s_.find(end, pos_);
    if (at == std::string::npos) {
      error = "line " + std::to_string(lineAt(pos_)) + ": unclosed markup";
      return false;
    }
    pos_ = at + std::string(end).size();
    return true;
  }

  void spaces() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }

  // Reads one tag, with pos_ on its '<'. An attribute value runs to the matching quote, so a '>'
  // inside it does not end the tag; entities stay as written, and a repeated attribute keeps its
  // last value.
  std::optional<Tag> tag(std::string& error) {
    Tag t;
    t.begin = pos_++;
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(lineAt(pos_)) + ": " + what;
      return std::nullopt;
    };
    if (pos_ < s_.size() && s_[pos_] == '/') {
      t.closing = true;
      ++pos_;
    }
    size_t n = pos_;
    while (pos_ < s_.size() && nameChar(s_[pos_])) ++pos_;
    if (pos_ == n) return fail("a tag without a name");
    t.name = s_.substr(n, pos_ - n);
    while (true) {
      spaces();
      if (pos_ >= s_.size()) return fail("tag <" + t.name + "> never ends");
      if (s_[pos_] == '>') {
        t.end = ++pos_;
        return t;
      }
      // A closing tag may not also be self-closing: its slash falls through to the stray text
      // error.
      if (s_.compare(pos_, 2, "/>") == 0 && !t.closing) {
        t.selfClosing = true;
        pos_ += 2;
        t.end = pos_;
        return t;
      }
      if (t.closing) return fail("stray text in </" + t.name + ">");
      size_t a = pos_;
      while (pos_ < s_.size() && nameChar(s_[pos_])) ++pos_;
      if (pos_ == a) return fail("bad attribute in <" + t.name + ">");
      std::string key = s_.substr(a, pos_ - a);
      spaces();
      if (pos_ >= s_.size() || s_[pos_] != '=') return fail("attribute '" + key + "' has no value");
      ++pos_;
      spaces();
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\''))
        return fail("attribute '" + key + "' is not quoted");
      char q = s_[pos_++];
      size_t close = s_.find(q, pos_);
      if (close == std::string::npos) return fail("attribute '" + key + "' never ends");
      t.attrs[key] = s_.substr(pos_, close - pos_);
      pos_ = close + 1;
    }
  }

  const std::string& s_;
  size_t pos_ = 0;
};

// Commas and blanks both separate, so "0,0 320,480" gives x 0, y 0, width 320 and height 480. Any
// other count of numbers, or a size of zero or less, gives nothing.
std::optional<Rect> viewBoxOf(const std::string& v) {
  std::string spaced = v;
  std::replace(spaced.begin(), spaced.end(), ',', ' ');
  std::vector<std::string> words = splitWords(spaced);
  if (words.size() != 4) return std::nullopt;
  double box[4];
  for (int i = 0; i < 4; ++i) {
    std::optional<double> n = wordToNumber(words[i]);
    if (!n) return std::nullopt;
    box[i] = *n;
  }
  Rect r{box[0], box[1], box[2], box[3]};
  if (r.w <= 0 || r.h <= 0) return std::nullopt;
  return r;
}

// Keeps six significant digits: 1234.567 prints as 1234.57.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

}  // namespace

// The caller must pass an empty error: the scanner returns nothing both at the end of the text and
// on broken markup, and after the loop a non-empty error is what tells them apart.
std::optional<SvgDocument> SvgDocument::parse(const std::string& text, std::string& error) {
  SvgDocument doc;
  doc.text_ = text;
  // The scanner keeps a reference to doc.text_, so doc must not be moved while scanning goes on.
  Scanner scan(doc.text_);
  std::vector<Tag> open;
  size_t bodyBegin = 0, bodyEnd = 0;
  bool rootDone = false;
  while (std::optional<Tag> t = scan.next(error)) {
    if (rootDone) {
      error = "line " + std::to_string(scan.lineAt(t->begin)) + ": markup after </svg>";
      return std::nullopt;
    }
    // An empty stack here means the root has not opened yet, since rootDone above catches whatever
    // follows its end.
    if (open.empty() && !t->closing) {
      if (t->name != "svg" || t->selfClosing) {
        error = "the picture must be one <svg> element";
        return std::nullopt;
      }
      auto vb = t->attrs.find("viewBox");
      std::optional<Rect> box = vb == t->attrs.end() ? std::nullopt : viewBoxOf(vb->second);
      if (!box) {
        error = "<svg> needs a viewBox of four numbers, the last two above 0";
        return std::nullopt;
      }
      doc.viewBox_ = *box;
      bodyBegin = t->end;
      open.push_back(*t);
      continue;
    }
    if (t->closing) {
      if (open.empty() || open.back().name != t->name) {
        error = "line " + std::to_string(scan.lineAt(t->begin)) + ": </" + t->name + "> closes " +
                (open.empty() ? "nothing" : "<" + open.back().name + ">");
        return std::nullopt;
      }
      // Copied because pop_back destroys the stack's entry, while its start offset and attributes
      // are still needed.
      Tag start = open.back();
      open.pop_back();
      // If the root holds group a and a holds group b, closing b leaves two tags open and closing
      // a leaves one, so just a is recorded.
      if (open.size() == 1) {
        // A direct child of the root has just ended.
        if (start.name == "defs") doc.defs_ += doc.text_.substr(start.begin, t->end - start.begin);
        auto id = start.attrs.find("id");
        if (start.name == "g" && id != start.attrs.end())
          doc.groups_[id->second] = {start.begin, t->end};
      }
      if (open.empty()) {
        bodyEnd = t->begin;
        rootDone = true;
      }
      continue;
    }
    if (t->selfClosing) {
      // A self-closing tag does not enter the stack, so a depth of 1 already means it lies
      // directly under the root.
      if (open.size() == 1 && t->name == "g")
        if (auto id = t->attrs.find("id"); id != t->attrs.end())
          doc.groups_[id->second] = {t->begin, t->end};
      continue;
    }
    open.push_back(*t);
  }
  if (!error.empty()) return std::nullopt;
  if (!rootDone) {
    error = open.empty() ? "no <svg> element" : "<" + open.back().name + "> is never closed";
    return std::nullopt;
  }
  doc.body_ = doc.text_.substr(bodyBegin, bodyEnd - bodyBegin);
  return doc;
}

std::string SvgDocument::opening(const Rect& area) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + number(area.x) + " " +
         number(area.y) + " " + number(area.w) + " " + number(area.h) + "\" width=\"" +
         number(area.w) + "\" height=\"" + number(area.h) + "\">";
}

// The whole body already contains the defs, so they are added for a single group alone. An unknown
// id yields just the defs.
std::string SvgDocument::content(const std::string& id) const {
  if (id.empty()) return body_;
  std::string out = defs_;
  auto g = groups_.find(id);
  if (g != groups_.end()) out += text_.substr(g->second.begin, g->second.end - g->second.begin);
  return out;
}

std::string SvgDocument::cut(const std::string& id, const Rect& area) const {
  return opening(area) + content(id) + "</svg>";
}

}  // namespace mg
