#pragma once
// Shared between the SDL drawing files only; never included by game code.
#include "platform/Render.h"

#include <SDL.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SdlDraw {
// Premultiplied ARGB8888 pixels the headless frame is composed from, with the
// runs of each row: transparent stretches are skipped, opaque ones copied, the
// rest blended. Never changed once made: `gen` names the content.
struct Pixels {
    struct Run {
        int from, to; // [from, to) in the row
        bool opaque;
    };
    SDL_Surface* surface = nullptr;
    SDL_Surface* owner = nullptr; // holds the memory `surface` shows, when that is another's
    int w = 0, h = 0;
    bool opaque = false;
    uint64_t gen = 0;
    std::vector<Run> runs;
    std::vector<uint32_t> rowStart; // runs of row y: [rowStart[y], rowStart[y + 1])
    SDL_Rect content{};             // the box of the pixels that are not transparent
    // Packed (no surface): one premultiplied colour per run, for pictures made of long
    // stretches of one colour (a backdrop of flat shapes takes a tenth of its pixels).
    std::vector<Uint32> colours;
    ~Pixels();
};
using PixelsRef = std::shared_ptr<const Pixels>;
// Takes the premultiplied surface over (and `owner`, whose memory it shows).
PixelsRef MakePixels(SDL_Surface* premultiplied, SDL_Surface* owner = nullptr);

// A picture at one size: an SDL texture in a window, premultiplied pixels headless
// (the headless frame is composed from those alone, so no texture is kept there).
struct Tex {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool opaque = false; // no transparent pixel: drawn without blending when untinted
    uint64_t used = 0;
    PixelsRef pixels; // headless only: what the frame is composed from
    bool budgeted = false; // counted among the rasters kept within a budget (a backdrop's part is not)
    bool Usable() const { return texture || pixels; }
};
void FreeTex(Tex& t, bool textureToo);
// Headless frames keep premultiplied pixels of each picture.
void SetKeepPixels(bool keep);
SDL_Surface* Premultiply(SDL_Surface* argb);
// Takes a 32-bit ARGB or ABGR surface over and premultiplies it where it lies: one copy
// of a big picture in memory instead of three. False (not taken) for other layouts;
// `out` is null when it was taken but could not be kept.
bool TakePremultiplied(SDL_Surface* s, bool& opaque, PixelsRef& out);

// The same picture packed as runs of one colour where that is much smaller, else `src`.
// Only Blit draws a packed picture (no resized or turned copies are made of one).
PixelsRef Packed(const PixelsRef& src);
// Packed bands of one picture, top to bottom, as one; null if one of them is not packed.
PixelsRef JoinPacked(const std::vector<PixelsRef>& bands);
// A packed picture read back whole (runs, rows, colours and content filled in): given its own gen.
PixelsRef AdoptPacked(std::shared_ptr<Pixels> packed);
// A packed picture's pixels into the ARGB8888 surface `into`, from row `top` down.
void Unpack(const Pixels& packed, SDL_Surface* into, int top);

// Drawing on the headless ARGB8888 frame, every call limited to `clip`, so a part
// of the frame drawn again is pixel for pixel what a whole redraw gives.
struct Tint {
    Uint8 r = 255, g = 255, b = 255, a = 255;
    bool None() const { return (r & g & b & a) == 255; }
};
void Blit(SDL_Surface* frame, const SDL_Rect& clip, const Pixels& src, int x, int y, Tint tint);
// Source-over fill of a colour (alpha 255 replaces).
void Fill(SDL_Surface* frame, const SDL_Rect& clip, const SDL_Rect& rect, Tint colour);
// Nearest-neighbour resample to w x h.
PixelsRef Scaled(const Pixels& src, int w, int h);
// Rotated clockwise by `degrees` on screen (after the flips), bilinear, in a box
// big enough for any angle's corners; centred on the box's centre.
PixelsRef Rotated(const Pixels& src, float degrees, bool flipX, bool flipY);
} // namespace SdlDraw

struct Sprite::Data {
    std::string file;  // full path, for error lines
    std::string bytes; // SVG source, rasterized at the sizes it is drawn at
    // The source split around the root element's opening, to rasterize at any w x h.
    std::string svgHead, svgAttributes, svgTail;
    // The root's viewBox and its other attributes, to rasterize a part of the picture.
    float viewBox[4] = {0, 0, 0, 0};
    std::string svgOtherAttributes;
    SdlDraw::Tex part;            // one part on screen of a backdrop bigger than the screen
    std::array<int, 6> partKey{}; // the part's x, y, w, h in the whole picture, its w and h
    bool svg = false;
    SDL_Surface* bitmap = nullptr;             // PNG pixels
    uint64_t rendererSerial = 0;               // renderer the textures belong to
    std::map<uint32_t, SdlDraw::Tex> textures; // by (width << 16 | height); 0 = natural size
    // Sizes asked for that have no raster of their own yet: how many frames asked.
    std::map<uint32_t, int> asked;
    uint64_t lastMiss = ~uint64_t(0) - 1; // game frame that last asked for a size not rasterized
    uint32_t lastMissKey = 0;             // and the size it asked for
    // Drawing on this thread: sizes asked for that have no raster of their own, the game
    // frame that last asked and in how many frames in a row; the frames that asked for
    // a size not rasterized, the last and the one before it.
    struct Held {
        uint64_t frame = 0;
        int run = 0;
    };
    std::map<uint32_t, Held> held;
    static constexpr uint64_t NEVER = ~uint64_t(0);
    uint64_t missAt = NEVER, missBefore = NEVER;
    bool failed = false;
    bool prewarmed = false; // a first raster was asked of the worker ahead of its first frame
    ~Data();
};

namespace SdlDraw {
// Serial of the live renderer (0 when none); textures made for an older one are dropped.
uint64_t LiveRendererSerial();
// Starts a frame's rasterization budget (sizes that change every frame don't stall it).
void BeginFrameBudget();
// For a picture that is kept: no budget, no size steps, every size rasterized as asked.
void SetExactRasters(bool exact);
// A texture of the sprite for drawing it w x h screen pixels; exactly that size when
// it can be (the software renderer blits unscaled pictures much faster).
const Tex* SpriteTexture(SDL_Renderer* renderer, uint64_t serial, Sprite& sprite, float w, float h);
// The first raster of each picture that has none yet, made side by side on up to
// `threads` threads (a screen of new pictures, the first frame, waits for the biggest
// rather than the sum): the rasters SpriteTexture / SpritePart would make for them.
struct RasterRequest {
    Sprite* sprite;
    float w, h; // as asked of SpriteTexture, or the whole picture's size for a part
    bool part;  // SpritePart(w, h, rect)
    SDL_Rect rect{};
};
// `meanwhile` runs on the calling thread while the helpers rasterize (the frame's
// texts), before it takes its share; it does not run when nothing is made side by side.
void PrefetchFirstRasters(SDL_Renderer* renderer, uint64_t serial, const std::vector<RasterRequest>& requests,
                          unsigned threads, const std::function<void()>& meanwhile = {});
// Only the part `part` of the sprite drawn fullW x fullH, rasterized alone: a backdrop
// bigger than the screen keeps just what is seen. Null when it cannot be made.
const Tex* SpritePart(SDL_Renderer* renderer, uint64_t serial, Sprite& sprite, int fullW, int fullH,
                      SDL_Rect part);

// Cores this process may run on (a phone's or container's limit, not the board's).
unsigned UsableCores();
// The SVG at iw x ih with the root attributes given (a viewBox among them); any thread.
SDL_Surface* RenderSvg(const Sprite::Data& d, int iw, int ih, const std::string& attributes);
// In a window, rasters are made on a worker thread (SdlRasterWorker.cpp): a size a
// picture has no raster of is drawn from its nearest one, scaled, until its own is made.
void SetBackgroundRasters(bool on);
bool BackgroundRasters();
// Asks the worker for the picture at w x h (premultiplied pixels or a surface for a
// texture); false when there is no worker. Asked twice, it is made once.
bool QueueRaster(const std::shared_ptr<Sprite::Data>& d, int w, int h, bool keepPixels);
// The first raster of a picture that has none, made on the worker before a frame needs
// it (a panel that is not shown yet, a piece a level may make).
void PrewarmRaster(Sprite& sprite, float w, float h);
// The frame's upload: finished rasters become their pictures' textures or pixels.
void TakeFinishedRasters(SDL_Renderer* renderer, uint64_t serial);
// Counts rasters taken over, so a frame that showed a stand-in is drawn again.
uint64_t RastersArrived();
// Rasters kept on disk between launches (SdlRasterCache.cpp), in a window: an empty
// folder turns it off. Premultiplied pixels only (a composed window's).
constexpr size_t RASTER_CACHE_MAX_BYTES = size_t(24) << 20;
void SetRasterCache(const std::string& folder, size_t maxBytes = RASTER_CACHE_MAX_BYTES);
bool RasterCacheOn();
// Names the raster of the SVG at w x h with these root attributes, made in `bands`.
uint64_t RasterCacheKey(const Sprite::Data& d, const std::string& attributes, int w, int h, int bands);
// The raster kept under `key`, if its file is whole and of that size; else null (a miss).
PixelsRef ReadCachedRaster(uint64_t key, int w, int h);
// Written on the cache's own thread, atomically; the folder then kept within its bound.
void WriteCachedRaster(uint64_t key, const PixelsRef& pixels);
// Waits at most this long for the queued writes; false if some are still going.
bool FinishRasterCacheWrites(int timeoutMs);
uint64_t RasterCacheHits();
// Keeps a finished raster as the picture's own at its size; false when it has one.
bool AdoptRaster(Sprite::Data& d, uint64_t serial, Tex t);
} // namespace SdlDraw
