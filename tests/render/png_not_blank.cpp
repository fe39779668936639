// Exit 0 when the PNG named on the command line exists and shows something: a pixel that is
// not the empty frame's opaque black.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <set>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: png_not_blank FILE\n");
    return 2;
  }
  SDL_Surface* s = IMG_Load(argv[1]);
  if (!s) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  std::set<Uint32> colours;
  for (int y = 0; argb && y < argb->h; ++y)
    for (int x = 0; x < argb->w; ++x)
      colours.insert(static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x]);
  std::printf("%s: %dx%d, %zu colours\n", argv[1], s->w, s->h, colours.size());
  SDL_FreeSurface(argb);
  SDL_FreeSurface(s);
  colours.erase(0xFF000000u);
  return colours.empty() ? 1 : 0;
}
