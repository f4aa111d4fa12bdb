// The renderer system on SDL2: window (or a headless software surface), the draw
// list of world renderers and interface elements, redraw-only-on-change, text
// textures, line meshes, SDL events to touches, and screen capture.
//
// Headless frames are composed by our own blitter (SdlCompose.cpp) and only the
// rectangles that changed are drawn again: every item of the draw list gets a key
// (what it draws and where) and its screen box; boxes of items that appeared or
// went, and the parts of lines whose points changed, are redrawn clipped, the rest
// of the previous frame's pixels are kept. A change of camera, background or screen,
// or items trading places, redraws it all.
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/sdl/SdlRender.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#ifdef __linux__
#include <sched.h>
#include <unistd.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {
constexpr float PI = 3.14159265358979f;
RenderSystem* g_current = nullptr;
uint64_t g_liveSerial = 0, g_nextSerial = 1;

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

Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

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
                   std::vector<Vec2>& tris) {
    tris.clear();
    std::vector<Vec2> p;
    for (auto& v : input)
        if (p.empty() || (v.XY() - p.back()).SqrLength() > 1e-12f) p.push_back(v.XY());
    if (p.empty()) return;
    auto arc = [&](Vec2 centre, Vec2 fanFrom, Vec2 from, float r, float a0, float sweep) {
        int steps = std::max(1, int(std::ceil(std::fabs(sweep) / (PI / 8))));
        Vec2 prev = from;
        for (int k = 1; k <= steps; ++k) {
            float a = a0 + sweep * float(k) / float(steps);
            Vec2 q{centre.x + std::cos(a) * r, centre.y + std::sin(a) * r};
            tris.push_back(fanFrom), tris.push_back(prev), tris.push_back(q);
            prev = q;
        }
    };
    size_t n = p.size();
    std::vector<float> cum(n, 0);
    for (size_t i = 1; i < n; ++i)
        cum[i] = cum[i - 1] + Distance(p[i - 1], p[i]);
    float total = cum[n - 1];
    auto half = [&](size_t i) {
        float t = total > 0 ? cum[i] / total : 0;
        return std::max(0.0f, (startWidth + (endWidth - startWidth) * t) / 2);
    };
    if (n == 1) {
        float r = half(0);
        arc(p[0], p[0], {p[0].x + r, p[0].y}, r, 0, 2 * PI);
        return;
    }
    std::vector<Vec2> dir(n - 1), nor(n - 1);
    for (size_t j = 0; j + 1 < n; ++j) {
        Vec2 d = p[j + 1] - p[j];
        float len = d.Length();
        dir[j] = d * (1 / len);
        nor[j] = {-dir[j].y, dir[j].x};
    }
    // Left (+normal) and right edge points where each segment starts and ends.
    std::vector<Vec2> ls(n - 1), rs(n - 1), le(n - 1), re(n - 1);
    float h0 = half(0), hn = half(n - 1);
    ls[0] = p[0] + nor[0] * h0, rs[0] = p[0] - nor[0] * h0;
    le[n - 2] = p[n - 1] + nor[n - 2] * hn, re[n - 2] = p[n - 1] - nor[n - 2] * hn;
    std::vector<Vec2> joins; // fans, emitted after the quads
    for (size_t i = 1; i + 1 < n; ++i) {
        size_t a = i - 1, b = i;
        float h = half(i);
        float cross = dir[a].x * dir[b].y - dir[a].y * dir[b].x;
        float dot = dir[a].x * dir[b].x + dir[a].y * dir[b].y;
        Vec2 m = nor[a] + nor[b];
        float ml = m.Length();
        if (std::fabs(cross) < 1e-4f && dot > 0) {
            Vec2 mm = ml > 1e-6f ? m * (1 / ml) : nor[a];
            le[a] = ls[b] = p[i] + mm * h, re[a] = rs[b] = p[i] - mm * h;
            continue;
        }
        Vec2 mm = ml > 1e-6f ? m * (1 / ml) : dir[a] * -1.0f;
        float cosHalf = mm.x * nor[a].x + mm.y * nor[a].y;
        float len = h / std::max(std::fabs(cosHalf), 1e-3f);
        float limit = h + std::min(cum[i] - cum[i - 1], cum[i + 1] - cum[i]);
        len = std::min(len, limit);
        float sweep = std::atan2(cross, dot);
        size_t before = tris.size();
        if (cross >= 0) { // left turn: inner corner on the left
            Vec2 inner = p[i] + mm * len;
            le[a] = ls[b] = inner;
            re[a] = p[i] - nor[a] * h, rs[b] = p[i] - nor[b] * h;
            arc(p[i], inner, re[a], h, std::atan2(-nor[a].y, -nor[a].x), sweep);
        } else {
            Vec2 inner = p[i] - mm * len;
            re[a] = rs[b] = inner;
            le[a] = p[i] + nor[a] * h, ls[b] = p[i] + nor[b] * h;
            arc(p[i], inner, le[a], h, std::atan2(nor[a].y, nor[a].x), sweep);
        }
        joins.insert(joins.end(), tris.begin() + long(before), tris.end());
        tris.resize(before);
    }
    for (size_t j = 0; j + 1 < n; ++j) {
        tris.push_back(ls[j]), tris.push_back(rs[j]), tris.push_back(re[j]);
        tris.push_back(ls[j]), tris.push_back(re[j]), tris.push_back(le[j]);
    }
    tris.insert(tris.end(), joins.begin(), joins.end());
    // Round caps: half discs behind the start and beyond the end.
    arc(p[0], p[0], ls[0], h0, std::atan2(nor[0].y, nor[0].x), PI);
    arc(p[n - 1], p[n - 1], re[n - 2], hn, std::atan2(-nor[n - 2].y, -nor[n - 2].x), PI);
}

// Rotations are drawn from copies turned in steps of this many degrees, so a rolling
// face is a plain blit (and a tiny turn is not a change at all).
constexpr float ROTATION_STEP = 2;
constexpr size_t VARIANT_BYTES_MAX = size_t(4) << 20; // a window composes too: keep it small
// Beyond this share of the screen, one whole redraw is cheaper than many parts.
constexpr double DIRTY_SHARE_FOR_FULL = 0.6;
constexpr double PARALLEL_SHARE = 0.25; // of the screen: below it a second thread costs more than it saves

// Cores this process may run on (a phone's or container's limit, not the board's):
// with only one, a helper thread just takes turns with the main one.
unsigned UsableCores() {
#ifdef __EMSCRIPTEN__
    return 1; // the browser build has no threads
#elif defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

// Whether the desktop has a GPU to draw with. On Linux a GPU has a DRM render node;
// without one OpenGL is a CPU rasterizer. SDL_RENDER_DRIVER=software asks for none.
bool HasGpu() {
    if (const char* d = SDL_getenv("SDL_RENDER_DRIVER"); d && SDL_strcmp(d, "software") == 0) return false;
#if defined(__linux__) && !defined(__ANDROID__)
    for (int i = 128; i < 136; ++i)
        if (access(("/dev/dri/renderD" + std::to_string(i)).c_str(), F_OK) == 0) return true;
    return false;
#else
    return true;
#endif
}

SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{};
    if (!SDL_IntersectRect(&a, &b, &r)) return {0, 0, 0, 0};
    return r;
}

// Overlapping (or nearly touching) rectangles become their union until none overlap.
void MergeRects(std::vector<SDL_Rect>& rects) {
    const int GAP = 8;
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                SDL_Rect a = rects[i], b = rects[j];
                SDL_Rect grown{a.x - GAP, a.y - GAP, a.w + 2 * GAP, a.h + 2 * GAP};
                if (!SDL_HasIntersection(&grown, &b)) continue;
                SDL_UnionRect(&a, &b, &rects[i]);
                rects.erase(rects.begin() + long(j));
                merged = true;
                break;
            }
    }
}
} // namespace

namespace SdlDraw {
uint64_t LiveRendererSerial() { return g_liveSerial; }
} // namespace SdlDraw
struct RenderSystem::Impl {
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
    void PrepareText(const DrawItem& it);
    SDL_FPoint LineToScreen(const LineRenderer* lr, Vec2 v) const;
    void LineVerts(const LineRenderer* lr, const std::vector<Vec2>& tris, SDL_Color col,
                   std::vector<SDL_Vertex>& out) const;
    // Draws triangles (screen positions, moved to the box) into pixels of their own box.
    bool RasterLine(std::vector<SDL_Vertex>& screen, SDL_Color col, SdlDraw::PixelsRef& out, int& x, int& y);
    SDL_Surface* TextSurface(const std::string& text, int px, int wrap, bool bold, TextAlign align,
                             Color colour);
    static int TextPx(int fontSize, const DrawItem& it);
    static int TextWrap(const DrawItem& it);
    static SDL_FRect PlaceText(const DrawItem& it, TextAlign align, int w, int h);
    Picture ReadFrame();
    SdlDraw::PixelsRef GetVariant(const SdlDraw::PixelsRef& base, int w, int h, int step, int flip);
    bool Compose(bool full);
    void DrawPrepared(const Prepared& p, const SDL_Rect& clip);
    // Places the pixels and adds the item, keyed by what it draws and where.
    void AddPrepared(Prepared p, Kind kind, uint64_t identity);
    // The text's picture, laid out at its unscaled size; `at` gets where it goes, scaled.
    TextCache* UpdateText(const DrawItem& it, SDL_FRect& at);

    int W() const { return opt.width; }
    int H() const { return opt.height; }
    uint64_t BuildList();
    void Execute();
    void Present();
    void PresentComposed(bool whole);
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
    Vec2 FingerPos(float nx, float ny) const { return {nx * float(W()), float(H()) - ny * float(H())}; }
};

struct RenderSystem::Held {
    Picture picture; // a frame that was drawn anyway, as captured
    // Else the draw list, with copies of what its texts and lines showed.
    std::vector<DrawItem> items;
    std::vector<HeldText> texts;
    std::vector<HeldLine> lines;
    Impl::View view;
    uint64_t globalKey = 0;
};

RenderSystem::RenderSystem(const Options& options) : impl(std::make_unique<Impl>()) {
    auto& m = *impl;
    m.opt = options;
    if (m.opt.width <= 0 || m.opt.height <= 0) {
        Log::Error("RenderSystem: bad screen size " + std::to_string(m.opt.width) + "x" +
                   std::to_string(m.opt.height) + ", using 1920x1080");
        m.opt.width = 1920, m.opt.height = 1080;
    }
    if (m.opt.headless) {
        m.frameDue = true; // no video subsystem: works with no display at all
    } else {
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::Error(std::string("cannot start SDL video: ") + SDL_GetError());
        } else {
            m.videoInit = true;
            int ww = m.W(), wh = m.H();
#ifdef __EMSCRIPTEN__
            // The canvas fills the page: its size in page units, the pixels follow the device.
            double dpr = EM_ASM_DOUBLE(return window.devicePixelRatio || 1;);
            ww = int(ww / dpr), wh = int(wh / dpr);
#else
            SDL_Rect usable;
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
                // Start at a window that fits the desktop, same shape as the logical screen.
                float k = std::min({1.0f, usable.w * 0.9f / float(ww), usable.h * 0.9f / float(wh)});
                ww = int(float(ww) * k), wh = int(float(wh) * k);
            }
#endif
            Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
            if (m.opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            m.window = SDL_CreateWindow(m.opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        ww, wh, flags);
            if (!m.window) Log::Error(std::string("cannot open the window: ") + SDL_GetError());
        }
        if (m.window && !HasGpu()) {
            // No GPU: OpenGL would be a software rasterizer, heavy in memory and slower
            // than composing the frame ourselves; SDL must not probe GL for its surface.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            m.surface = m.NewFrame();
            if (m.surface) m.renderer = SDL_CreateSoftwareRenderer(m.surface);
            m.composedWindow = m.renderer != nullptr;
            if (!m.composedWindow)
                Log::Error(std::string("cannot compose the window's frame: ") + SDL_GetError());
        } else if (m.window) {
            Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
            if (m.opt.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
            m.renderer = SDL_CreateRenderer(m.window, -1, rflags);
            if (!m.renderer) {
                Log::Warning(std::string("no hardware renderer (") + SDL_GetError() + "), using software");
                m.renderer =
                    SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
            }
            if (m.renderer) {
                SDL_RenderSetLogicalSize(m.renderer, m.W(), m.H());
                m.target = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                             m.W(), m.H());
                if (!m.target) Log::Error(std::string("cannot make the frame texture: ") + SDL_GetError());
            } else {
                Log::Error(std::string("cannot create a renderer: ") + SDL_GetError());
            }
        }
    }
    SdlDraw::SetKeepPixels(m.Composing());
    if (m.renderer || m.frameDue) {
        m.serial = g_nextSerial++;
        g_liveSerial = m.serial;
    }
    if (m.renderer) m.SetUpRenderer();
    Input::SetScreenSize(m.W(), m.H());
    g_current = this;
}

bool RenderSystem::Impl::EnsureFrame() {
    if (frameDue) {
        frameDue = false;
        surface = NewFrame();
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer)
            SetUpRenderer();
        else
            Log::Error(std::string("headless renderer failed: ") + SDL_GetError());
    }
    return renderer != nullptr;
}

void RenderSystem::Impl::SetUpRenderer() {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // A soft white dot for particles that have no sprite.
    const int D = 32;
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, D, D, 32, SDL_PIXELFORMAT_ARGB8888)) {
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int y = 0; y < D; ++y)
            for (int x = 0; x < D; ++x) {
                float dx = (x + 0.5f) - D / 2.0f, dy = (y + 0.5f) - D / 2.0f;
                float a = std::clamp(D / 2.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                px[y * (s->pitch / 4) + x] = (Uint32(Byte(a)) << 24) | 0xFFFFFF;
            }
        disc = SDL_CreateTextureFromSurface(renderer, s);
        if (disc) SDL_SetTextureBlendMode(disc, SDL_BLENDMODE_BLEND);
        if (surface) discPixels = SdlDraw::MakePixels(SdlDraw::Premultiply(s));
        SDL_FreeSurface(s);
    }
}

RenderSystem::~RenderSystem() {
    auto& m = *impl;
    for (auto& [_, f] : m.fonts)
        if (f) TTF_CloseFont(f);
    m.fonts.clear();
    m.texts.clear(); // textures go with the renderer
    UI::ResetRouting();
    if (m.renderer) SDL_DestroyRenderer(m.renderer); // frees every texture made with it
    if (g_liveSerial == m.serial) g_liveSerial = 0;
    if (m.windowView) SDL_FreeSurface(m.windowView);
    if (m.surface) SDL_FreeSurface(m.surface);
    std::free(m.framePixels);
    if (m.window) SDL_DestroyWindow(m.window);
    if (m.videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (g_current == this) g_current = nullptr;
}

RenderSystem* RenderSystem::Current() { return g_current; }
bool RenderSystem::Ok() const { return impl->renderer != nullptr || impl->frameDue; }
bool RenderSystem::DrewLastFrame() const { return impl->drewLast; }
int RenderSystem::FramesDrawn() const { return impl->framesDrawn; }
double RenderSystem::LastRedrawShare() const {
    auto& m = *impl;
    if (!m.surface) return m.framesDrawn ? 1 : 0; // windowed frames are drawn whole
    double area = 0;
    for (auto& r : m.lastDirty)
        area += double(r.w) * double(r.h);
    return area / (double(m.W()) * double(m.H()));
}

void RenderSystem::BeginFrame() { UI::RouteTouches(); }

// ---- The draw list and its signature ----

uint64_t RenderSystem::Impl::BuildList() {
    items.clear();
    view = View{};
    Hasher hs;
    hs.Add(W()), hs.Add(H());
    globalKey = hs.h;
    if (!Scene::HasCurrent()) return hs.h;
    Camera* cam = Camera::Main();
    Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    hs.Add(bg);
    globalKey = hs.h;
    view.background = bg;
    if (cam) {
        Vec3 c = cam->gameObject->Position();
        float ppu = cam->PixelsPerUnit();
        hs.Add(c), hs.Add(ppu);
        globalKey = hs.h;
        view.camera = true, view.centre = c, view.ppu = ppu;
        auto toScreen = [&](Vec3 w) {
            return Vec2{float(W()) / 2 + (w.x - c.x) * ppu, float(H()) / 2 - (w.y - c.y) * ppu};
        };
        struct Entry {
            int layer, order;
            float z;
            uint64_t seq;
            Renderer2D* r;
        };
        std::vector<Entry> world;
        Scene& scene = Scene::Current();
        for (Renderer2D* r : Renderer2D::All()) {
            GameObject* o = r->gameObject;
            if (!o || &o->GetScene() != &scene || !o->ActiveInHierarchy() || o->IsDestroyPending()) continue;
            world.push_back({SortingLayerIndex(r->sortingLayerName), r->sortingOrder, o->Position().z,
                             o->CreationOrder(), r});
        }
        // Back to front: layer, order, then farther (greater z) first, then creation order.
        std::stable_sort(world.begin(), world.end(), [](const Entry& a, const Entry& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            if (a.z != b.z) return a.z > b.z;
            return a.seq < b.seq;
        });
        float sw = float(W()), sh = float(H());
        auto onScreen = [&](const SDL_FRect& d) {
            float r = std::max(d.w, d.h); // generous for rotation
            return d.x + d.w + r >= 0 && d.y + d.h + r >= 0 && d.x - r <= sw && d.y - r <= sh;
        };
        for (auto& e : world) {
            GameObject* o = e.r->gameObject;
            if (auto* sr = dynamic_cast<SpriteRenderer*>(e.r)) {
                if (!sr->sprite || sr->color.a <= 0) continue;
                Vec2 size = sr->WorldSize();
                Vec3 sc = o->LossyScale();
                float w = size.x * std::fabs(sc.x) * ppu, h = size.y * std::fabs(sc.y) * ppu;
                Vec2 p = toScreen(o->Position());
                DrawItem it{sr->sprite->missing ? Kind::Placeholder : Kind::Sprite};
                it.sprite = sr->sprite;
                it.dst = {p.x - w / 2, p.y - h / 2, w, h};
                if (!onScreen(it.dst)) continue;
                it.angle = -o->Rotation().AngleZ() * 180 / PI;
                int flip = 0;
                if (sr->flipX != (sc.x < 0)) flip |= SDL_FLIP_HORIZONTAL;
                if (sr->flipY != (sc.y < 0)) flip |= SDL_FLIP_VERTICAL;
                it.flip = SDL_RendererFlip(flip);
                it.color = sr->color;
                hs.Add(it.kind), hs.Add(it.sprite.get()), hs.Add(it.dst), hs.Add(it.angle), hs.Add(it.flip),
                    hs.Add(it.color);
                items.push_back(it);
            } else if (auto* lr = dynamic_cast<LineRenderer*>(e.r)) {
                if (lr->PositionCount() == 0) continue;
                DrawItem it{Kind::Line};
                it.line = lr;
                it.color = lr->DrawColor();
                if (it.color.a <= 0) continue;
                hs.Add(it.kind), hs.Add(lr), hs.Add(lr->Version()), hs.Add(lr->PositionCount());
                hs.Add(lr->Positions().front()), hs.Add(lr->Positions().back());
                hs.Add(lr->startWidth), hs.Add(lr->endWidth), hs.Add(it.color), hs.Add(lr->useWorldSpace);
                if (!lr->useWorldSpace) hs.Add(o->Position()), hs.Add(o->Rotation()), hs.Add(o->LossyScale());
                items.push_back(it);
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(e.r)) {
                for (auto& pt : ps->Live()) {
                    float s = pt.size * ppu;
                    if (s <= 0.01f || pt.color.a <= 0) continue;
                    Vec2 p = toScreen(pt.pos);
                    DrawItem it{Kind::Sprite};
                    if (ps->sprite && !ps->sprite->missing) it.sprite = ps->sprite;
                    it.dst = {p.x - s / 2, p.y - s / 2, s, s};
                    if (!onScreen(it.dst)) continue;
                    it.color = pt.color;
                    hs.Add(it.sprite.get()), hs.Add(it.dst), hs.Add(it.color);
                    items.push_back(it);
                }
            }
        }
    }
    // The interface on top, in hierarchy order.
    UI::CollectElements(elements);
    for (auto& el : elements) {
        SDL_FRect dst{el.rect.x, float(H()) - el.rect.y - el.rect.h, el.rect.w, el.rect.h};
        if (dst.w <= 0 || dst.h <= 0) continue;
        if (auto* img = el.object->GetComponent<Image>()) {
            DrawItem it{Kind::Fill};
            it.color = img->DrawColor();
            if (it.color.a <= 0) continue;
            if (img->sprite) {
                it.kind = img->sprite->missing ? Kind::Placeholder : Kind::Sprite;
                it.sprite = img->sprite;
                if (img->preserveAspect && img->sprite->width > 0 && img->sprite->height > 0) {
                    float k = std::min(dst.w / float(img->sprite->width), dst.h / float(img->sprite->height));
                    float w = img->sprite->width * k, h = img->sprite->height * k;
                    dst = {dst.x + (dst.w - w) / 2, dst.y + (dst.h - h) / 2, w, h};
                }
            }
            it.dst = dst;
            hs.Add(it.kind), hs.Add(it.sprite.get()), hs.Add(it.dst), hs.Add(it.color);
            items.push_back(it);
        }
        if (auto* txt = el.object->GetComponent<Text>()) {
            DrawItem it{Kind::Text};
            it.text = txt;
            it.color = txt->DrawColor();
            if (it.color.a <= 0 || txt->GetText().empty()) continue;
            it.dst = dst;
            it.scale = el.scale;
            it.k = el.k;
            if (it.k.x < 1e-3f || it.k.y < 1e-3f) continue;
            hs.Add(it.kind), hs.Add(txt), hs.Add(txt->GetText()), hs.Add(txt->fontSize), hs.Add(txt->bold);
            hs.Add(txt->alignment), hs.Add(it.dst), hs.Add(it.color), hs.Add(it.scale), hs.Add(it.k);
            items.push_back(it);
        }
    }
    return hs.h;
}

void RenderSystem::Impl::Execute() {
    if (!renderer) return;
    ++drawCount;
    if (target) SDL_SetRenderTarget(renderer, target);
    SdlDraw::BeginFrameBudget();
    // Nothing under an opaque picture that fills the screen (the backdrop) needs drawing.
    size_t first = items.size();
    while (first > 0 && !CoversScreen(items[first - 1]))
        --first;
    if (first > 0) {
        --first;
    } else {
        Camera* cam = Scene::HasCurrent() ? Camera::Main() : nullptr;
        Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
        SDL_SetRenderDrawColor(renderer, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
        SDL_RenderClear(renderer);
    }
    for (size_t i = first; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        switch (it.kind) {
        case Kind::Sprite:
            DrawSprite(it);
            break;
        case Kind::Placeholder:
        case Kind::Fill: {
            Color c = it.kind == Kind::Placeholder ? Color{1, 0, 1, 1} : it.color;
            SDL_SetRenderDrawColor(renderer, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
            if (c.a >= 1) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRectF(renderer, &it.dst);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            break;
        }
        case Kind::Line:
            DrawLine(it);
            break;
        case Kind::Text:
            DrawText(it);
            break;
        }
    }
    if (target) SDL_SetRenderTarget(renderer, nullptr);
    haveFrame = true;
    needPresent = true;
    if (drawCount % 600 == 0) Prune();
}

Vec2 RenderSystem::Impl::WindowToLogical(int x, int y) const {
    if (!composedWindow || letterbox.w <= 0 || letterbox.h <= 0) return {float(x), float(y)};
    return {float(x - letterbox.x) * float(W()) / float(letterbox.w),
            float(y - letterbox.y) * float(H()) / float(letterbox.h)};
}

void RenderSystem::Impl::PresentComposed(bool whole) {
    SDL_Surface* out = window ? SDL_GetWindowSurface(window) : nullptr;
    needPresent = false;
    if (!out || !surface) return;
    // The frame keeps its shape: centred, scaled to fit, black bars beside it.
    float k = std::min(float(out->w) / float(W()), float(out->h) / float(H()));
    SDL_Rect box{0, 0, std::max(1, int(float(W()) * k)), std::max(1, int(float(H()) * k))};
    box.x = (out->w - box.w) / 2, box.y = (out->h - box.h) / 2;
    if (!SDL_RectEquals(&box, &letterbox)) whole = true;
    letterbox = box;
    if (!windowView) {
        Uint32 format =
            out->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
        windowView = SDL_CreateRGBSurfaceWithFormatFrom(framePixels, W(), H(), 32, W() * 4, format);
        if (windowView) SDL_SetSurfaceBlendMode(windowView, SDL_BLENDMODE_NONE);
    }
    SDL_Surface* frame = windowView ? windowView : surface;
    std::vector<SDL_Rect> parts;
    if (whole) {
        SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
        parts.push_back({0, 0, W(), H()});
    } else {
        parts = lastDirty;
    }
    std::vector<SDL_Rect> shown;
    for (SDL_Rect src : parts) {
        if (box.w == W() && box.h == H()) {
            SDL_Rect dst{box.x + src.x, box.y + src.y, src.w, src.h};
            SDL_BlitSurface(frame, &src, out, &dst);
            shown.push_back({box.x + src.x, box.y + src.y, src.w, src.h});
            continue;
        }
        // Scaled: whole window pixels that cover the part, sampled back from the frame.
        int x0 = box.x + int(std::floor(float(src.x) * k)), y0 = box.y + int(std::floor(float(src.y) * k));
        int x1 = box.x + int(std::ceil(float(src.x + src.w) * k)),
            y1 = box.y + int(std::ceil(float(src.y + src.h) * k));
        x1 = std::min(x1, box.x + box.w), y1 = std::min(y1, box.y + box.h);
        if (x1 <= x0 || y1 <= y0) continue;
        SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
        SDL_Rect from{int(float(x0 - box.x) / k), int(float(y0 - box.y) / k), 0, 0};
        from.w = std::min(W() - from.x, std::max(1, int(std::lround(float(dst.w) / k))));
        from.h = std::min(H() - from.y, std::max(1, int(std::lround(float(dst.h) / k))));
        if (whole) from = {0, 0, W(), H()}, dst = box;
        SDL_BlitScaled(frame, &from, out, &dst);
        shown.push_back(dst);
    }
    if (whole)
        SDL_UpdateWindowSurface(window);
    else if (!shown.empty())
        SDL_UpdateWindowSurfaceRects(window, shown.data(), int(shown.size()));
}

void RenderSystem::Impl::Present() {
    if (composedWindow) {
        PresentComposed(true);
        return;
    }
    if (!renderer || !window || !target) {
        needPresent = false;
        return;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, target, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    needPresent = false;
}

void RenderSystem::Impl::DrawSprite(const DrawItem& it) {
    if (!it.sprite) {
        Copy(disc, false, it.dst, it.color, it.angle, it.flip);
        return;
    }
    const SdlDraw::Tex* t = SdlDraw::SpriteTexture(renderer, serial, *it.sprite, it.dst.w, it.dst.h);
    if (t) Copy(t->texture, t->opaque, it.dst, it.color, it.angle, it.flip);
}

void RenderSystem::Impl::Copy(SDL_Texture* tex, bool opaque, SDL_FRect dst, Color tint, float angle,
                              SDL_RendererFlip flip) {
    if (!tex) return;
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    bool exact = tw == int(std::lround(dst.w)) && th == int(std::lround(dst.h));
    if (exact) // whole pixels: copies without scaling
        dst = {std::round(dst.x + (dst.w - float(tw)) / 2), std::round(dst.y + (dst.h - float(th)) / 2),
               float(tw), float(th)};
    SDL_SetTextureColorMod(tex, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(tex, Byte(tint.a));
    SDL_SetTextureBlendMode(tex, opaque && tint.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (angle == 0 && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer, tex, nullptr, &dst);
    else
        SDL_RenderCopyExF(renderer, tex, nullptr, &dst, angle, nullptr, flip);
}

bool RenderSystem::Impl::CoversScreen(const DrawItem& it) {
    if (it.angle != 0 || it.color.a < 1) return false;
    if (it.dst.x > 0 || it.dst.y > 0 || it.dst.x + it.dst.w < float(W()) || it.dst.y + it.dst.h < float(H()))
        return false;
    if (it.kind == Kind::Fill) return true;
    if (it.kind != Kind::Sprite || !it.sprite) return false;
    const SdlDraw::Tex* t = SdlDraw::SpriteTexture(renderer, serial, *it.sprite, it.dst.w, it.dst.h);
    return t && t->opaque;
}

void RenderSystem::Impl::DrawLine(const DrawItem& it) {
    const LineRenderer* lr = it.line;
    auto& cache = lines[lr];
    if (cache.owner.Get() != lr->gameObject || cache.version != lr->Version() ||
        cache.count != lr->Positions().size() || cache.startWidth != lr->startWidth ||
        cache.endWidth != lr->endWidth) {
        BuildLineMesh(lr->Positions(), lr->startWidth, lr->endWidth, cache.tris);
        cache.owner = lr->gameObject;
        cache.version = lr->Version();
        cache.count = lr->Positions().size();
        cache.startWidth = lr->startWidth, cache.endWidth = lr->endWidth;
    }
    cache.used = drawCount;
    Camera* cam = Camera::Main();
    if (!cam || cache.tris.empty()) return;
    Vec3 c = cam->gameObject->Position();
    float ppu = cam->PixelsPerUnit();
    SDL_Color col{Byte(it.color.r), Byte(it.color.g), Byte(it.color.b), Byte(it.color.a)};
    verts.resize(cache.tris.size());
    GameObject* o = lr->gameObject;
    for (size_t i = 0; i < cache.tris.size(); ++i) {
        Vec3 w = lr->useWorldSpace ? Vec3(cache.tris[i]) : o->TransformPoint(cache.tris[i]);
        verts[i].position = {float(W()) / 2 + (w.x - c.x) * ppu, float(H()) / 2 - (w.y - c.y) * ppu};
        verts[i].color = col;
        verts[i].tex_coord = {0, 0};
    }
    SDL_RenderGeometry(renderer, nullptr, verts.data(), int(verts.size()), nullptr, 0);
}

TTF_Font* RenderSystem::Impl::Font(bool bold, int px) {
    auto key = std::make_pair(bold, px);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    TTF_Font* font = nullptr;
    if (!ttfInit) {
        ttfInit = TTF_WasInit() || TTF_Init() == 0;
        if (!*ttfInit) Log::Error(std::string("cannot start the font library: ") + TTF_GetError());
    }
    if (*ttfInit) {
        auto file = Resources::Find(bold ? "Fonts/DejaVuSans-Bold" : "Fonts/DejaVuSans", {".ttf"});
        bool synthBold = false;
        if (!file && bold) file = Resources::Find("Fonts/DejaVuSans", {".ttf"}), synthBold = true;
        if (file) font = TTF_OpenFont(file->c_str(), px);
        if (font && synthBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        if (!font && !fontMissingLogged) {
            Log::Error("font Fonts/DejaVuSans.ttf not found under the assets folders: texts are not drawn");
            fontMissingLogged = true;
        }
    }
    fonts[key] = font;
    return font;
}

SDL_Surface* RenderSystem::Impl::TextSurface(const std::string& text, int px, int wrap, bool bold,
                                             TextAlign align, Color colour) {
    TTF_Font* font = Font(bold, px);
    if (!font) return nullptr;
    int col = int(align) % 3;
    TTF_SetFontWrappedAlign(font, col == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : col == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                             : TTF_WRAPPED_ALIGN_RIGHT);
    // Glyphs in their colour (alpha stays a tint): untinted copies take the fast path.
    SDL_Color ink{Byte(colour.r), Byte(colour.g), Byte(colour.b), 255};
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), ink, Uint32(wrap));
}

int RenderSystem::Impl::TextPx(int fontSize, const DrawItem& it) {
    return std::clamp(int(std::lround(float(fontSize) * it.scale)), 1, 512);
}

// Wrapped at the unscaled width: a scaling panel keeps its texts' lines.
int RenderSystem::Impl::TextWrap(const DrawItem& it) {
    return std::max(0, int(std::lround(it.dst.w / it.k.x)));
}

SDL_FRect RenderSystem::Impl::PlaceText(const DrawItem& it, TextAlign align, int w, int h) {
    int col = int(align) % 3, row = int(align) / 3;
    float sw = float(w) * it.k.x, sh = float(h) * it.k.y;
    return {it.dst.x + (it.dst.w - sw) * (col == 0   ? 0
                                          : col == 1 ? 0.5f
                                                     : 1),
            it.dst.y + (it.dst.h - sh) * (row == 0   ? 0
                                          : row == 1 ? 0.5f
                                                     : 1),
            sw, sh};
}

RenderSystem::Impl::TextCache* RenderSystem::Impl::UpdateText(const DrawItem& it, SDL_FRect& at) {
    const Text* t = it.text;
    int px = TextPx(t->fontSize, it);
    int wrap = TextWrap(it);
    uint32_t rgb = uint32_t(Byte(it.color.r)) << 16 | uint32_t(Byte(it.color.g)) << 8 | Byte(it.color.b);
    auto& cache = texts[t];
    if (cache.owner.Get() != t->gameObject || cache.text != t->GetText() || cache.px != px ||
        cache.wrap != wrap || cache.bold != t->bold || cache.align != t->alignment || cache.rgb != rgb ||
        (!cache.tex && !cache.pixels)) {
        FreeText(cache);
        cache.owner = t->gameObject;
        cache.text = t->GetText(), cache.px = px, cache.wrap = wrap, cache.bold = t->bold,
        cache.align = t->alignment;
        cache.rgb = rgb;
        if (SDL_Surface* s = TextSurface(cache.text, px, wrap, t->bold, t->alignment, it.color)) {
            cache.w = s->w, cache.h = s->h;
            // Headless frames are composed from the pixels alone: no texture copy.
            if (surface && s->format->format == SDL_PIXELFORMAT_ARGB8888)
                cache.pixels = SdlDraw::MakePixels(SdlDraw::Premultiply(s));
            else
                cache.tex = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
            if (cache.tex) SDL_SetTextureBlendMode(cache.tex, SDL_BLENDMODE_BLEND);
        }
    }
    cache.used = drawCount;
    if (!cache.tex && !cache.pixels) return nullptr;
    at = PlaceText(it, t->alignment, cache.w, cache.h);
    return &cache;
}

void RenderSystem::Impl::DrawText(const DrawItem& it) {
    SDL_FRect at{};
    TextCache* cache = UpdateText(it, at);
    if (!cache || !cache->tex) return;
    // Unscaled texts go on whole pixels, so their glyphs stay sharp.
    if (at.w == float(cache->w) && at.h == float(cache->h)) at.x = std::round(at.x), at.y = std::round(at.y);
    Copy(cache->tex, false, at, Color{1, 1, 1, it.color.a}, 0, SDL_FLIP_NONE);
}

void RenderSystem::Impl::Prune() {
    // Caches of texts and lines that were not drawn for a while (or whose object is gone).
    for (auto it = texts.begin(); it != texts.end();) {
        if (!it->second.owner || drawCount - it->second.used > 300) {
            FreeText(it->second);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = lines.begin(); it != lines.end();)
        it = (!it->second.owner || drawCount - it->second.used > 300) ? lines.erase(it) : std::next(it);
    for (auto it = variants.begin(); it != variants.end();) {
        if (drawCount - it->second.used > 300) {
            variantBytes -= size_t(it->second.pixels->w) * size_t(it->second.pixels->h) * 4;
            it = variants.erase(it);
        } else {
            ++it;
        }
    }
}

void RenderSystem::Render() {
    auto& m = *impl;
    m.drewLast = false;
    if (!m.renderer && !m.frameDue) return;
    if (m.Composing() && m.opt.drawOnDemand) return; // composed when captured
    if (!m.EnsureFrame()) return;
    uint64_t sig = m.BuildList();
    if (m.surface) {
        m.Prepare();
        if (!m.Compose(!m.haveFrame)) {
            if (m.composedWindow && m.needPresent) m.PresentComposed(true);
            return;
        }
        m.lastSignature = sig;
        m.drewLast = true;
        ++m.framesDrawn;
        if (m.composedWindow) m.PresentComposed(m.needPresent);
        return;
    }
    if (m.haveFrame && sig == m.lastSignature) {
        if (m.needPresent) m.Present();
        return;
    }
    m.Execute();
    m.lastSignature = sig;
    m.drewLast = true;
    ++m.framesDrawn;
    m.Present();
}

void RenderSystem::ForceRedraw() {
    auto& m = *impl;
    if (!m.EnsureFrame()) return;
    m.lastSignature = m.BuildList();
    if (m.surface) {
        m.Prepare();
        m.Compose(true);
    } else {
        m.Execute();
    }
    m.drewLast = true;
    ++m.framesDrawn;
    m.Present();
}

// ---- Headless composition ----

SdlDraw::PixelsRef RenderSystem::Impl::GetVariant(const SdlDraw::PixelsRef& base, int w, int h, int step,
                                                  int flip) {
    Hasher hs;
    hs.Add(base->gen), hs.Add(w), hs.Add(h), hs.Add(step), hs.Add(flip);
    auto found = variants.find(hs.h);
    if (found == variants.end() && step == 0 && flip == 0 && !askedBefore.count(hs.h)) {
        // A size first asked for now is kept only if the next frame asks again: a
        // scale animation makes a copy per frame that would otherwise fill the cache.
        askedNow.insert(hs.h);
        return SdlDraw::Scaled(*base, w, h);
    }
    auto& v = found != variants.end() ? found->second : variants[hs.h];
    if (!v.pixels) {
        if (variantBytes > VARIANT_BYTES_MAX) {
            // Over the budget: drop the longest unused copies (never one this frame uses).
            std::vector<std::pair<uint64_t, uint64_t>> byUse;
            for (auto& [k, e] : variants)
                if (e.pixels && e.used < drawCount) byUse.emplace_back(e.used, k);
            std::sort(byUse.begin(), byUse.end());
            for (auto& [_, k] : byUse) {
                if (variantBytes <= VARIANT_BYTES_MAX / 4 * 3) break;
                auto& e = variants[k];
                variantBytes -= size_t(e.pixels->w) * size_t(e.pixels->h) * 4;
                variants.erase(k);
            }
        }
        auto& slot = variants[hs.h];
        if (step == 0 && flip == 0)
            slot.pixels = SdlDraw::Scaled(*base, w, h);
        else
            slot.pixels = SdlDraw::Rotated(*base, float(step) * ROTATION_STEP, flip & SDL_FLIP_HORIZONTAL,
                                           flip & SDL_FLIP_VERTICAL);
        if (!slot.pixels) {
            variants.erase(hs.h);
            return nullptr;
        }
        variantBytes += size_t(slot.pixels->w) * size_t(slot.pixels->h) * 4;
        slot.used = drawCount;
        return slot.pixels;
    }
    v.used = drawCount;
    return v.pixels;
}

void RenderSystem::Impl::PrepareSprite(const DrawItem& it) {
    if (PrepareBackdropPart(it)) return;
    SdlDraw::PixelsRef pix;
    if (!it.sprite) {
        pix = discPixels;
    } else if (const SdlDraw::Tex* t =
                   SdlDraw::SpriteTexture(renderer, serial, *it.sprite, it.dst.w, it.dst.h)) {
        pix = t->pixels;
    }
    if (!pix) return;
    int w = std::max(1, int(std::lround(std::fabs(it.dst.w)))),
        h = std::max(1, int(std::lround(std::fabs(it.dst.h))));
    if (pix->w != w || pix->h != h) pix = GetVariant(pix, w, h, 0, 0);
    float turns = it.angle / ROTATION_STEP;
    int steps = int(360 / ROTATION_STEP);
    int step = ((int(std::lround(turns)) % steps) + steps) % steps;
    if (pix && (step != 0 || it.flip != SDL_FLIP_NONE)) pix = GetVariant(pix, w, h, step, int(it.flip));
    if (!pix) return;
    float cx = it.dst.x + it.dst.w / 2, cy = it.dst.y + it.dst.h / 2;
    Prepared p;
    p.x = int(std::round(cx - float(pix->w) / 2)), p.y = int(std::round(cy - float(pix->h) / 2));
    p.tint = {Byte(it.color.r), Byte(it.color.g), Byte(it.color.b), Byte(it.color.a)};
    if (p.tint.a == 0) return;
    uint64_t gen = pix->gen;
    p.pixels = std::move(pix);
    AddPrepared(std::move(p), Kind::Sprite, gen);
}

bool RenderSystem::Impl::BackdropPart(const DrawItem& it, int& w, int& h, SDL_Rect& part) const {
    // An unturned picture bigger than the screen and covering all of it (a backdrop):
    // only the part on screen is rasterized and kept.
    if (!it.sprite || it.flip != SDL_FLIP_NONE ||
        std::lround(it.angle / ROTATION_STEP) % int(360 / ROTATION_STEP))
        return false;
    w = int(std::lround(std::fabs(it.dst.w))), h = int(std::lround(std::fabs(it.dst.h)));
    if (w <= W() && h <= H()) return false;
    int x = int(std::round(it.dst.x + it.dst.w / 2 - float(w) / 2)),
        y = int(std::round(it.dst.y + it.dst.h / 2 - float(h) / 2));
    if (x > 0 || y > 0 || x + w < W() || y + h < H()) return false;
    part = {-x, -y, W(), H()};
    return true;
}

bool RenderSystem::Impl::PrepareBackdropPart(const DrawItem& it) {
    int w = 0, h = 0;
    SDL_Rect part{};
    if (!BackdropPart(it, w, h, part)) return false;
    const SdlDraw::Tex* t = SdlDraw::SpritePart(renderer, serial, *it.sprite, w, h, part);
    if (!t || !t->pixels) return false;
    Prepared p;
    p.pixels = t->pixels;
    p.tint = {Byte(it.color.r), Byte(it.color.g), Byte(it.color.b), Byte(it.color.a)};
    if (p.tint.a == 0) return true;
    uint64_t gen = p.pixels->gen;
    AddPrepared(std::move(p), Kind::Sprite, gen);
    return true;
}

void RenderSystem::Impl::AddPrepared(Prepared p, Kind kind, uint64_t identity) {
    if (p.pixels) {
        const SDL_Rect& c = p.pixels->content;
        if (c.w <= 0 || c.h <= 0) return;
        p.box = {p.x + c.x, p.y + c.y, c.w, c.h};
    }
    Hasher hs;
    hs.Add(kind), hs.Add(identity), hs.Add(p.x), hs.Add(p.y), hs.Add(p.box), hs.Add(p.tint);
    p.key = hs.h;
    prepared.push_back(std::move(p));
}

SDL_FPoint RenderSystem::Impl::LineToScreen(const LineRenderer* lr, Vec2 v) const {
    Vec3 w = lr->useWorldSpace ? Vec3(v) : lr->gameObject->TransformPoint(v);
    return {float(W()) / 2 + (w.x - view.centre.x) * view.ppu,
            float(H()) / 2 - (w.y - view.centre.y) * view.ppu};
}

void RenderSystem::Impl::LineVerts(const LineRenderer* lr, const std::vector<Vec2>& tris, SDL_Color col,
                                   std::vector<SDL_Vertex>& out) const {
    out.resize(tris.size());
    for (size_t i = 0; i < tris.size(); ++i)
        out[i] = {LineToScreen(lr, tris[i]), {col.r, col.g, col.b, 255}, {0, 0}};
}

bool RenderSystem::Impl::RasterLine(std::vector<SDL_Vertex>& screen, SDL_Color col, SdlDraw::PixelsRef& out,
                                    int& x, int& y) {
    out.reset();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& v : screen) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    SDL_Rect box{0, 0, 0, 0};
    if (x0 <= x1) {
        int ix = int(std::floor(x0)) - 1, iy = int(std::floor(y0)) - 1;
        box = Intersection({ix, iy, int(std::ceil(x1)) + 2 - ix, int(std::ceil(y1)) + 2 - iy},
                           {0, 0, W(), H()});
    }
    if (box.w <= 0 || box.h <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!r) {
        if (s) SDL_FreeSurface(s);
        Log::Error(std::string("cannot draw the line: ") + SDL_GetError());
        return false;
    }
    for (auto& v : screen)
        v.position.x -= float(box.x), v.position.y -= float(box.y);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(r, nullptr, screen.data(), int(screen.size()), nullptr, 0);
    SDL_RenderFlush(r);
    SDL_DestroyRenderer(r);
    if (col.a < 255) // premultiplied: the colour scaled by the line's alpha
        for (int yy = 0; yy < s->h; ++yy) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + yy * s->pitch);
            Uint32 a = col.a;
            Uint32 px = a << 24 | ((Uint32(col.r) * a + 127) / 255) << 16 |
                        ((Uint32(col.g) * a + 127) / 255) << 8 | ((Uint32(col.b) * a + 127) / 255);
            for (int xx = 0; xx < s->w; ++xx)
                row[xx] = row[xx] >> 24 ? px : 0;
        }
    out = SdlDraw::MakePixels(s);
    x = box.x, y = box.y;
    return true;
}

void RenderSystem::Impl::PrepareLine(const DrawItem& it) {
    if (!view.camera) return;
    SDL_Color col{Byte(it.color.r), Byte(it.color.g), Byte(it.color.b), Byte(it.color.a)};
    if (!it.line) {
        // A held frame's line: its own triangles on screen, drawn once.
        if (!developing || it.held < 0 || size_t(it.held) >= developing->lines.size()) return;
        std::vector<SDL_Vertex> screen = developing->lines[size_t(it.held)].verts;
        Prepared p;
        if (!RasterLine(screen, col, p.pixels, p.x, p.y)) return;
        AddPrepared(std::move(p), Kind::Line, 0);
        return;
    }
    const LineRenderer* lr = it.line;
    auto& cache = lines[lr];
    cache.used = drawCount;
    GameObject* o = lr->gameObject;
    bool sameOwner = cache.owner.Get() == o;
    bool meshChanged = !sameOwner || cache.version != lr->Version() ||
                       cache.count != lr->Positions().size() || cache.startWidth != lr->startWidth ||
                       cache.endWidth != lr->endWidth;
    std::vector<Vec2> oldTris;
    if (meshChanged) {
        oldTris = std::move(cache.tris);
        BuildLineMesh(lr->Positions(), lr->startWidth, lr->endWidth, cache.tris);
        cache.owner = o;
        cache.version = lr->Version();
        cache.count = lr->Positions().size();
        cache.startWidth = lr->startWidth, cache.endWidth = lr->endWidth;
    }
    Hasher look;
    look.Add(globalKey), look.Add(col), look.Add(lr->useWorldSpace);
    if (!lr->useWorldSpace) look.Add(o->Position()), look.Add(o->Rotation()), look.Add(o->LossyScale());
    if (meshChanged || look.h != cache.look || (!cache.pixels && !cache.tris.empty())) {
        if (sameOwner && meshChanged && look.h == cache.look && cache.lineage) {
            // Only points changed: the frame keeps the line where its triangles are the same.
            auto triKey = [](const std::vector<Vec2>& t, size_t i) {
                Hasher th;
                th.Bytes(&t[i], sizeof(Vec2) * 3);
                return th.h;
            };
            std::unordered_set<uint64_t> before, after;
            for (size_t i = 0; i + 2 < oldTris.size(); i += 3)
                before.insert(triKey(oldTris, i));
            for (size_t i = 0; i + 2 < cache.tris.size(); i += 3)
                after.insert(triKey(cache.tris, i));
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            auto add = [&](const std::vector<Vec2>& t, const std::unordered_set<uint64_t>& other) {
                for (size_t i = 0; i + 2 < t.size(); i += 3) {
                    if (other.count(triKey(t, i))) continue;
                    for (size_t k = i; k < i + 3; ++k) {
                        SDL_FPoint q = LineToScreen(lr, t[k]);
                        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
                        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
                    }
                }
            };
            add(oldTris, after);
            add(cache.tris, before);
            if (x0 <= x1) {
                int ix = int(std::floor(x0)) - 2, iy = int(std::floor(y0)) - 2;
                lineChanges.push_back({ix, iy, int(std::ceil(x1)) + 2 - ix, int(std::ceil(y1)) + 2 - iy});
            }
        } else {
            cache.lineage = nextLineage++;
        }
        cache.look = look.h;
        // Rasterize the mesh once into the line's own pixels (the part on screen).
        LineVerts(lr, cache.tris, col, verts);
        RasterLine(verts, col, cache.pixels, cache.x, cache.y);
    }
    if (!cache.pixels) return;
    Prepared p;
    p.pixels = cache.pixels;
    p.x = cache.x, p.y = cache.y;
    size_t before = prepared.size();
    AddPrepared(std::move(p), Kind::Line, cache.lineage);
    if (prepared.size() == before) return;
    // While only points change the key stays: the frame keeps what the changes left alone.
    Hasher hs;
    hs.Add(Kind::Line), hs.Add(cache.lineage);
    prepared.back().key = hs.h;
}

void RenderSystem::Impl::PrepareText(const DrawItem& it) {
    SDL_FRect at{};
    SdlDraw::PixelsRef pixels;
    if (it.text) {
        TextCache* cache = UpdateText(it, at);
        if (cache) pixels = cache->pixels;
    } else if (developing && it.held >= 0 && size_t(it.held) < developing->texts.size()) {
        // A held frame's text: laid out as the live one was, drawn once.
        const HeldText& t = developing->texts[size_t(it.held)];
        if (SDL_Surface* s =
                TextSurface(t.text, TextPx(t.fontSize, it), TextWrap(it), t.bold, t.alignment, it.color)) {
            if (s->format->format == SDL_PIXELFORMAT_ARGB8888)
                pixels = SdlDraw::MakePixels(SdlDraw::Premultiply(s));
            SDL_FreeSurface(s);
        }
        if (pixels) at = PlaceText(it, t.alignment, pixels->w, pixels->h);
    }
    if (!pixels) return;
    Prepared p;
    p.pixels = pixels;
    int w = std::max(1, int(std::lround(at.w))), h = std::max(1, int(std::lround(at.h)));
    if (w != pixels->w || h != pixels->h) p.pixels = GetVariant(pixels, w, h, 0, 0);
    if (!p.pixels) return;
    p.x = int(std::round(at.x)), p.y = int(std::round(at.y));
    p.tint = {255, 255, 255, Byte(it.color.a)};
    uint64_t gen = p.pixels->gen;
    AddPrepared(std::move(p), Kind::Text, gen);
}

void RenderSystem::Impl::Prepare() {
    ++drawCount;
    SdlDraw::BeginFrameBudget();
    prepared.clear();
    std::swap(askedBefore, askedNow);
    askedNow.clear();
    if (UsableCores() > 1) {
        std::vector<SdlDraw::RasterRequest> wanted;
        for (const DrawItem& it : items) {
            if (it.kind != Kind::Sprite || !it.sprite) continue;
            int w = 0, h = 0;
            SDL_Rect part{};
            if (BackdropPart(it, w, h, part))
                wanted.push_back({it.sprite.get(), float(w), float(h), true, part});
            else
                wanted.push_back({it.sprite.get(), it.dst.w, it.dst.h, false});
        }
        // New texts are laid out while the helpers rasterize (they are the next longest wait).
        SdlDraw::PrefetchFirstRasters(renderer, serial, wanted, std::min(4u, UsableCores()), [this] {
            SDL_FRect at{};
            for (const DrawItem& it : items)
                if (it.kind == Kind::Text && it.text) UpdateText(it, at);
        });
    }
    for (const DrawItem& it : items) {
        switch (it.kind) {
        case Kind::Sprite:
            PrepareSprite(it);
            break;
        case Kind::Placeholder:
        case Kind::Fill: {
            Color c = it.kind == Kind::Placeholder ? Color{1, 0, 1, 1} : it.color;
            Prepared p;
            int x0 = int(std::lround(it.dst.x)), y0 = int(std::lround(it.dst.y));
            int x1 = int(std::lround(it.dst.x + it.dst.w)), y1 = int(std::lround(it.dst.y + it.dst.h));
            p.box = {x0, y0, x1 - x0, y1 - y0};
            p.tint = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
            if (p.box.w <= 0 || p.box.h <= 0 || p.tint.a == 0) break;
            AddPrepared(std::move(p), Kind::Fill, 0);
            break;
        }
        case Kind::Line:
            PrepareLine(it);
            break;
        case Kind::Text:
            PrepareText(it);
            break;
        }
    }
    if (drawCount % 600 == 0) Prune();
}

void RenderSystem::Impl::DrawPrepared(const Prepared& p, const SDL_Rect& clip) {
    if (p.pixels)
        SdlDraw::Blit(surface, clip, *p.pixels, p.x, p.y, p.tint);
    else
        SdlDraw::Fill(surface, clip, p.box, p.tint);
}

bool RenderSystem::Impl::Compose(bool full) {
    const SDL_Rect screen{0, 0, W(), H()};
    std::vector<SDL_Rect> dirty;
    if (!full && globalKey == previousGlobal) {
        // Items in both frames (same key: same pixels at the same place) stay; the
        // boxes of the others, and the changed parts of lines, are drawn again.
        std::unordered_map<uint64_t, int> inNew, inOld;
        for (auto& p : prepared)
            ++inNew[p.key];
        for (auto& r : previous)
            ++inOld[r.key];
        std::vector<uint64_t> keptOld, keptNew;
        for (auto& r : previous) {
            auto f = inNew.find(r.key);
            if (f != inNew.end() && f->second > 0)
                --f->second, keptOld.push_back(r.key);
            else
                dirty.push_back(r.box);
        }
        for (auto& p : prepared) {
            auto f = inOld.find(p.key);
            if (f != inOld.end() && f->second > 0)
                --f->second, keptNew.push_back(p.key);
            else
                dirty.push_back(p.box);
        }
        dirty.insert(dirty.end(), lineChanges.begin(), lineChanges.end());
        // Kept items that traded places change what is on top: draw everything.
        full = keptOld != keptNew;
    } else {
        full = true;
    }
    lineChanges.clear();
    if (!full) {
        for (auto& r : dirty)
            r = Intersection(r, screen);
        dirty.erase(std::remove_if(dirty.begin(), dirty.end(),
                                   [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }),
                    dirty.end());
        if (dirty.empty()) return false;
        MergeRects(dirty);
        double area = 0;
        for (auto& r : dirty)
            area += double(r.w) * double(r.h);
        if (area > DIRTY_SHARE_FOR_FULL * double(W()) * double(H())) full = true;
    }
    if (full) dirty = {screen};

    // Nothing under an opaque picture that fills the screen (the backdrop) needs drawing.
    auto covers = [&](const Prepared& p) {
        bool opaque = p.pixels ? p.pixels->opaque && p.tint.None() : p.tint.a == 255;
        return opaque && p.box.x <= 0 && p.box.y <= 0 && p.box.x + p.box.w >= W() && p.box.y + p.box.h >= H();
    };
    size_t first = prepared.size();
    while (first > 0 && !covers(prepared[first - 1]))
        --first;
    bool backdrop = first > 0;
    if (backdrop) --first;
    Color bg = view.background;
    SdlDraw::Tint bgTint{Byte(bg.r), Byte(bg.g), Byte(bg.b), 255};
    auto drawArea = [&](const SDL_Rect& r) {
        if (!backdrop) SdlDraw::Fill(surface, r, r, bgTint);
        for (size_t i = first; i < prepared.size(); ++i)
            if (SDL_HasIntersection(&prepared[i].box, &r)) DrawPrepared(prepared[i], r);
    };
    double dirtyArea = 0;
    for (auto& r : dirty)
        dirtyArea += double(r.w) * double(r.h);
    // Large redraws are bound by memory speed: a second thread takes the lower half
    // of every area. The halves never overlap, so the pixels are the same either way.
    if (dirtyArea >= PARALLEL_SHARE * double(W()) * double(H()) && UsableCores() > 1) {
        std::vector<SDL_Rect> lower;
        for (auto& r : dirty)
            lower.push_back({r.x, r.y + r.h / 2, r.w, r.h - r.h / 2});
        std::thread helper([&] {
            for (auto& r : lower)
                drawArea(r);
        });
        for (auto& r : dirty)
            drawArea({r.x, r.y, r.w, r.h / 2});
        helper.join();
    } else {
        for (const SDL_Rect& r : dirty)
            drawArea(r);
    }
    previous.clear();
    for (auto& p : prepared)
        previous.push_back({p.key, p.box});
    previousGlobal = globalKey;
    lastDirty = std::move(dirty);
    haveFrame = true;
    return true;
}

// ---- Capture ----

RenderSystem::Picture RenderSystem::Capture() {
    auto& m = *impl;
    Picture pic;
    if (!m.EnsureFrame()) {
        Log::Error("screen capture without a renderer");
        return pic;
    }
    if (!m.haveFrame) {
        ForceRedraw();
    } else if (m.surface && m.opt.drawOnDemand) {
        // Frames since the last capture were not drawn: bring the picture up to date
        // (only what changed since then is drawn again).
        m.lastSignature = m.BuildList();
        m.Prepare();
        if (m.Compose(false)) ++m.framesDrawn;
    }
    return m.ReadFrame();
}

RenderSystem::Picture RenderSystem::Impl::ReadFrame() {
    Picture pic;
    pic.width = W(), pic.height = H();
    pic.rgb.resize(size_t(pic.width) * size_t(pic.height) * 3);
    int rc;
    if (surface) {
        rc = SDL_ConvertPixels(W(), H(), surface->format->format, surface->pixels, surface->pitch,
                               SDL_PIXELFORMAT_RGB24, pic.rgb.data(), W() * 3);
    } else {
        SDL_SetRenderTarget(renderer, target);
        rc = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, pic.rgb.data(), W() * 3);
        SDL_SetRenderTarget(renderer, nullptr);
    }
    if (rc != 0) {
        Log::Error(std::string("screen capture failed: ") + SDL_GetError());
        return Picture{};
    }
    return pic;
}

std::shared_ptr<const RenderSystem::Held> RenderSystem::Hold() {
    auto& m = *impl;
    if (!m.renderer && !m.frameDue) {
        Log::Error("screen capture without a renderer");
        return nullptr;
    }
    auto held = std::make_shared<Held>();
    if (!m.Composing()) {
        // A frame drawn on the GPU: keep its pixels.
        held->picture = Capture();
        return held->picture.rgb.empty() ? nullptr : held;
    }
    m.BuildList();
    held->view = m.view;
    held->globalKey = m.globalKey;
    std::vector<Vec2> tris;
    for (DrawItem it : m.items) {
        if (it.kind == Kind::Text && it.text) {
            it.held = int(held->texts.size());
            held->texts.push_back({it.text->GetText(), it.text->fontSize, it.text->bold, it.text->alignment});
            it.text = nullptr;
        } else if (it.kind == Kind::Line && it.line) {
            const LineRenderer* lr = it.line;
            BuildLineMesh(lr->Positions(), lr->startWidth, lr->endWidth, tris);
            HeldLine line;
            m.LineVerts(lr, tris, {Byte(it.color.r), Byte(it.color.g), Byte(it.color.b), Byte(it.color.a)},
                        line.verts);
            it.held = int(held->lines.size());
            held->lines.push_back(std::move(line));
            it.line = nullptr;
        }
        held->items.push_back(std::move(it));
    }
    m.items.clear();
    return held;
}

RenderSystem::Picture RenderSystem::Develop(const Held& held) {
    auto& m = *impl;
    if (!held.picture.rgb.empty()) return held.picture;
    if (!m.Composing() || !m.EnsureFrame()) {
        Log::Error("a held frame can only be drawn where frames are composed");
        return Picture{};
    }
    m.items = held.items;
    m.view = held.view;
    m.globalKey = held.globalKey;
    m.developing = &held;
    // Every picture at its own size: the same held frame always gives the same pixels.
    SdlDraw::SetExactRasters(true);
    m.Prepare();
    m.Compose(true);
    SdlDraw::SetExactRasters(false);
    m.developing = nullptr;
    m.items.clear();
    return m.ReadFrame();
}

// ---- Window and events ----

void RenderSystem::ToggleFullscreen() {
    auto& m = *impl;
    if (!m.window) return;
    bool full = SDL_GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(m.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    m.needPresent = true;
}

bool RenderSystem::PumpEvents() {
    auto& m = *impl;
    if (!m.videoInit) return true;
    bool keepRunning = true;
    auto focus = [](bool f) {
        if (Engine::HasCurrent()) Engine::Current().SetFocus(f);
    };
    // Logical pixels with y counted up from the bottom edge (SDL has mapped them through the letterbox).
    auto mouse = [&](int x, int y) {
        Vec2 p = m.WindowToLogical(x, y);
        return Vec2{p.x, float(m.H()) - p.y};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            keepRunning = false;
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                Input::PressBack();
            else if (e.key.keysym.scancode == SDL_SCANCODE_F11)
                ToggleFullscreen();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Input::FingerDown(0, mouse(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                Input::FingerMove(0, mouse(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) Input::FingerUp(0);
            break;
        case SDL_FINGERDOWN: {
            int id = 1;
            while (std::any_of(m.fingerIds.begin(), m.fingerIds.end(),
                               [&](auto& kv) { return kv.second == id; }))
                ++id;
            m.fingerIds[e.tfinger.fingerId] = id;
            Input::FingerDown(id, m.FingerPos(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERMOTION:
            if (auto it = m.fingerIds.find(e.tfinger.fingerId); it != m.fingerIds.end())
                Input::FingerMove(it->second, m.FingerPos(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (auto it = m.fingerIds.find(e.tfinger.fingerId); it != m.fingerIds.end()) {
                Input::FingerUp(it->second);
                m.fingerIds.erase(it);
            }
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focus(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focus(true);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
                m.needPresent = true;
                break;
            default:
                break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            focus(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            focus(true);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            m.haveFrame = false;
            break; // the frame texture lost its pixels
        default:
            break;
        }
    }
    if (m.needPresent && m.haveFrame) m.Present();
    return keepRunning;
}

void RenderSystem::WaitForEvent(int timeoutMs) {
    if (!impl->videoInit) return;
    SDL_WaitEventTimeout(nullptr, std::max(0, timeoutMs));
}

void RenderSystem::PaceDrawnFrames() {
    auto& m = *impl;
    if (!m.window) return;
    // A frame drawn sooner than the screen shows it is work thrown away; without a GPU
    // nothing waits for the refresh (an animation was drawn at up to 480 frames a second).
    SDL_DisplayMode mode{};
    int hz = SDL_GetWindowDisplayMode(m.window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    const uint64_t now = SDL_GetPerformanceCounter(), perSecond = SDL_GetPerformanceFrequency();
    if (m.lastPaced) {
        double left = 1.0 / hz - double(now - m.lastPaced) / double(perSecond);
        if (left >= 0.001) SDL_Delay(Uint32(left * 1000));
    }
    m.lastPaced = SDL_GetPerformanceCounter();
}

// ---- PNG ----

namespace {
struct MemWriter {
    std::vector<uint8_t>* out;
};
size_t SDLCALL MemWrite(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
    auto* w = static_cast<MemWriter*>(ctx->hidden.unknown.data1);
    auto* b = static_cast<const uint8_t*>(ptr);
    w->out->insert(w->out->end(), b, b + size * num);
    return num;
}
Sint64 SDLCALL MemSize(SDL_RWops* ctx) {
    return Sint64(static_cast<MemWriter*>(ctx->hidden.unknown.data1)->out->size());
}
Sint64 SDLCALL MemSeek(SDL_RWops* ctx, Sint64 offset, int whence) {
    // Only "where am I" is needed by the encoder; the buffer only grows at its end.
    Sint64 size = MemSize(ctx);
    if (whence == RW_SEEK_CUR && offset == 0) return size;
    if (whence == RW_SEEK_END && offset == 0) return size;
    return SDL_SetError("seeking a PNG being written is not supported");
}
size_t SDLCALL MemRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int SDLCALL MemClose(SDL_RWops* ctx) {
    SDL_FreeRW(ctx);
    return 0;
}
} // namespace

#ifndef __EMSCRIPTEN__ // the browser build has no PNG writer in SDL_image: see web/WebPng.cpp
std::vector<uint8_t> EncodePng(const RenderSystem::Picture& picture) {
    std::vector<uint8_t> out;
    if (!PictureIsWhole(picture)) return out;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.rgb.data()), picture.width,
                                           picture.height, 24, picture.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!s) {
        Log::Error(std::string("EncodePng: ") + SDL_GetError());
        return out;
    }
    MemWriter writer{&out};
    SDL_RWops* rw = SDL_AllocRW();
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &writer;
    rw->size = MemSize;
    rw->seek = MemSeek;
    rw->read = MemRead;
    rw->write = MemWrite;
    rw->close = MemClose;
    int rc = IMG_SavePNG_RW(s, rw, 1);
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::Error(std::string("EncodePng failed: ") + SDL_GetError());
        out.clear();
    }
    return out;
}
#endif
