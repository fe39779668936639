// The renderer against small known trees: colours where shapes overlap, alpha, placement
// through the tree, anti-aliased edges, text, pictures, filters and off-screen bitmaps.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/render/compositor.h"
#include "platform/render/renderer.h"
#include "platform/render/svg_markup.h"
#include "runtime/svg_doc.h"
#include "tests/runtime/fixture.h"

namespace mg::render {
namespace {

struct RenderTest : ::testing::Test, mg::testing::StageFixture {
  Renderer renderer{&log};
  Canvas frame(int w = 800, int h = 480) {
    Canvas c(w, h);
    renderer.renderStage(*stage, c);
    return c;
  }
};

// A grey backdrop, an opaque red square and a half-transparent blue disc across its edge.
constexpr const char* kOverlap = R"({ "classes": {
  "Root": { "art": [
    { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#404040" },
    { "shape": "rect", "x": 100, "y": 100, "w": 200, "h": 200, "fill": "#ff0000" },
    { "shape": "ellipse", "x": 300, "y": 200, "w": 60, "h": 60, "fill": "#0000ff80" } ] } } })";

TEST_F(RenderTest, OverlappingShapesBlendAtEveryWindowSize) {
  load(kOverlap);
  root("Root");
  struct Case {
    Point design;
    Color want;
  };
  const Case cases[] = {
      {{50, 50}, {64, 64, 64, 255}},     // backdrop
      {{150, 150}, {255, 0, 0, 255}},    // square alone
      {{280, 200}, {127, 0, 128, 255}},  // disc over the square
      {{330, 200}, {32, 32, 160, 255}},  // disc over the backdrop
  };
  for (auto [w, h] : {std::pair{800, 480}, {1280, 768}, {1000, 300}}) {
    Canvas c = frame(w, h);
    for (const Case& k : cases) {
      int x = static_cast<int>(k.design.x * w / 800), y = static_cast<int>(k.design.y * h / 480);
      Color got = c.color(x, y);
      EXPECT_NEAR(got.r, k.want.r, 2) << w << "x" << h << " at " << k.design.x << "," << k.design.y;
      EXPECT_NEAR(got.g, k.want.g, 2) << w << "x" << h;
      EXPECT_NEAR(got.b, k.want.b, 2) << w << "x" << h;
      EXPECT_EQ(got.a, 255);
    }
  }
}

TEST_F(RenderTest, EdgesAreAntiAliased) {
  load(R"({ "classes": { "Root": { "art": [
    { "shape": "rect", "x": 10.5, "y": 0, "w": 20, "h": 480, "fill": "#ffffff" },
    { "shape": "ellipse", "x": 400, "y": 240, "w": 100, "h": 100, "fill": "#ffffff" } ] } } })");
  root("Root");
  Canvas c = frame();
  EXPECT_EQ(c.color(9, 100).r, 0);
  EXPECT_NEAR(c.color(10, 100).r, 128, 3);  // half the pixel is covered
  EXPECT_EQ(c.color(11, 100).r, 255);
  // Along the disc's diagonal rim some pixels are neither inside nor outside.
  int partial = 0;
  for (int i = 60; i < 80; ++i) {
    std::uint8_t v = c.color(400 + i, 240 + i).r;
    if (v > 10 && v < 245) ++partial;
  }
  EXPECT_GE(partial, 1);
}

TEST_F(RenderTest, PlacementAndAlphaCarryDownTheTree) {
  // Parent at the centre, scale 2, alpha 0.5; child turned 90 degrees, alpha 0.5: the child's
  // bar (0..50 along x, 0..10 along y) ends up pointing down, left of the centre.
  load(R"({ "classes": {
    "Root": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#000000" } ],
              "children": [ { "name": "p", "class": "Parent", "x": 400, "y": 240, "scale": 2,
                              "alpha": 0.5 } ] },
    "Parent": { "children": [ { "name": "c", "class": "Bar", "rotation": 90, "alpha": 0.5 } ] },
    "Bar": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 50, "h": 10, "fill": "#ffffff" } ] }
  } })");
  root("Root");
  Canvas c = frame();
  EXPECT_NEAR(c.color(390, 300).r, 64, 2);  // white at a quarter over black
  EXPECT_EQ(c.color(410, 300).r, 0);        // where the bar would be unturned
  EXPECT_EQ(c.color(390, 345).r, 0);        // past its scaled length of 100
  stage->root()->child("p")->visible = false;
  EXPECT_EQ(frame().color(390, 300).r, 0);
}

TEST_F(RenderTest, OnlyTheArtOfTheCurrentStateShows) {
  load(R"({ "classes": { "Root": { "states": 2, "art": [
    { "shape": "rect", "x": 0, "y": 0, "w": 100, "h": 100, "fill": "#ff0000", "states": 1 },
    { "shape": "rect", "x": 0, "y": 0, "w": 100, "h": 100, "fill": "#00ff00", "states": 2 },
    { "shape": "rect", "x": 100, "y": 0, "w": 100, "h": 100, "fill": "#ffffff", "hitOnly": true } ] } } })");
  root("Root");
  EXPECT_EQ(frame().color(50, 50), (Color{255, 0, 0, 255}));
  stage->root()->gotoAndStop(2);
  Canvas c = frame();
  EXPECT_EQ(c.color(50, 50), (Color{0, 255, 0, 255}));
  EXPECT_EQ(c.color(150, 50), (Color{0, 0, 0, 255}));  // a hit area is never drawn
}

TEST_F(RenderTest, TextDrawsInItsBoxAndFollowsTheElement) {
  load(R"({ "classes": { "Root": { "art": [
    { "shape": "text", "x": 100, "y": 100, "text": "Score", "size": 30, "fill": "#ffffff" },
    { "shape": "text", "x": 400, "y": 100, "dynamic": true, "size": 30, "fill": "#ffff00",
      "align": "center" } ] } } })");
  root("Root");
  auto lit = [](const Canvas& c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (c.color(x, y).r > 128) ++n;
    return n;
  };
  Canvas c = frame();
  EXPECT_GT(lit(c, 100, 100, 200, 136), 50);
  EXPECT_EQ(lit(c, 100, 140, 200, 200), 0);
  EXPECT_EQ(lit(c, 300, 100, 500, 136), 0);  // no text yet
  stage->root()->text = "1234";
  c = frame();
  EXPECT_GT(lit(c, 350, 100, 400, 136), 20);  // centred on x = 400: both halves inked
  EXPECT_GT(lit(c, 400, 100, 450, 136), 20);
  EXPECT_GT(c.color(420, 120).g, 0);
}

TEST_F(RenderTest, GlowShowsAroundTheShapeAndBlurSoftensIt) {
  load(R"({ "classes": {
    "Root": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 800, "h": 480, "fill": "#000000" } ],
              "children": [ { "name": "a", "class": "Box", "x": 100, "y": 100 },
                            { "name": "b", "class": "Box", "x": 400, "y": 100 } ] },
    "Box": { "art": [ { "shape": "rect", "x": 0, "y": 0, "w": 100, "h": 100, "fill": "#0000ff" } ] }
  } })");
  root("Root");
  Element* a = stage->root()->child("a");
  Element* b = stage->root()->child("b");
  Canvas plain = frame();
  EXPECT_EQ(plain.color(98, 150), (Color{0, 0, 0, 255}));
  a->filters.push_back(Filter{});  // yellow, strength 3, 4 x 4
  b->filters.push_back(Filter{Filter::Kind::Blur, {}, 1, 8, 8});
  Canvas c = frame();
  Color halo = c.color(98, 150);
  EXPECT_GT(halo.r, 100);
  EXPECT_GT(halo.g, 100);
  EXPECT_EQ(halo.b, 0);
  EXPECT_EQ(c.color(150, 150), (Color{0, 0, 255, 255}));  // the shape stays on top
  EXPECT_EQ(c.color(90, 150), (Color{0, 0, 0, 255}));     // the glow has a reach
  Color soft = c.color(400, 150);                         // the blurred edge
  EXPECT_GT(soft.b, 40);
  EXPECT_LT(soft.b, 215);
  EXPECT_GT(c.color(398, 150).b, 0);

  // A filtered element that moves or changes keeps its filter where it is now.
  a->x = 200;
  a->scaleX = 0.5;
  c = frame();
  EXPECT_EQ(c.color(98, 150), (Color{0, 0, 0, 255}));
  EXPECT_GT(c.color(198, 150).g, 100);
  EXPECT_GT(c.color(251, 150).g, 100);  // just right of the narrowed box
  EXPECT_EQ(c.color(240, 150), (Color{0, 0, 255, 255}));
}

TEST_F(RenderTest, ElementDrawnIntoABitmapKeepsItsTransparency) {
  load(R"({ "classes": {
    "Root": { "children": [ { "name": "s", "class": "Pair", "x": 300, "y": 300, "rotation": 45,
                              "alpha": 0.2 } ] },
    "Pair": { "art": [
      { "shape": "rect", "x": 0, "y": 0, "w": 20, "h": 20, "fill": "#ff000080" },
      { "shape": "rect", "x": 10, "y": 0, "w": 20, "h": 20, "fill": "#0000ff80" } ] } } })");
  root("Root");
  // The element's own placement and alpha stay out: the bitmap holds it upright and whole.
  Canvas bmp =
      renderer.drawToBitmap(*stage->root()->child("s"), 40, 20, Transform{1, 0, 0, 1, 5, 0});
  Color left = bmp.color(10, 10), both = bmp.color(20, 10), right = bmp.color(30, 10);
  EXPECT_NEAR(left.a, 128, 2);
  EXPECT_NEAR(left.r, 255, 2);
  EXPECT_NEAR(both.a, 192, 2);  // 1 - (1 - 0.5)^2
  EXPECT_NEAR(both.r, 85, 3);   // blue over red, each at one half
  EXPECT_NEAR(both.b, 170, 3);
  EXPECT_NEAR(right.b, 255, 2);
  EXPECT_EQ(bmp.color(2, 10).a, 0);
  EXPECT_EQ(bmp.color(38, 10).a, 0);
}

TEST_F(RenderTest, PicturesLoadFromTheContentFolderAndMissingOnesAreLoggedOnce) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("mg_render_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Canvas pic(4, 2);
  pic.clear({0, 200, 0, 255});
  std::string error;
  ASSERT_TRUE(pic.savePng((dir / "green.png").string(), error)) << error;
  load(R"({ "classes": { "Root": { "art": [
    { "shape": "image", "x": 10, "y": 10, "w": 40, "h": 20, "image": "green.png" },
    { "shape": "image", "x": 100, "y": 10, "image": "nowhere.png" } ] } } })");
  library.contentDir = dir.string();
  root("Root");
  Canvas c = frame();
  EXPECT_EQ(c.color(30, 20), (Color{0, 200, 0, 255}));
  EXPECT_EQ(c.color(60, 20), (Color{0, 0, 0, 255}));
  frame();
  int complaints = 0;
  for (const auto& l : log.lines) complaints += l.find("nowhere.png") != std::string::npos;
  EXPECT_EQ(complaints, 1);
  std::filesystem::remove_all(dir);
}

TEST_F(RenderTest, ScreenshotWritesThePngOfTheFrame) {
  load(kOverlap);
  root("Root");
  std::string file =
      (std::filesystem::temp_directory_path() / ("mg_shot_" + std::to_string(::getpid()) + ".png"))
          .string();
  std::string error;
  ASSERT_TRUE(screenshot(*stage, file, error)) << error;
  SDL_Surface* s = IMG_Load(file.c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_EQ(s->w, 800);
  EXPECT_EQ(s->h, 480);
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  ASSERT_NE(argb, nullptr);
  auto at = [&](int x, int y) {
    return static_cast<const std::uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x];
  };
  EXPECT_EQ(at(150, 150), 0xFFFF0000u);
  EXPECT_EQ(at(50, 50), 0xFF404040u);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(s);
  std::filesystem::remove(file);
  EXPECT_FALSE(screenshot(*stage, "/nonexistent-dir/x.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

// A two-group picture: the element's state picks the group; the picture follows the element and
// is drawn sharp at the window's size; where it answers a tap is the class's own geometry.
TEST_F(RenderTest, SvgGroupsPaintAtTheWindowsSizeAndAnswerNoTaps) {
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("mg-render-" + std::to_string(::getpid()) + "-lamp.svg");
  std::ofstream(file) << R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 50">
  <defs><linearGradient id="ramp" x1="0%" x2="100%" y1="0%" y2="0%">
    <stop offset="0" stop-color="#000000"/><stop offset="1" stop-color="#ffffff"/>
  </linearGradient></defs>
  <g id="red"><rect x="0" y="0" width="50" height="50" fill="#ff0000"/>
    <circle cx="75" cy="25" r="20" fill="#0000ff" fill-opacity="0.5"/></g>
  <g id="fade"><rect x="0" y="0" width="100" height="50" fill="url(#ramp)"/></g>
</svg>)svg";
  load(R"({ "classes": {
    "Root": { "children": [ { "name": "lamp", "class": "Lamp", "x": 200, "y": 100, "scale": 2 },
                            { "name": "piece", "class": "Piece", "x": 500, "y": 300 } ] },
    "Piece": { "art": [ { "shape": "svg", "file": ")" +
       file.string() +
       R"(", "group": "red", "x": 0, "y": 0, "w": 25, "h": 50, "source": [50, 0] } ] },
    "Lamp": { "states": 2, "art": [
      { "shape": "svg", "file": ")" +
       file.string() + R"(", "group": "red", "states": 1 },
      { "shape": "svg", "file": ")" +
       file.string() + R"(", "group": "fade", "states": 2 },
      { "shape": "rect", "x": 0, "y": 0, "w": 50, "h": 50, "hitOnly": true } ] } } })");
  root("Root");
  for (auto [w, h] : {std::pair{800, 480}, {1600, 960}}) {
    Canvas c = frame(w, h);
    double k = w / 800.0;
    auto at = [&](double x, double y) { return c.color(int(x * k), int(y * k)); };
    EXPECT_EQ(at(250, 150), (Color{255, 0, 0, 255})) << w;  // the square, scaled twice
    Color disc = at(350, 150);
    EXPECT_NEAR(disc.b, 128, 3) << w;  // half-transparent blue over the black stage
    EXPECT_EQ(disc.r, 0) << w;
    EXPECT_EQ(at(150, 150), (Color{0, 0, 0, 255})) << w;  // left of the element
    // The square's edge is sharp at either size: one pixel in, full red; one out, none.
    int edge = int(300 * k);
    EXPECT_GT(c.color(edge - 2, int(150 * k)).r, 250) << w;
    EXPECT_LT(c.color(edge + 1, int(150 * k)).r, 5) << w;
  }
  Element* lamp = stage->root()->child("lamp");
  EXPECT_EQ(stage->hitTest({250, 150}), lamp);
  EXPECT_EQ(stage->hitTest({350, 150}), nullptr);  // painted, but no hit shape there
  lamp->gotoAndStop(2);
  Canvas c = frame();
  EXPECT_LT(c.color(205, 150).r, 20);  // the gradient, dark at its left end
  EXPECT_GT(c.color(395, 150).r, 235);
  EXPECT_EQ(c.color(395, 150).g, c.color(395, 150).r);  // and grey, not the red group
  // A part cut from elsewhere in the picture: the disc's left half, none of the square.
  EXPECT_NEAR(c.color(520, 325).b, 128, 3);
  EXPECT_EQ(c.color(502, 325), (Color{0, 0, 0, 255}));
  EXPECT_EQ(c.color(530, 325), (Color{0, 0, 0, 255}));  // past the part's width
  std::filesystem::remove(file);
}

// The SVG rasteriser hands over ABGR, SDL_ttf ARGB, and any other layout is converted: every
// one must come out as the same premultiplied ARGB, with no channels swapped.
TEST(CanvasFromSurface, EveryPixelLayoutGivesTheSamePremultipliedPicture) {
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                        SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_BGRA8888}) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 1, 32, format);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    auto* px = static_cast<Uint32*>(s->pixels);
    px[0] = SDL_MapRGBA(s->format, 200, 100, 50, 128);
    px[1] = SDL_MapRGBA(s->format, 10, 20, 30, 255);
    px[2] = SDL_MapRGBA(s->format, 90, 80, 70, 0);
    Canvas c = Canvas::fromSurface(s);
    SDL_FreeSurface(s);
    const char* name = SDL_GetPixelFormatName(format);
    ASSERT_EQ(c.width(), 3) << name;
    EXPECT_EQ(c.pixel(0, 0), 0x80643219u) << name;
    EXPECT_EQ(c.pixel(1, 0), 0xFF0A141Eu) << name;
    EXPECT_EQ(c.pixel(2, 0), 0u) << name;
  }
}

}  // namespace
}  // namespace mg::render

namespace mg::render {
namespace {

// A band of a picture leaves out the shapes wholly outside it, and only those whose ink it can
// tell from their own attributes; everything else stays for the rasteriser.
TEST(SvgMarkup, LeavesOutOnlyShapesPlainlyOutsideTheArea) {
  struct Case {
    const char* shape;
    bool kept;
  };
  const Case cases[] = {
      {R"s(<ellipse id="s" cx="50" cy="20" rx="10" ry="4"/>)s", true},    // across the band
      {R"s(<ellipse id="s" cx="50" cy="80" rx="10" ry="4"/>)s", false},   // below it
      {R"s(<ellipse id="s" cx="50" cy="-30" rx="10" ry="4"/>)s", false},  // above it
      {R"s(<ellipse id="s" cx="50" cy="45.5" rx="10" ry="4"/>)s", true},  // within the pad
      {R"s(<circle id="s" cx="50" cy="52" r="3" stroke="#000" stroke-width="8"/>)s", true},
      {R"s(<circle id="s" cx="50" cy="60" r="3" stroke="#000"/>)s", false},
      {R"s(<ellipse id="s" cx="50" cy="50" rx="12" ry="2" transform="rotate(90 50 50)"/>)s", true},
      {R"s(<ellipse id="s" cx="50" cy="70" rx="2" ry="12" transform="rotate(90 50 70)"/>)s", false},
      {R"s(<ellipse id="s" cx="50" cy="70" rx="2" ry="12" transform="rotate(90 50 0)"/>)s", true},
      {R"s(<rect id="s" x="0" y="60" width="100" height="10"/>)s", false},
      {R"s(<rect id="s" x="0" y="60" width="100" height="10" rx="3"/>)s", false},
      {R"s(<rect id="s" x="0" y="60" width="100" height="10" transform="scale(0.5)"/>)s", true},
      {R"s(<rect id="s" x="0" y="60" width="100" height="10" style="fill:red"/>)s", true},
      {R"s(<rect id="s" x="0" y="60" width="100%" height="10"/>)s", true},  // a unit
      {R"s(<rect id="s" x="0x10" y="60" width="100" height="10"/>)s", true},
      {R"s(<path id="s" d="M0 70 L10 70 L10 80 Z"/>)s", false},
      {R"s(<path id="s" d="M0 70 l10 0 l0 -35 Z"/>)s", true},   // relative, reaching up into it
      {R"s(<path id="s" d="M0 70 C0 0 10 0 10 70"/>)s", true},  // a curve's control points
      {R"s(<path id="s" d="M0 70 Q5 30 10 70 T20 70"/>)s", true},
      {R"s(<path id="s" d="M0 70 H10 V80 h-10 z m0 40 v5"/>)s", false},
      {R"s(<path id="s" d="M0 70 A50 50 0 0 1 10 70"/>)s", true},  // an arc bulges past its ends
      {R"s(<path id="s" d="M0 70 L10 70" transform="translate(0 -40)"/>)s", true},
      {R"s(<path id="s" d="M0 50 L10 50" stroke="#000" stroke-width="4"/>)s", true},  // a mitre
      {R"s(<path id="s" d="M0 50 L10 50" stroke="#000" stroke-width="4" stroke-miterlimit="1"/>)s",
       false},
      {R"s(<line id="s" x1="0" y1="70" x2="10" y2="30"/>)s", true},
      {R"s(<polyline id="s" points="0,70 10,80 20,70"/>)s", false},
      {R"s(<polygon id="s" points="0,70 10,30 20,70"/>)s", true},
      {R"s(<g transform="translate(0 -50)"><rect id="s" x="0" y="60" width="9" height="9"/></g>)s",
       true},
      {R"s(<g stroke="#000"><rect id="s" x="0" y="60" width="9" height="9"/></g>)s", true},
      {R"s(<g fill="#000"><rect id="s" x="0" y="60" width="9" height="9"/></g>)s", false},
      {R"s(<defs><rect id="s" x="0" y="60" width="9" height="9"/></defs>)s", true},
      // A gradient goes with the last shape that uses it, and stays for what always stays.
      {R"s(<linearGradient id="s"><stop offset="0"/></linearGradient><rect x="0" y="60" width="9" height="9" fill="url(#s)"/>)s",
       false},
      {R"s(<linearGradient id="s"><stop offset="0"/></linearGradient><rect x="0" y="60" width="9" height="9" fill="url(#s)"/><circle cx="5" cy="20" r="2" stroke="url(#s)"/>)s",
       true},
      {R"s(<radialGradient id="s"/><g fill="url(#s)"><rect x="0" y="60" width="9" height="9"/></g>)s",
       true},
      {R"s(<defs><linearGradient id="s" href="#t"/></defs><rect x="0" y="60" width="9" height="9" fill="url(#s)"/>)s",
       true},
      {R"s(<!-- <rect x="0" y="0" width="1" height="1"/> --><rect id="s" x="0" y="60" width="9" height="9"/>)s",
       false},
  };
  const Rect band{0, 10, 100, 30};
  for (const Case& c : cases) {
    const std::string content = std::string(R"s(<g id="r1">)s") + c.shape +
                                R"s(<rect id="keep" x="0" y="0" width="100" height="100"/></g>)s";
    std::string out;
    SvgMarkup(content).appendWithin(out, band, 2);
    EXPECT_EQ(out.find(R"s(id="s")s") != std::string::npos, c.kept) << c.shape << "\n" << out;
    EXPECT_NE(out.find(R"s(id="keep")s"), std::string::npos) << c.shape;
    EXPECT_TRUE(out.ends_with("</g>")) << c.shape;
  }
}

// `content` rasterised inside an <svg> of `area` at `w` x `h`, as straight RGBA bytes.
std::vector<std::uint8_t> rasterised(const std::string& content, const Rect& area, int w, int h) {
  const std::string text = SvgDocument::opening(area) + content + "</svg>";
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
  if (rw) SDL_RWclose(rw);
  std::vector<std::uint8_t> out;
  if (!s) return out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
    out.insert(out.end(), row, row + s->w * 4);
  }
  SDL_FreeSurface(s);
  return out;
}

// The closed shapes handed to the rasteriser as paths that end where they start give the very
// same pixels as the shapes written plainly: filled and stroked, turned, rounded rects read by
// the rasteriser's own rules, paths closed onto their start before another subpath (a 'Z' that
// other commands follow stays), and every picture of the game whole.
TEST(SvgMarkup, ClosedShapesRasteriseToTheSamePixels) {
  const char* shapes[] = {
      R"s(<ellipse cx="30.3" cy="20.7" rx="20.1" ry="9.6" fill="#2f6e2c"/>)s",
      R"s(<ellipse cx="30" cy="20" rx="-12" ry="9" fill="#2f6e2c" stroke="#fff" stroke-width="3"/>)s",
      R"s(<ellipse cx="61.7" cy="21.7" rx="23.9" ry="6.3" transform="rotate(-61.6 61.7 21.7)" fill="#3e8636" opacity="0.7"/>)s",
      R"s(<circle cx="70" cy="30" r="17.25" fill="none" stroke="#c00" stroke-width="2.5"/>)s",
      R"s(<rect x="5.5" y="4.25" width="80" height="30" rx="6" fill="#246" stroke="#8af" stroke-width="1.5"/>)s",
      R"s(<rect x="5" y="4" width="30" height="30" ry="40" fill="#246"/>)s",
      R"s(<rect x="5" y="4" width="60" height="30" rx="9" ry="3" fill="#246" transform="rotate(10 30 20)"/>)s",
      R"s(<path d="M10 10 L50 12 L30 35 L10 10 Z M60 10 l20 0 l0 20 l-20 -20 z" fill="#840" stroke="#000" stroke-width="2" stroke-linejoin="round"/>)s",
      R"s(<path d="M10 10 L50 12 L30 35 L10 10 Z L 70 30 L 90 5" fill="#840" stroke="#000"/>)s",
      R"s(<path d="M10 10 C 40 0 60 40 10 10 Z" fill="none" stroke="#000" stroke-width="4"/>)s",
  };
  const Rect area{0, 0, 100, 50};
  for (const char* shape : shapes)
    for (auto [w, h] : {std::pair{100, 50}, {343, 172}}) {
      std::vector<std::uint8_t> plain = rasterised(shape, area, w, h);
      ASSERT_FALSE(plain.empty()) << shape << ": " << IMG_GetError();
      EXPECT_EQ(rasterised(SvgMarkup(shape).text(), area, w, h), plain) << shape << " at " << w;
    }
  for (const auto& f : std::filesystem::recursive_directory_iterator(MORROWGATE_CONTENT_DIR)) {
    if (f.path().extension() != ".svg") continue;
    std::ifstream in(f.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    std::optional<SvgDocument> doc = SvgDocument::parse(text, why);
    ASSERT_TRUE(doc) << f.path() << ": " << why;
    const Rect& box = doc->viewBox();
    // At half size: the same outlines, and the test is not a minute of rasterising.
    const int w = static_cast<int>(std::ceil(box.w / 2)),
              h = static_cast<int>(std::ceil(box.h / 2));
    EXPECT_EQ(rasterised(SvgMarkup(doc->content("")).text(), box, w, h),
              rasterised(doc->content(""), box, w, h))
        << f.path();
  }
}

}  // namespace
}  // namespace mg::render
