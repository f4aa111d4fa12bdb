#pragma once
// The frame loop. One frame, in this order:
//   0. between frames: platform services tick, then their queued notices run
//   1. input: this frame's touches; systems' BeginFrame (interface routing)
//   2. fixed steps while time is owed: FixedUpdate callbacks, then each system's
//      physics step (constant forces, world step, transform sync, then
//      contact-begin, trigger-enter and trigger-stay reports)
//   3. Start for behaviours that have not had it
//   4. Update callbacks, then systems' Update (animators, effects)
//   5. due named calls in due-time order; then frame routines that are due
//   6. visibility: became-invisible reports
//   7. render; then end-of-frame routines (screen capture)
//   8. flush destroyed objects; end-of-frame work of systems (the store flush)
#include "platform/Scene.h"

#include <functional>
#include <memory>

// A facility that plugs into the frame loop (physics, renderer, audio, store).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {} // after input (interface touch routing)
    virtual void FixedStep(float dt) {}
    virtual void Update(float dt) {} // after behaviours' Update (animators, effects)
    virtual void Visibility() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    // The app goes to the background (false) or comes back (true), or quits.
    virtual void Focus(bool focused) {}
    virtual void Quit() {}
    // Something is in motion and wants the next frame drawn soon.
    virtual bool Busy() const { return false; }
};

class Engine {
  public:
    Engine();
    ~Engine();
    static Engine& Current();
    static bool HasCurrent();

    Scene& GetScene() { return *scene; }
    void AddSystem(EngineSystem* system); // not owned
    void RemoveSystem(EngineSystem* system);

    // Runs one frame of dt seconds of game time.
    void Frame(double dt);
    // Headless: frames of a fixed length, as fast as the machine allows.
    void RunFrames(int count, double dt);
    void RunSeconds(double seconds, double dt);

    void SetFocus(bool focused); // forwards to behaviours' OnApplicationFocus and systems
    // Destroys every object (their OnDestroy runs) and tells systems to finish.
    void Shutdown();

    // True while something needs frames soon (motion, touches, routines, timers due shortly).
    bool Busy() const;
    // Game seconds until the next named call or timed routine is due (large when none).
    double NextWakeIn() const;
    bool quitRequested = false;

    // The first step of Shutdown, before any object is destroyed (the controllers'
    // owner destroys them there, in its order).
    std::function<void()> beforeShutdown;
    // Step 7 hook for the automation driver and tests, after drawing.
    std::function<void()> afterRender;
    // After each whole frame, with the wall-clock seconds its work took (--frame-stats).
    std::function<void(double seconds)> afterFrame;

    int maxFixedStepsPerFrame = 8;

  private:
    // Frame's steps 2 to 4.
    void FixedSteps(double dt);
    void StartNewBehaviours();
    void UpdateBehaviours(double dt);
    void RunTimers();
    void RunRoutines(bool endOfFrame);

    std::unique_ptr<Scene> scene;
    std::vector<EngineSystem*> systems;
    double fixedAccumulator = 0;
    bool shutDown = false;
};
