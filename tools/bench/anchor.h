#pragma once
// The yardstick every frame figure is paired with: a bare SDL2 loop that blits the same number
// of sprites of the same sizes on the same renderer, with no element tree, no caching and no
// painting: what composing a frame could cost at best.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace mg::bench {

// Where frames go: SDL's software renderer over a surface (what headless screenshots use), or
// a GL renderer in a hidden window (Mesa's software GL here, a GPU on a player's machine).
struct Target {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool gl = false;
  std::string error;

  Target(bool wantGl, int w, int h) : gl(wantGl) {
    if (!gl) {
      surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
      renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    } else {
      // No display needed: the offscreen video driver gives GL through EGL.
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        window = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
      renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    }
    if (!renderer) error = SDL_GetError();
  }
  ~Target() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (surface) SDL_FreeSurface(surface);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  // Ends a frame. GL works behind the caller's back; reading one pixel waits for the frame to
  // be finished, so a figure is the whole frame's cost, in both loops alike.
  void finish() {
    if (gl) {
      Uint32 pixel = 0;
      SDL_Rect one{0, 0, 1, 1};
      SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
    SDL_RenderPresent(renderer);
  }
};

// One sprite of the anchor loop: a destination and whether it is turned.
struct Blit {
  SDL_FRect dst;
  double angle = 0;
};

// The bare loop's sprites: one soft white disc texture for each sprite size (whole pixels),
// so every blit copies at its own size as a cached picture would.
class Sprites {
 public:
  explicit Sprites(SDL_Renderer* r) : r_(r) {}
  ~Sprites() {
    for (auto& [size, t] : textures_) SDL_DestroyTexture(t);
  }
  Sprites(const Sprites&) = delete;
  Sprites& operator=(const Sprites&) = delete;

  SDL_Texture* of(const SDL_FRect& dst) {
    int w = std::max(1, static_cast<int>(dst.w)), h = std::max(1, static_cast<int>(dst.h));
    auto [it, fresh] = textures_.try_emplace({w, h}, nullptr);
    if (fresh) {
      std::vector<Uint32> px(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
          px[static_cast<size_t>(y) * w + x] = dx * dx + dy * dy < 0.25 ? 0xC0FFFFFFu : 0;
        }
      it->second = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
      SDL_UpdateTexture(it->second, nullptr, px.data(), w * 4);
      SDL_SetTextureBlendMode(it->second, SDL_BLENDMODE_BLEND);
    }
    return it->second;
  }

 private:
  SDL_Renderer* r_;
  std::map<std::pair<int, int>, SDL_Texture*> textures_;
};

// The bare frame: clear, blit every sprite with alpha, end the frame.
inline void bareFrame(Target& target, Sprites& sprites, const std::vector<Blit>& blits) {
  SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
  SDL_RenderClear(target.renderer);
  for (const Blit& b : blits) {
    SDL_Texture* t = sprites.of(b.dst);
    if (b.angle == 0)
      SDL_RenderCopyF(target.renderer, t, nullptr, &b.dst);
    else
      SDL_RenderCopyExF(target.renderer, t, nullptr, &b.dst, b.angle, nullptr, SDL_FLIP_NONE);
  }
  target.finish();
}

}  // namespace mg::bench
