// The window (or the headless frame) and its renderer, presenting frames to the
// window, and SDL events turned into touches, back presses and focus changes.
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/StopSignals.h"
#include "platform/UI.h"
#include "platform/sdl/SdlRenderImpl.h"

#ifdef __linux__
#include <unistd.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

using namespace SdlFrame;

namespace SdlFrame {
RenderSystem* g_current = nullptr;
uint64_t g_liveSerial = 0, g_nextSerial = 1;
} // namespace SdlFrame

namespace {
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
} // namespace

namespace SdlDraw {
uint64_t LiveRendererSerial() { return g_liveSerial; }
} // namespace SdlDraw

// The window's size at start: on the web the canvas's page units, on the desktop one
// that fits the desktop, the same shape as the logical screen.
void RenderSystem::Impl::WindowStartSize(int& ww, int& wh) const {
    ww = W(), wh = H();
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
}

void RenderSystem::Impl::OpenWindow() {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the game's own (StopSignals)
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("cannot start SDL video: ") + SDL_GetError());
        return;
    }
    videoInit = true;
    int ww = 0, wh = 0;
    WindowStartSize(ww, wh);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    if (!window) Log::Error(std::string("cannot open the window: ") + SDL_GetError());
}

void RenderSystem::Impl::StartComposedWindow() {
    // No GPU: OpenGL would be a software rasterizer, heavy in memory and slower
    // than composing the frame ourselves; SDL must not probe GL for its surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface = NewFrame();
    if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    composedWindow = renderer != nullptr;
    if (!composedWindow) Log::Error(std::string("cannot compose the window's frame: ") + SDL_GetError());
}

void RenderSystem::Impl::StartWindowRenderer() {
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (opt.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    renderer = SDL_CreateRenderer(window, -1, rflags);
    if (!renderer) {
        Log::Warning(std::string("no hardware renderer (") + SDL_GetError() + "), using software");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        Log::Error(std::string("cannot create a renderer: ") + SDL_GetError());
        return;
    }
    SDL_RenderSetLogicalSize(renderer, W(), H());
    target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, W(), H());
    if (!target) Log::Error(std::string("cannot make the frame texture: ") + SDL_GetError());
}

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
        m.OpenWindow();
        if (m.window && !HasGpu()) m.StartComposedWindow();
        else if (m.window) m.StartWindowRenderer();
    }
    SdlDraw::SetKeepPixels(m.Composing());
    SdlDraw::SetBackgroundRasters(m.window != nullptr || m.opt.backgroundRasters);
    // A window keeps its finished rasters for the next launch; headless runs never read them.
    SdlDraw::SetRasterCache(m.window ? Paths::DataDir() + "/cache/rasters" : std::string());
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
    // The first launch's rasters reach the cache even when it quits at once (a few ms).
    if (m.window) SdlDraw::FinishRasterCacheWrites(250);
    for (auto& [_, f] : m.fonts)
        if (f) TTF_CloseFont(f);
    m.fonts.clear();
    for (auto& [_, f] : m.cjkFonts)
        if (f) TTF_CloseFont(f);
    m.cjkFonts.clear();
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

Vec2 RenderSystem::Impl::WindowToLogical(int x, int y) const {
    if (!composedWindow || letterbox.w <= 0 || letterbox.h <= 0) return {float(x), float(y)};
    return {float(x - letterbox.x) * float(W()) / float(letterbox.w),
            float(y - letterbox.y) * float(H()) / float(letterbox.h)};
}

Vec2 RenderSystem::Impl::FingerPos(float nx, float ny) const {
    int ww = 0, wh = 0;
    if (composedWindow && window) SDL_GetWindowSize(window, &ww, &wh);
    if (ww <= 0 || wh <= 0 || letterbox.w <= 0 || letterbox.h <= 0)
        return {nx * float(W()), float(H()) - ny * float(H())};
    float x = (nx * float(ww) - float(letterbox.x)) * float(W()) / float(letterbox.w);
    float y = (ny * float(wh) - float(letterbox.y)) * float(H()) / float(letterbox.h);
    return {x, float(H()) - y};
}

namespace {
// Nearest-neighbour copy of the frame into `dst` of the window, the frame scaled to `box`.
void ScaleNearest(const Uint32* frame, int fw, int fh, SDL_Surface* out, const SDL_Rect& box, const SDL_Rect& dst) {
    std::vector<int> column(size_t(dst.w));
    for (int i = 0; i < dst.w; ++i)
        column[size_t(i)] = std::min(fw - 1, int(int64_t(dst.x + i - box.x) * fw / box.w));
    for (int y = dst.y; y < dst.y + dst.h; ++y) {
        const int fy = std::min(fh - 1, int(int64_t(y - box.y) * fh / box.h));
        const Uint32* from = frame + size_t(fy) * size_t(fw);
        Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + size_t(y) * size_t(out->pitch)) + dst.x;
        for (int i = 0; i < dst.w; ++i)
            to[i] = from[column[size_t(i)]];
    }
}
} // namespace

SDL_Surface* RenderSystem::Impl::WindowFrame(SDL_Surface* out) {
    if (!windowView) {
        Uint32 format =
            out->format->format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
        windowView = SDL_CreateRGBSurfaceWithFormatFrom(framePixels, W(), H(), 32, W() * 4, format);
        if (windowView) SDL_SetSurfaceBlendMode(windowView, SDL_BLENDMODE_NONE);
    }
    return windowView ? windowView : surface;
}

std::vector<SDL_Rect> RenderSystem::Impl::ShowParts(SDL_Surface* out, SDL_Surface* frame, SDL_Rect box, float k,
                                                    const std::vector<SDL_Rect>& parts, bool whole) {
    std::vector<SDL_Rect> shown;
    // Scaled, every part samples the frame by one mapping (window column X shows frame
    // column (X - box.x) * W / box.w): parts scaled each on its own round their own
    // way, and a pixel just outside a later part kept what an earlier part had put there.
    const bool sameLayout = (out->format->format == SDL_PIXELFORMAT_RGB888 ||
                             out->format->format == SDL_PIXELFORMAT_ARGB8888) &&
                            out->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(out);
    for (SDL_Rect src : parts) {
        if (box.w == W() && box.h == H()) {
            SDL_Rect dst{box.x + src.x, box.y + src.y, src.w, src.h};
            SDL_BlitSurface(frame, &src, out, &dst);
            shown.push_back({box.x + src.x, box.y + src.y, src.w, src.h});
            continue;
        }
        // The window pixels whose samples lie in the part.
        int x0 = box.x + int(std::floor(float(src.x) * k)), y0 = box.y + int(std::floor(float(src.y) * k));
        int x1 = box.x + int(std::ceil(float(src.x + src.w) * k)),
            y1 = box.y + int(std::ceil(float(src.y + src.h) * k));
        x1 = std::min(x1, box.x + box.w), y1 = std::min(y1, box.y + box.h);
        if (x1 <= x0 || y1 <= y0) continue;
        SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
        if (whole) dst = box;
        if (sameLayout) {
            ScaleNearest(static_cast<const Uint32*>(framePixels), W(), H(), out, box, dst);
        } else {
            SDL_Rect from{0, 0, W(), H()};
            SDL_BlitScaled(frame, &from, out, &box); // another layout: the whole frame, one mapping
            dst = box;
        }
        shown.push_back(dst);
    }
    return shown;
}

void RenderSystem::Impl::PresentComposed(bool whole) {
    if (opt.frameOutput) {
        PresentToOutput(whole);
        return;
    }
    SDL_Surface* out = window ? SDL_GetWindowSurface(window) : nullptr;
    needPresent = false;
    if (!out || !surface) return;
    // The frame keeps its shape: centred, scaled to fit, black bars beside it.
    float k = std::min(float(out->w) / float(W()), float(out->h) / float(H()));
    SDL_Rect box{0, 0, std::max(1, int(float(W()) * k)), std::max(1, int(float(H()) * k))};
    box.x = (out->w - box.w) / 2, box.y = (out->h - box.h) / 2;
    if (!SDL_RectEquals(&box, &letterbox)) whole = true;
    letterbox = box;
    SDL_Surface* frame = WindowFrame(out);
    std::vector<SDL_Rect> parts;
    if (whole) {
        SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
        parts.push_back({0, 0, W(), H()});
    } else {
        parts = lastDirty;
    }
    std::vector<SDL_Rect> shown = ShowParts(out, frame, box, k, parts, whole);
    if (whole)
        SDL_UpdateWindowSurface(window);
    else if (!shown.empty())
        SDL_UpdateWindowSurfaceRects(window, shown.data(), int(shown.size()));
}

void RenderSystem::Impl::PresentToOutput(bool whole) {
    needPresent = false;
    if (!surface || !window) return;
    int cw = 0, ch = 0, ww = 0, wh = 0;
    opt.frameOutput->Size(cw, ch);
    SDL_GetWindowSize(window, &ww, &wh);
    if (cw <= 0 || ch <= 0 || ww <= 0 || wh <= 0) return;
    // The frame at the output's own pixels when it fits exactly (it was made from the
    // page's size), else scaled to fit and centred, the bars in the game's background.
    FrameOutput::Part box{0, 0, W(), H()};
    if (cw != W() || ch != H()) {
        float k = std::min(float(cw) / float(W()), float(ch) / float(H()));
        box.w = std::max(1, int(float(W()) * k)), box.h = std::max(1, int(float(H()) * k));
    }
    box.x = (cw - box.w) / 2, box.y = (ch - box.h) / 2;
    SDL_Rect inOutput{box.x, box.y, box.w, box.h};
    if (!SDL_RectEquals(&inOutput, &outputBox)) whole = true;
    outputBox = inOutput;
    // Touches and the mouse come in the window's units (the page's CSS pixels).
    const float k = float(ww) / float(cw);
    letterbox = {int(float(box.x) * k), int(float(box.y) * k), int(float(box.w) * k), int(float(box.h) * k)};
    std::vector<FrameOutput::Part> parts;
    if (whole)
        parts.push_back({0, 0, W(), H()});
    else
        for (auto& r : lastDirty)
            parts.push_back({r.x, r.y, r.w, r.h});
    const Color& bg = view.background;
    uint32_t rgb = uint32_t(Byte(bg.r)) << 16 | uint32_t(Byte(bg.g)) << 8 | uint32_t(Byte(bg.b));
    opt.frameOutput->Present(framePixels, W(), H(), parts, box, whole, rgb);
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
#ifdef __EMSCRIPTEN__
    // In a page the bars have the game's background, as the page around the canvas.
    SDL_SetRenderDrawColor(renderer, Byte(view.background.r), Byte(view.background.g),
                           Byte(view.background.b), 255);
#else
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
#endif
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, target, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    needPresent = false;
}

// ---- Window and events ----

void RenderSystem::ToggleFullscreen() {
    auto& m = *impl;
    if (!m.window) return;
    if (m.coveringDisplay) { // back from the stand-in below
        SDL_SetWindowBordered(m.window, SDL_TRUE);
        SDL_SetWindowSize(m.window, m.windowedBounds.w, m.windowedBounds.h);
        SDL_SetWindowPosition(m.window, m.windowedBounds.x, m.windowedBounds.y);
        m.coveringDisplay = false;
    } else if (SDL_GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
        SDL_SetWindowFullscreen(m.window, 0);
    } else if (HasWindowManager(m.window)) {
        SDL_SetWindowFullscreen(m.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // No window manager to grant fullscreen: the window covers its display itself,
        // so the size SDL draws at is the window's real one.
        SDL_Rect display{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m.window)), &display) != 0) return;
        SDL_GetWindowPosition(m.window, &m.windowedBounds.x, &m.windowedBounds.y);
        SDL_GetWindowSize(m.window, &m.windowedBounds.w, &m.windowedBounds.h);
        SDL_SetWindowBordered(m.window, SDL_FALSE);
        SDL_SetWindowPosition(m.window, display.x, display.y);
        SDL_SetWindowSize(m.window, display.w, display.h);
        m.coveringDisplay = true;
    }
    m.needPresent = true;
}

namespace {
// PumpEvents' steps, one kind of event each.
void Focus(bool focused) {
    if (Engine::HasCurrent()) Engine::Current().SetFocus(focused);
}

// Typing only while a field has the focus: SDL starts it with the window, which
// would open an input method over the game on some desktops.
void MatchTextInput() {
    if (Input::TextWanted() == bool(SDL_IsTextInputActive())) return;
    if (Input::TextWanted())
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void TakeKey(RenderSystem& render, const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (Input::TextWanted() && code == SDL_SCANCODE_BACKSPACE) {
        Input::PressKey(Input::Key::Backspace); // held down, it repeats as typing does
        return;
    }
    if (key.repeat) return;
    if (Input::TextWanted() && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)) {
        Input::PressKey(Input::Key::Enter);
        return;
    }
    if (code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK)
        Input::PressBack();
    else if (code == SDL_SCANCODE_F11)
        render.ToggleFullscreen();
}

// A touch screen's fingers: each gets the lowest number above the mouse's 0 that is free.
void TakeFinger(RenderSystem::Impl& m, const SDL_Event& e) {
    if (e.type == SDL_FINGERDOWN) {
        int id = 1;
        while (std::any_of(m.fingerIds.begin(), m.fingerIds.end(), [&](auto& kv) { return kv.second == id; }))
            ++id;
        m.fingerIds[e.tfinger.fingerId] = id;
        Input::FingerDown(id, m.FingerPos(e.tfinger.x, e.tfinger.y));
        return;
    }
    auto it = m.fingerIds.find(e.tfinger.fingerId);
    if (it == m.fingerIds.end()) return;
    if (e.type == SDL_FINGERMOTION) {
        Input::FingerMove(it->second, m.FingerPos(e.tfinger.x, e.tfinger.y));
        return;
    }
    Input::FingerUp(it->second);
    m.fingerIds.erase(it);
}

// The mouse's left button as finger 0, in logical pixels with y counted up from the
// bottom edge (SDL has mapped them through the letterbox). Everything waiting is taken
// each frame, so no backlog builds however fast input comes; of the moves between two
// presses only the last counts (the game sees one place a frame).
struct Mouse {
    RenderSystem::Impl& m;
    bool movePending = false;
    SDL_MouseMotionEvent lastMove{};

    Vec2 At(int x, int y) const {
        Vec2 p = m.WindowToLogical(x, y);
        return Vec2{p.x, float(m.H()) - p.y};
    }
    void Moved(const SDL_MouseMotionEvent& motion) {
        if (motion.which == SDL_TOUCH_MOUSEID || !(motion.state & SDL_BUTTON_LMASK)) return;
        lastMove = motion;
        movePending = true;
    }
    void ApplyMove() {
        if (movePending) Input::FingerMove(0, At(lastMove.x, lastMove.y));
        movePending = false;
    }
    void Button(const SDL_MouseButtonEvent& b) {
        if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return;
        if (b.type == SDL_MOUSEBUTTONDOWN)
            Input::FingerDown(0, At(b.x, b.y));
        else
            Input::FingerUp(0);
    }
};

void TakeWindowEvent(RenderSystem::Impl& m, const SDL_WindowEvent& w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Focus(false);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Focus(true);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
        m.needPresent = true;
        break;
    default:
        break;
    }
}
} // namespace

bool RenderSystem::PumpEvents() {
    auto& m = *impl;
    if (!m.videoInit || StopSignals::Requested()) return !StopSignals::Requested();
    bool keepRunning = true;
    Mouse mouse{m};
    MatchTextInput();
    SDL_Event e;
    for (unsigned taken = 0; SDL_PollEvent(&e); ++taken) {
        // A stop signal ends the frame at once, input still waiting or not.
        if ((taken & 1023) == 1023 && StopSignals::Requested()) return false;
        if (e.type == SDL_MOUSEMOTION) {
            mouse.Moved(e.motion);
            continue;
        }
        mouse.ApplyMove(); // before a press, a lift or anything else, in the order they came
        switch (e.type) {
        case SDL_QUIT:
            keepRunning = false;
            break;
        case SDL_TEXTINPUT:
            if (Input::TextWanted()) Input::TypeText(e.text.text);
            break;
        case SDL_KEYDOWN:
            TakeKey(*this, e.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            mouse.Button(e.button);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            TakeFinger(m, e);
            break;
        case SDL_WINDOWEVENT:
            TakeWindowEvent(m, e.window);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            Focus(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            Focus(true);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            m.haveFrame = false;
            break; // the frame texture lost its pixels
        default:
            break;
        }
    }
    mouse.ApplyMove();
    if (StopSignals::Requested()) return false;
    if (m.needPresent && m.haveFrame) m.Present();
    return keepRunning;
}

void RenderSystem::WaitForEvent(int timeoutMs) {
    if (!impl->videoInit) return;
    SDL_WaitEventTimeout(nullptr, std::max(0, timeoutMs));
}
