// The skeleton of a render backend: copy this file into a folder of its own under
// src/platform/ (as sdl/ is), fill in each function, and build that folder instead
// of sdl/ (src/CMakeLists.txt picks the backend). It compiles as it is, so it stays
// in step with platform/Render.h, but it is never linked into the game.
//
// What a backend owns, and what it does not:
//   - It draws; it decides nothing about the game. The scene, the camera, the
//     renderers (SpriteRenderer, LineRenderer, ParticleSystem) and the interface
//     elements (UI::CollectElements) are read each frame, never changed.
//   - Visibility() is shared (platform/Render.cpp): a backend does not define it.
//   - Frames drawn only when something changed are the backend's choice; the
//     tests only ask that Capture() shows what the scene shows now.
//   - Pictures are its own: Sprite::Data holds whatever the backend makes of a
//     picture file (a texture, pixels); LoadSprite fills it.
// The SDL backend (sdl/SdlRenderImpl.h and the files it names) is the full example.
#include "platform/Render.h"

// ---- Pictures ----

struct Sprite::Data {
    // The backend's picture: the file's bytes, a texture per size, ...
};

SpriteRef MissingSprite(const std::string& path) {
    auto s = std::make_shared<Sprite>();
    s->path = path;
    s->missing = true;
    return s;
}
// Read the file (".svg" or ".png" under the assets roots: platform/Resources.h),
// fill in the natural size, cache by path; a file that cannot be read is an error
// line and null.
SpriteRef LoadSprite(const std::string& path) { return nullptr; }
SpriteRef LoadSpriteOrPlaceholder(const std::string& path) {
    SpriteRef s = LoadSprite(path);
    return s ? s : MissingSprite(path);
}
void ClearSpriteCache() {}
int RenderSystem::PicturesRasterized() { return 0; }

// ---- The renderer system ----

struct RenderSystem::Impl {
    Options opt;
    int framesDrawn = 0;
    bool drewLast = false;
};
struct RenderSystem::Held {
    Picture picture; // simplest: a held frame is the frame captured at once
};

namespace {
RenderSystem* g_current = nullptr;
}

// Open the window (or, headless, a frame in memory), tell Input the screen's size
// (Input::SetScreenSize) and become Current().
RenderSystem::RenderSystem(const Options& options) : impl(std::make_unique<Impl>()) {
    impl->opt = options;
    g_current = this;
}
RenderSystem::~RenderSystem() {
    if (g_current == this) g_current = nullptr;
}
RenderSystem* RenderSystem::Current() { return g_current; }
// False when there is nothing to draw with: the game runs on, drawing nothing.
bool RenderSystem::Ok() const { return false; }

// Route the interface's touches first (UI::RouteTouches), then the frame's world.
void RenderSystem::BeginFrame() {}
// Build the frame's draw list (world renderers back to front by sorting layer,
// order, z and creation order; then the interface in hierarchy order) and draw it.
void RenderSystem::Render() { impl->drewLast = false; }
void RenderSystem::ForceRedraw() {}
bool RenderSystem::DrewLastFrame() const { return impl->drewLast; }
int RenderSystem::FramesDrawn() const { return impl->framesDrawn; }
double RenderSystem::LastRedrawShare() const { return impl->framesDrawn ? 1 : 0; }

// ---- Capture ----

// The frame as drawn, RGB rows top to bottom; an empty picture and an error line
// when there is no frame.
RenderSystem::Picture RenderSystem::Capture() { return {}; }
std::shared_ptr<const RenderSystem::Held> RenderSystem::Hold() {
    auto held = std::make_shared<Held>();
    held->picture = Capture();
    return held->picture.rgb.empty() ? nullptr : held;
}
RenderSystem::Picture RenderSystem::Develop(const Held& held) { return held.picture; }
// A PNG of the picture in memory (empty, with an error line, when it cannot be made).
std::vector<uint8_t> EncodePng(const RenderSystem::Picture& picture) { return {}; }

// ---- Window and events ----

// Turn the platform's events into Input::FingerDown/Move/Up (the mouse is finger 0),
// Input::PressBack and Engine::SetFocus; false when the player closed the window.
bool RenderSystem::PumpEvents() { return true; }
void RenderSystem::WaitForEvent(int timeoutMs) {}
void RenderSystem::PaceDrawnFrames() {}
void RenderSystem::ToggleFullscreen() {}
