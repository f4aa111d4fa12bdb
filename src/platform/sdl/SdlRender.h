#pragma once
// Shared between the SDL drawing files only; never included by game code.
#include "platform/Render.h"

#include <SDL.h>

#include <map>
#include <string>

namespace SdlDraw {
struct Tex {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool opaque = false; // no transparent pixel: drawn without blending when untinted
    uint64_t used = 0;
    SDL_Surface* premultiplied = nullptr; // headless only: pixels for the fast blit
};
void FreeTex(Tex& t, bool textureToo);
// Headless frames keep premultiplied pixels of each picture for CompositeOver.
void SetKeepPixels(bool keep);
SDL_Surface* Premultiply(SDL_Surface* argb);
// Unscaled, untinted, axis-aligned copy of premultiplied pixels over an ARGB8888
// frame: several times faster than SDL's software blitter.
void CompositeOver(SDL_Surface* frame, const SDL_Surface* src, int x, int y, bool opaque);
} // namespace SdlDraw

struct Sprite::Data {
    std::string file;  // full path, for error lines
    std::string bytes; // SVG source, rasterized at the sizes it is drawn at
    // The source split around the root element's opening, to rasterize at any w x h.
    std::string svgHead, svgAttributes, svgTail;
    bool svg = false;
    SDL_Surface* bitmap = nullptr;             // PNG pixels
    uint64_t rendererSerial = 0;               // renderer the textures belong to
    std::map<uint32_t, SdlDraw::Tex> textures; // by (width << 16 | height); 0 = natural size
    bool failed = false;
    ~Data();
};

namespace SdlDraw {
// Serial of the live renderer (0 when none); textures made for an older one are dropped.
uint64_t LiveRendererSerial();
// Starts a frame's rasterization budget (sizes that change every frame don't stall it).
void BeginFrameBudget();
// A texture of the sprite for drawing it w x h screen pixels; exactly that size when
// it can be (the software renderer blits unscaled pictures much faster).
const Tex* SpriteTexture(SDL_Renderer* renderer, uint64_t serial, Sprite& sprite, float w, float h);
} // namespace SdlDraw
