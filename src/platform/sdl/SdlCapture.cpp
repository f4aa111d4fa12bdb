// Capture: the frame read back as RGB, or held as its draw list and developed later.
#include "platform/sdl/SdlRenderImpl.h"
#include "platform/Log.h"

using namespace SdlFrame;

// Reads the drawn frame back as tightly packed RGB, or keeps a frame as a self-contained draw list
// and draws it later. Capture and Develop both end in ReadFrame, which takes its pixels from the
// software surface if there is one and from the render target otherwise. Hold copies texts and
// line vertices out of the live objects, so the frame no longer depends on them. Develop puts that
// list into the state shared through impl, composes it whole and reads it back. A picture with
// empty rgb means failure.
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
    // Nothing of a failed read is kept: the empty rgb is what Hold tests to return null.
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
    // Capture stores this signature because it goes on to draw; nothing is drawn here, so
    // lastSignature stays as it was.
    m.BuildList();
    held->view = m.view;
    held->globalKey = m.globalKey;
    std::vector<Vec2> tris;
    // Each item is copied so that its pointer to a live object can give way to an index: the
    // second text gets held = 1 and a null text.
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
    // Copied rather than moved, so the same held frame can be developed again.
    m.items = held.items;
    m.view = held.view;
    m.globalKey = held.globalKey;
    // Set before Prepare, since the items now carry indices into this Held instead of pointers. It
    // borrows the caller's object and so is cleared before returning.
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
