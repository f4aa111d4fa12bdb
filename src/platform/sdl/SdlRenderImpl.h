#pragma once
// The state of the SDL renderer system, shared by its files (never included by game
// code): SdlWindow.cpp opens the window or the headless frame and pumps events,
// SdlFramePacing.cpp decides when a frame is drawn, SdlDrawList.cpp builds the draw
// list and draws it with SDL's renderer, SdlText.cpp keeps the texts' pictures,
// SdlComposedFrame.cpp composes headless frames from changed parts, SdlCapture.cpp
// reads and holds frames, SdlPng.cpp writes PNG, SdlPrewarm.cpp asks for the first
// rasters of what the scene can show (made by SdlRasterWorker.cpp in a window). A new backend starts from
// src/platform/template/RenderSystemTemplate.cpp.
#include "platform/UI.h"
#include "platform/sdl/SdlRender.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ParticleSystem;

namespace SdlFrame {
constexpr float PI = 3.14159265358979f;
extern RenderSystem* g_current;
extern uint64_t g_liveSerial, g_nextSerial;

// 64-bit FNV-1a over the values that decide what a frame looks like.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T> void Add(const T& v) { Bytes(&v, sizeof v); }
    void Add(const std::string& s) {
        Add(s.size());
        Bytes(s.data(), s.size());
    }
};

inline Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

enum class Kind : uint8_t { Sprite, Placeholder, Fill, Line, Text };

struct DrawItem {
    Kind kind;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SpriteRef sprite{}; // null sprite item: the particle disc
    const LineRenderer* line = nullptr;
    const Text* text = nullptr;
    int held = -1; // a held frame's own copy of the line or text (HeldLine, HeldText)
    SDL_FRect dst{};
    float angle = 0;
    Color color{};
    float scale = 1; // texts: pixels per layout unit
    Vec2 k{1, 1};    // texts: the scale of the element and its ancestors
};

// A held frame's own copies of what live objects drew: a text's words and look, a
// line's triangles on screen (in the line's colour).
struct HeldText {
    std::string text;
    int fontSize = 0;
    bool bold = false;
    TextAlign alignment{};
};
struct HeldLine {
    std::vector<SDL_Vertex> verts;
};

// Triangles of a polyline with interpolated width, mitred inner corners, round
// outer corners and round caps; no triangle overlaps another on an ordinary line,
// so translucent lines blend evenly.
void BuildLineMesh(const std::vector<Vec3>& input, float startWidth, float endWidth,
                   std::vector<Vec2>& tris);
} // namespace SdlFrame

// False only where a window manager is known to be missing (an X display without one).
bool HasWindowManager(SDL_Window* window);

struct RenderSystem::Impl {
    using DrawItem = SdlFrame::DrawItem;
    using Kind = SdlFrame::Kind;
    Options opt;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr; // headless frame
    void* framePixels = nullptr;    // its pixels
    // The same pixels as the window's own format sees them (X11: XRGB, alpha ignored): copied
    // there without blending or conversion, and scaled by SDL's plain stretch.
    SDL_Surface* windowView = nullptr;
    // Headless, the frame and its software renderer are made when first drawn: a run
    // that never draws calls nothing of SDL, which is then never loaded (LazyLibraries.cpp).
    bool frameDue = false;
    bool Composing() const { return surface || frameDue; }
    bool EnsureFrame(); // false when there is no renderer to draw with
    void SetUpRenderer();
    // The frame's pixels come zeroed from the system and are touched only when drawn:
    // a headless run that is never captured never pays for them.
    SDL_Surface* NewFrame() {
        framePixels = std::calloc(size_t(W()) * size_t(H()), 4);
        SDL_Surface* s = framePixels ? SDL_CreateRGBSurfaceWithFormatFrom(framePixels, W(), H(), 32, W() * 4,
                                                                          SDL_PIXELFORMAT_ARGB8888)
                                     : nullptr;
        if (!s) std::free(framePixels), framePixels = nullptr;
        return s;
    }
    SDL_Texture* target = nullptr; // windowed frame, copied to the window letterboxed
    // A window with no GPU: the frame is composed as headless and copied to the
    // window's own surface (no GL rasterizer in memory, only changed parts redrawn).
    bool composedWindow = false;
    SDL_Rect letterbox{}; // where the frame goes in the window
    // Fullscreen without a window manager: the window itself covers the display.
    bool coveringDisplay = false;
    SDL_Rect windowedBounds{}; // where it was before
    SDL_Texture* disc = nullptr;
    uint64_t serial = 0;
    bool videoInit = false, fontMissingLogged = false;
    std::optional<bool> ttfInit; // started with the first text: a run that writes none never loads fonts
    bool haveFrame = false, drewLast = false, needPresent = false;
    uint64_t lastPaced = 0; // performance counter when the last drawn frame's wait ended
    int framesDrawn = 0;
    uint64_t lastSignature = 0, drawCount = 0;
    uint64_t globalKey = 0; // screen, background and camera: a change redraws everything
    std::vector<DrawItem> items;
    std::vector<UI::Element> elements;
    std::vector<SDL_Vertex> verts;
    std::map<std::pair<bool, int>, TTF_Font*> fonts;
    std::map<std::pair<int, int>, TTF_Font*> cjkFonts; // (Japanese 0 or Chinese 1, px)
    struct TextCache {
        ObjectRef owner;
        std::string text;
        int px = 0, wrap = 0;
        bool bold = false;
        TextAlign align{};
        uint32_t rgb = 0;
        SDL_Texture* tex = nullptr;
        SdlDraw::PixelsRef pixels; // headless
        int w = 0, h = 0;
        uint64_t used = 0;
    };
    std::unordered_map<const Text*, TextCache> texts;
    struct LineCache {
        ObjectRef owner;
        uint64_t version = 0;
        size_t count = 0;
        float startWidth = -1, endWidth = -1;
        std::vector<Vec2> tris;
        uint64_t used = 0;
        // Headless: the line drawn once into its own pixels, redrawn when it changes.
        SdlDraw::PixelsRef pixels;
        int x = 0, y = 0;
        uint64_t look = 0;    // camera, colour and transform it was drawn with
        uint64_t lineage = 0; // stays while only points change (the frame keeps the rest)
    };
    std::unordered_map<const LineRenderer*, LineCache> lines;
    std::map<int64_t, int> fingerIds; // SDL finger -> our id (0 is the mouse)

    // ---- Headless composition ----
    struct Prepared {
        SdlDraw::PixelsRef pixels; // none: a fill of `tint`
        int x = 0, y = 0;          // where the pixels go
        SDL_Rect box{};            // what it covers on screen
        SdlDraw::Tint tint;
        uint64_t key = 0;
    };
    struct Record {
        uint64_t key;
        SDL_Rect box;
    };
    std::vector<Prepared> prepared;
    std::vector<Record> previous; // the frame on the surface
    uint64_t previousGlobal = 0;
    std::vector<SDL_Rect> lineChanges; // parts of lines redrawn since the last frame
    struct Variant {
        SdlDraw::PixelsRef pixels;
        uint64_t used = 0;
    };
    std::unordered_map<uint64_t, Variant> variants;     // resized / turned copies of pictures
    std::unordered_set<uint64_t> askedBefore, askedNow; // sizes not kept, by the last and this frame
    size_t variantBytes = 0;
    SdlDraw::PixelsRef discPixels;
    uint64_t nextLineage = 1;
    std::vector<SDL_Rect> lastDirty; // what the last drawn frame redrew (tests)
    // What the camera showed when the list was built (a held frame brings its own).
    struct View {
        bool camera = false;
        Vec3 centre{};
        float ppu = 1;
        Color background{0, 0, 0, 1};
    } view;
    const RenderSystem::Held* developing = nullptr; // the held frame being drawn

    void Prepare();
    void PrepareSprite(const DrawItem& it);
    bool PrepareBackdropPart(const DrawItem& it);
    bool BackdropPart(const DrawItem& it, int& w, int& h, SDL_Rect& part) const;
    void PrepareLine(const DrawItem& it);
    // The steps of a line: a held frame's own, its mesh when the points or widths moved,
    // the screen parts only changed triangles touch, the pixels added to the frame.
    void PrepareHeldLine(const DrawItem& it, SDL_Color col);
    bool RemeshLine(LineCache& cache, const LineRenderer* lr, bool sameOwner, std::vector<Vec2>& oldTris);
    void MarkChangedTriangles(const LineRenderer* lr, const std::vector<Vec2>& oldTris,
                              const std::vector<Vec2>& tris);
    void AddPreparedLine(const LineCache& cache);
    void PrepareText(const DrawItem& it);
    SDL_FPoint LineToScreen(const LineRenderer* lr, Vec2 v) const;
    void LineVerts(const LineRenderer* lr, const std::vector<Vec2>& tris, SDL_Color col,
                   std::vector<SDL_Vertex>& out) const;
    // Draws triangles (screen positions, moved to the box) into pixels of their own box.
    bool RasterLine(std::vector<SDL_Vertex>& screen, SDL_Color col, SdlDraw::PixelsRef& out, int& x, int& y);
    // The text laid out in its box (`wrap` wide, `height` high, unscaled pixels): at `px`,
    // or smaller down to a minimum where it does not fit, then wrapped.
    SDL_Surface* TextSurface(const std::string& text, int px, int wrap, int height, bool bold, TextAlign align,
                             Color colour);
    SDL_Surface* RenderText(TTF_Font* font, const std::string& text, int wrap, TextAlign align, Color colour);
    // The font that has every glyph of the text: the game's, else the CJK one of the
    // language (a text with a glyph in neither is logged once).
    TTF_Font* FontFor(const std::string& text, bool bold, int px);
    TTF_Font* CjkFont(int face, int px);
    static int TextPx(int fontSize, const DrawItem& it);
    static int TextWrap(const DrawItem& it);
    static int TextHeight(const DrawItem& it);
    static SDL_FRect PlaceText(const DrawItem& it, TextAlign align, int w, int h);
    Picture ReadFrame();
    SdlDraw::PixelsRef GetVariant(const SdlDraw::PixelsRef& base, int w, int h, int step, int flip);
    bool Compose(bool full);
    void DrawAreas(const std::vector<SDL_Rect>& dirty); // Compose's last step
    void DrawPrepared(const Prepared& p, const SDL_Rect& clip);
    // Places the pixels and adds the item, keyed by what it draws and where.
    void AddPrepared(Prepared p, Kind kind, uint64_t identity);
    // The text's picture, laid out at its unscaled size; `at` gets where it goes, scaled.
    TextCache* UpdateText(const DrawItem& it, SDL_FRect& at);

    int W() const { return opt.width; }
    int H() const { return opt.height; }
    uint64_t BuildList();
    // The draw list's parts, each adding what it draws to the frame's signature.
    std::vector<Renderer2D*> WorldBackToFront() const;
    Vec2 WorldToScreen(Vec3 w) const; // through the camera of `view`
    bool OnScreen(const SDL_FRect& d) const;
    void AddWorldItem(SdlFrame::Hasher& hs, Renderer2D* r);
    void AddSpriteItem(SdlFrame::Hasher& hs, SpriteRenderer* sr);
    void AddLineItem(SdlFrame::Hasher& hs, LineRenderer* lr);
    void AddParticleItems(SdlFrame::Hasher& hs, ParticleSystem* ps);
    void AddInterface(SdlFrame::Hasher& hs);
    // Asks the worker for the first raster of every picture the scene, its hidden panels
    // and its loaded templates can show (SdlPrewarm.cpp), when the scene has changed.
    void PrewarmScene();
    size_t prewarmCount = 0;
    uint32_t prewarmScene = 0;
    uint64_t prewarmAfter = 0;
    std::vector<UI::Element> resting;
    void AddImageItem(SdlFrame::Hasher& hs, Image* img, SDL_FRect dst);
    void AddTextItem(SdlFrame::Hasher& hs, Text* txt, const UI::Element& el, SDL_FRect dst);
    void Execute();
    void Present();
    void PresentComposed(bool whole);
    // The frame as the window's pixel layout sees it (made once).
    SDL_Surface* WindowFrame(SDL_Surface* out);
    // The frame's parts put in the window's letterbox `box` (scaled by `k`); what changed there.
    std::vector<SDL_Rect> ShowParts(SDL_Surface* out, SDL_Surface* frame, SDL_Rect box, float k,
                                    const std::vector<SDL_Rect>& parts, bool whole);
    // The start of a window: SDL's video and the window, then either a composed frame
    // (no GPU) or a renderer drawing into a frame texture.
    void WindowStartSize(int& ww, int& wh) const;
    void OpenWindow();
    void StartComposedWindow();
    void StartWindowRenderer();
    Vec2 WindowToLogical(int x, int y) const;
    void DrawSprite(const DrawItem& it);
    bool CoversScreen(const DrawItem& it);
    void Copy(SDL_Texture* tex, bool opaque, SDL_FRect dst, Color tint, float angle, SDL_RendererFlip flip);
    void DrawLine(const DrawItem& it);
    void DrawText(const DrawItem& it);
    TTF_Font* Font(bool bold, int px);
    void Prune();
    static void FreeText(TextCache& c) {
        if (c.tex) SDL_DestroyTexture(c.tex);
        c = TextCache{};
    }
    // A finger's place (shares of the window) in logical pixels, y up, through the letterbox.
    Vec2 FingerPos(float nx, float ny) const;
    void PresentToOutput(bool whole); // to opt.frameOutput
    SDL_Rect outputBox{};             // where the frame goes there, in its own pixels
};

struct RenderSystem::Held {
    Picture picture; // a frame that was drawn anyway, as captured
    // Else the draw list, with copies of what its texts and lines showed.
    std::vector<SdlFrame::DrawItem> items;
    std::vector<SdlFrame::HeldText> texts;
    std::vector<SdlFrame::HeldLine> lines;
    Impl::View view;
    uint64_t globalKey = 0;
};
