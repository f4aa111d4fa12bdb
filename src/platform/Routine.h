/*
 * Ties a coroutine to a move-only owner and keeps its current wait in the promise, where a
 * scheduler can read it. Each awaiter stores what it waits for and suspends; the holder of the
 * Routine then calls ResumeIfDue until Done. Resetting, overwriting or destroying the Routine
 * destroys the coroutine's frame and the locals in it.
 */
#pragma once
// Frame routines as C++20 coroutines on game time:
//   co_await NextFrame();  co_await WaitSeconds(0.5f);  co_await EndOfFrame();
#include "platform/Compat.h"

#include <cstdint>
#include <exception>
#include <utility>

enum class RoutineWait { None, Frame, Seconds, EndOfFrame };

class Routine {
  public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double until = 0;   // game time for Seconds
        uint64_t frame = 0; // frame in which the wait began
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        // The body runs inside the creating call up to its first co_await, before the caller has
        // the Routine.
        coro::suspend_never initial_suspend() noexcept { return {}; }
        // Stays suspended at the end so that done() can still be asked and Reset has a frame to
        // destroy.
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // An exception that leaves the body ends the program.
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return bool(handle); }
    bool Done() const { return !handle || handle.done(); }
    RoutineWait Waiting() const { return handle ? handle.promise().wait : RoutineWait::None; }
    double WakeTime() const { return handle ? handle.promise().until : 0; } // for Seconds waits
    // Resumes when its wait is over at this point of the frame; true if it ran.
    bool ResumeIfDue(double now, uint64_t frame, bool endOfFrame);
    // A coroutine may be destroyed only while suspended, so a body must not reset its own Routine
    // while running.
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }

  private:
    Handle handle;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
