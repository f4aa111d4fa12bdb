#include "platform/Engine.h"

#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StopSignals.h"
#include "platform/Time.h"
#include "platform/Timers.h"

#include <algorithm>
#include <chrono>

namespace {
Engine* currentEngine = nullptr;
}

Engine::Engine() : scene(std::make_unique<Scene>()) {
    currentEngine = this;
    Time::Reset();
    Input::Reset();
}

Engine::~Engine() {
    // Systems may already be gone (declared after the engine): only the objects' own work runs.
    auto list = std::move(systems);
    systems.clear();
    Shutdown();
    scene.reset();
    if (currentEngine == this) currentEngine = nullptr;
}

Engine& Engine::Current() { return *currentEngine; }
bool Engine::HasCurrent() { return currentEngine != nullptr; }

void Engine::AddSystem(EngineSystem* system) {
    if (std::find(systems.begin(), systems.end(), system) == systems.end()) systems.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems, system); }

void Engine::Frame(double dt) {
    if (StopSignals::Requested()) quitRequested = true; // the loops that run frames end at once
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = afterFrame ? Clock::now() : Clock::time_point{};
    Scene& s = *scene;
    Time::BeginFrame(dt);

    // 0. Between frames: platform services tick and deliver their queued notices.
    Services::BetweenFrames(dt);
    Audio::BetweenFrames();

    // 1. Input, then interface routing.
    Input::BeginFrame();
    for (auto* sys : systems)
        sys->BeginFrame();

    // 2. Fixed physics steps while time is owed.
    FixedSteps(dt);
    // 3. First-frame work.
    StartNewBehaviours();
    // 4. Every-frame work, then systems (animators, effects).
    UpdateBehaviours(dt);

    // 5. Due named calls in due-time order, then due frame routines.
    s.GetTimers().RunDueCalls(Time::Now());
    s.GetTimers().ResumeRoutines(Time::Now(), Time::FrameCount(), false);

    // 6. Visibility reports.
    for (auto* sys : systems)
        sys->Visibility();

    // 7. Drawing, then end-of-frame routines (screen capture).
    for (auto* sys : systems)
        sys->Render();
    if (afterRender) afterRender();
    s.GetTimers().ResumeRoutines(Time::Now(), Time::FrameCount(), true);

    // 8. Destroyed objects go; systems finish the frame (the store flush).
    s.FlushDestroyed();
    for (auto* sys : systems)
        sys->EndFrame();
    if (afterFrame) afterFrame(std::chrono::duration<double>(Clock::now() - started).count());
}

void Engine::FixedSteps(double dt) {
    const float step = Time::FixedDeltaTime();
    fixedAccumulator += dt;
    int steps = 0;
    while (fixedAccumulator + 1e-5 >= step && steps < maxFixedStepsPerFrame) {
        auto& list = scene->Behaviours();
        for (size_t i = 0, n = list.size(); i < n && i < list.size(); ++i) {
            Behaviour* b = list[i];
            if (b && b->awakeDone && b->IsActiveAndEnabled()) b->FixedUpdate();
        }
        for (auto* sys : systems)
            sys->FixedStep(step);
        fixedAccumulator -= step;
        ++steps;
    }
    if (steps == maxFixedStepsPerFrame) fixedAccumulator = 0; // a long stall is not caught up
}

void Engine::StartNewBehaviours() {
    auto& list = scene->Behaviours();
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (b && !b->started && b->awakeDone && b->IsActiveAndEnabled()) {
            b->started = true;
            b->Start();
        }
    }
}

void Engine::UpdateBehaviours(double dt) {
    auto& list = scene->Behaviours();
    for (size_t i = 0, n = list.size(); i < n && i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (b && b->started && b->IsActiveAndEnabled()) b->Update();
    }
    for (auto* sys : systems)
        sys->Update(float(dt));
}

void Engine::RunFrames(int count, double dt) {
    for (int i = 0; i < count && !quitRequested; ++i)
        Frame(dt);
}

void Engine::RunSeconds(double seconds, double dt) {
    int frames = int(seconds / dt + 0.5);
    RunFrames(frames, dt);
}

void Engine::SetFocus(bool focused) {
    auto list = scene->Behaviours();
    for (auto* b : list)
        if (b && b->awakeDone) b->OnApplicationFocus(focused);
    for (auto* sys : systems)
        sys->Focus(focused);
}

double Engine::NextWakeIn() const {
    double soonest = 1e9;
    const auto& t = scene->GetTimers();
    for (auto& c : t.calls)
        soonest = std::min(soonest, c.due - Time::Now());
    for (auto& r : t.routines)
        soonest = std::min(
            soonest, r.routine.Waiting() == RoutineWait::Seconds ? r.routine.WakeTime() - Time::Now() : 0.0);
    soonest = std::min(soonest, Services::NextTickIn());
    if (Audio::MusicPending()) soonest = 0; // starts in the frame after its decode ends
    return std::max(0.0, soonest);
}

bool Engine::Busy() const {
    if (Input::TouchCount() > 0) return true;
    if (NextWakeIn() < 0.05) return true;
    for (auto* sys : systems)
        if (sys->Busy()) return true;
    return false;
}

void Engine::Shutdown() {
    if (shutDown || !scene) return;
    shutDown = true;
    if (auto first = std::move(beforeShutdown)) first();
    // The game ends: every object's destruction work runs (the store is saved).
    auto roots = scene->Roots();
    for (auto* r : roots)
        scene->Destroy(r);
    scene->FlushDestroyed();
    auto list = systems;
    for (auto* sys : list)
        sys->Quit();
}
