// Renders an SVG to a square PNG of a given size with the game's own SVG path
// (SDL2_image): the icon sizes of the desktop install are made at build time.
//   svgpng INPUT.svg SIZE OUTPUT.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: svgpng INPUT.svg SIZE OUTPUT.png\n");
        return 2;
    }
    char* end = nullptr;
    long size = std::strtol(argv[2], &end, 10);
    if (!end || *end || size < 1 || size > 4096) {
        std::fprintf(stderr, "svgpng: SIZE must be 1..4096 pixels, not \"%s\"\n", argv[2]);
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "svgpng: cannot open %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    SDL_Surface* s = IMG_LoadSizedSVG_RW(in, int(size), int(size));
    SDL_RWclose(in);
    if (!s) {
        std::fprintf(stderr, "svgpng: cannot render %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    int ok = IMG_SavePNG(s, argv[3]);
    if (ok != 0) std::fprintf(stderr, "svgpng: cannot write %s: %s\n", argv[3], IMG_GetError());
    SDL_FreeSurface(s);
    return ok == 0 ? 0 : 1;
}
