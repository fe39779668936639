// Every picture of the house on a few PNG sheets, for review:
//
//   contact_sheet [--content DIR] [--out DIR] [--cells DIR]
//       one sheet a kind (rooms, close-ups, items, puzzles, screens), each look of each class
//       captioned "Class  state N label"; --cells also writes every look as its own PNG
//   contact_sheet --compare DIR_A DIR_B [--tolerance N]
//       compares two --cells folders picture by picture: how many pixels differ by more than N
//       (default 24) in any channel; exit status 1 when a picture is missing or differs on
//       more than 0.5 % of its pixels
//
// Looks are drawn as the element builds itself from its class alone, with no game behind it:
// each state that shows something new is one cell.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/render/renderer.h"
#include "runtime/stage.h"

#ifndef MORROWGATE_CONTENT_DIR
#define MORROWGATE_CONTENT_DIR "content"
#endif

namespace fs = std::filesystem;
using namespace mg;

namespace {

constexpr int kCellW = 320, kCellH = 200, kCaptionH = 22, kColumns = 4, kRowsPerSheet = 8;

std::string kindOf(const std::string& file) {
  std::string stem = fs::path(file).stem().string();
  if (stem == "rooms") return "rooms";
  if (stem.starts_with("scenes")) return "closeups";
  if (stem.starts_with("inventory")) return "items";
  if (stem.starts_with("puzzles") || stem == "targets") return "puzzles";
  return "screens";
}

// What a state shows: which art items and which children live in it.
std::vector<bool> lookOf(const ClassDef& def, int state) {
  std::vector<bool> out;
  for (const Art& a : def.art) out.push_back(!a.hitOnly && a.states.contains(state));
  for (const ChildDef& c : def.children) out.push_back(c.states.contains(state));
  return out;
}

// Where an element lies, in its own units: its bounds as the game knows them (so a look is
// framed the same whatever it is drawn from), else the area of its pictures.
Rect frameOf(const Element& e, const Transform& t, bool pictures) {
  Rect r = t.apply(e.ownBounds());
  if (pictures)
    for (const Art& a : e.def().art)
      if (a.kind == ShapeKind::Svg && a.states.contains(e.state()))
        r = r.united(t.apply(Rect{a.x, a.y, a.w, a.h}));
  for (const auto& c : e.children())
    if (c->visible) r = r.united(frameOf(*c, t * c->localTransform(), pictures));
  return r;
}

struct Cell {
  std::string name;  // Class.state
  std::string caption;
  render::Canvas picture{1, 1};
};

class Sheets {
 public:
  Sheets(Library& lib) : lib_(lib) {
    services_.log = &log_;
    ClassDef caption;
    caption.name = "ContactSheetCaption";
    Art text;
    text.kind = ShapeKind::Text;
    text.dynamic = true;
    text.size = 13;
    text.fill = Color{230, 224, 210, 255};
    text.x = 6;
    text.y = 3;
    caption.art.push_back(text);
    std::string error;
    lib_.add(caption, error);
    stage_ = std::make_unique<Stage>(lib_, registry_, clock_, services_, 800, 480);
  }

  std::vector<Cell> cellsOf(const ClassDef& def) {
    std::vector<Cell> out;
    std::vector<bool> last;
    for (int s = 1; s <= def.stateCount; ++s) {
      std::vector<bool> look = lookOf(def, s);
      if (s > 1 && look == last) continue;
      last = look;
      std::shared_ptr<Element> e = stage_->create(def.name, def.name);
      if (!e) continue;
      if (s > 1) e->gotoAndStop(s);
      Rect b = frameOf(*e, {}, false);
      if (b.empty()) b = frameOf(*e, {}, true);
      if (b.empty()) continue;
      double scale = std::min({kCellW / b.w, kCellH / b.h, 2.0});
      Transform m{scale,
                  0,
                  0,
                  scale,
                  (kCellW - b.w * scale) / 2 - b.x * scale,
                  (kCellH - b.h * scale) / 2 - b.y * scale};
      Cell cell;
      cell.picture = render::Canvas(kCellW, kCellH);
      renderer_.drawElement(*e, cell.picture, m);
      cell.name = def.name + "." + std::to_string(s);
      std::string label = def.labelAt(s);
      cell.caption =
          def.name + "  state " + std::to_string(s) + (label.empty() ? "" : "  " + label);
      out.push_back(std::move(cell));
    }
    return out;
  }

  bool writeSheet(const std::vector<Cell>& cells, size_t from, const std::string& file) {
    size_t count = std::min<size_t>(cells.size() - from, kColumns * kRowsPerSheet);
    int rows = static_cast<int>((count + kColumns - 1) / kColumns);
    render::Canvas sheet(kColumns * (kCellW + 8) + 8, rows * (kCellH + kCaptionH + 8) + 8);
    sheet.clear({40, 40, 44, 255});
    for (size_t i = 0; i < count; ++i) {
      const Cell& c = cells[from + i];
      int x = 8 + static_cast<int>(i % kColumns) * (kCellW + 8);
      int y = 8 + static_cast<int>(i / kColumns) * (kCellH + kCaptionH + 8);
      // A checkerboard behind each look shows what is transparent.
      render::Canvas back(kCellW, kCellH);
      for (int yy = 0; yy < kCellH; ++yy)
        for (int xx = 0; xx < kCellW; ++xx)
          back.row(yy)[xx] = ((xx / 10 + yy / 10) % 2) ? 0xff5a5a60u : 0xff4a4a50u;
      back.composite(c.picture, 0, 0, 1);
      sheet.composite(back, x, y, 1);
      std::shared_ptr<Element> caption = stage_->create("ContactSheetCaption");
      caption->text = c.caption;
      renderer_.drawElement(*caption, sheet, Transform{1, 0, 0, 1, double(x), double(y + kCellH)});
    }
    std::string error;
    if (!sheet.savePng(file, error)) {
      std::cerr << file << ": " << error << "\n";
      return false;
    }
    std::cout << file << ": " << count << " looks\n";
    return true;
  }

 private:
  Library& lib_;
  BehaviourRegistry registry_;
  Scheduler clock_{60};
  headless::StreamLog log_{nullptr};
  Services services_;
  std::unique_ptr<Stage> stage_;
  render::Renderer renderer_;
};

int compare(const std::string& a, const std::string& b, int tolerance) {
  int bad = 0, total = 0;
  double worst = 0;
  std::string worstName;
  for (const auto& entry : fs::directory_iterator(a)) {
    if (entry.path().extension() != ".png") continue;
    ++total;
    std::string name = entry.path().filename().string();
    SDL_Surface* sa = IMG_Load(entry.path().c_str());
    SDL_Surface* sb = IMG_Load((fs::path(b) / name).c_str());
    if (!sa || !sb) {
      std::cout << name << ": missing\n";
      ++bad;
    } else {
      render::Canvas ca = render::Canvas::fromSurface(sa), cb = render::Canvas::fromSurface(sb);
      long differ = 0;
      if (ca.width() != cb.width() || ca.height() != cb.height()) {
        differ = long(ca.width()) * ca.height();
      } else {
        for (int y = 0; y < ca.height(); ++y)
          for (int x = 0; x < ca.width(); ++x) {
            std::uint32_t p = ca.pixel(x, y), q = cb.pixel(x, y);
            for (int sh = 0; sh < 32; sh += 8)
              if (std::abs(int((p >> sh) & 255) - int((q >> sh) & 255)) > tolerance) {
                ++differ;
                break;
              }
          }
      }
      double share = double(differ) / (double(ca.width()) * ca.height());
      if (share > worst) {
        worst = share;
        worstName = name;
      }
      if (share > 0.005) {
        std::printf("%s: %.2f %% of pixels differ\n", name.c_str(), share * 100);
        ++bad;
      }
    }
    if (sa) SDL_FreeSurface(sa);
    if (sb) SDL_FreeSurface(sb);
  }
  std::printf("%d pictures compared, %d differ; the most: %s (%.3f %%)\n", total, bad,
              worstName.c_str(), worst * 100);
  return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string content = MORROWGATE_CONTENT_DIR, out = "contact-sheets", cells;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--compare") {
    if (args.size() < 3) {
      std::cerr << "usage: contact_sheet --compare DIR_A DIR_B [--tolerance N]\n";
      return 2;
    }
    int tolerance = args.size() >= 5 && args[3] == "--tolerance" ? std::stoi(args[4]) : 24;
    return compare(args[1], args[2], tolerance);
  }
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--content")
      content = args[i + 1];
    else if (args[i] == "--out")
      out = args[i + 1];
    else if (args[i] == "--cells")
      cells = args[i + 1];
    else {
      std::cerr << "unknown option " << args[i] << "\n";
      return 2;
    }
  }
  if (args.size() % 2) {
    std::cerr << "usage: contact_sheet [--content DIR] [--out DIR] [--cells DIR]\n";
    return 2;
  }
  Library lib;
  LoadResult r = loadLibrary(content + "/library", lib);
  if (!r.ok) {
    std::cerr << r.error << "\n";
    return 1;
  }
  Sheets sheets(lib);
  std::map<std::string, std::vector<Cell>> kinds;
  for (const auto& [name, def] : lib.classes())
    if (!def.file.empty())
      for (Cell& c : sheets.cellsOf(def)) kinds[kindOf(def.file)].push_back(std::move(c));
  fs::create_directories(out);
  if (!cells.empty()) fs::create_directories(cells);
  bool ok = true;
  for (const auto& [kind, list] : kinds) {
    for (size_t from = 0, n = 1; from < list.size(); from += kColumns * kRowsPerSheet, ++n)
      ok &= sheets.writeSheet(list, from, out + "/" + kind + "-" + std::to_string(n) + ".png");
    if (!cells.empty())
      for (const Cell& c : list) {
        std::string error;
        ok &= c.picture.savePng(cells + "/" + c.name + ".png", error);
      }
  }
  return ok ? 0 : 1;
}
