// A window under a flood of input: whatever waits is taken in one frame, the moves
// and resizes in it count once, and a stop signal ends the game however full the
// queue is.
#include "RenderFixture.h"

#include "platform/Input.h"
#include "platform/StopSignals.h"

#include <SDL.h>

#include <csignal>
#include <cstdlib>

namespace {
// Presses, drags and resizes, as a hand and a window manager gone wild would send them.
int QueueFlood(int events) {
    int queued = 0;
    for (int i = 0; i < events; ++i) {
        SDL_Event e{};
        const int phase = i % 50;
        if (phase == 0 || phase == 40) {
            e.type = phase == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 100 + i % 700;
            e.button.y = 100;
        } else if (phase % 10 == 5) {
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
            e.window.data1 = 400 + i % 1500;
            e.window.data2 = 300 + i % 700;
        } else {
            e.type = SDL_MOUSEMOTION;
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = 100 + i % 900;
            e.motion.y = 200 + i % 300;
        }
        queued += SDL_PushEvent(&e) == 1;
    }
    return queued;
}

int Waiting() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT); }
} // namespace

TEST_F(RenderFixture, AWindowTakesAFloodAtOnceAndStopsOnASignal) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    StopSignals::Install();
    RenderSystem::Options opt{1280, 720, false};
    opt.vsync = false;
    render = std::make_unique<RenderSystem>(opt);
    ASSERT_TRUE(render->Ok());
    Input::Reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // A hundred thousand events; SDL's queue holds what it can (it refuses the rest itself).
    ASSERT_GT(QueueFlood(100000), 30000);
    EXPECT_TRUE(render->PumpEvents());
    EXPECT_EQ(Waiting(), 0) << "a backlog is left for the next frames";
    Input::BeginFrame();
    // The taps no frame saw are stale behind the last press: one contact, not thousands.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    // Full again, and a stop signal: the next pump ends the game.
    QueueFlood(100000);
    std::raise(SIGTERM);
    EXPECT_FALSE(render->PumpEvents());
    StopSignals::Clear();
    StopSignals::Install();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Input::Reset();
}
