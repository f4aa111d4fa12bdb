// When a frame is drawn: only when what it shows changed (or asked for), and in a
// window no sooner than the screen shows it.
#include "platform/sdl/SdlRenderImpl.h"

using namespace SdlFrame;

void RenderSystem::Render() {
    auto& m = *impl;
    m.drewLast = false;
    if (!m.renderer && !m.frameDue) return;
    if (m.Composing() && m.opt.drawOnDemand) return; // composed when captured
    if (!m.EnsureFrame()) return;
    uint64_t sig = m.BuildList();
    if (m.surface) {
        m.Prepare();
        bool drew = m.Compose(!m.haveFrame);
        m.PrewarmScene(); // after the frame: what it shows has its rasters, made in it
        if (!drew) {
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
    m.PrewarmScene();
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
