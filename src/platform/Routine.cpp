/*
 * Decides when a suspended coroutine continues: the awaiters record a kind of wait and its start
 * in the promise, and ResumeIfDue tests them against the caller's clock, frame and phase.
 */
#include "platform/Routine.h"

#include "platform/Time.h"

bool Routine::ResumeIfDue(double now, uint64_t frame, bool endOfFrame) {
    if (Done()) return false;
    auto& p = handle.promise();
    bool due = false;
    switch (p.wait) {
    case RoutineWait::None:
        due = !endOfFrame;
        break;
    case RoutineWait::Frame:
        due = !endOfFrame && frame > p.frame;
        break;
    case RoutineWait::Seconds:
        // The frame test makes even a zero wait last into a later frame; 1e-6 absorbs rounding, so
        // until = 2.0 is due at 1.9999995.
        due = !endOfFrame && frame > p.frame && now + 1e-6 >= p.until;
        break;
    case RoutineWait::EndOfFrame:
        due = endOfFrame;
        break;
    }
    if (!due) return false;
    // Cleared before resuming, because the body may reach another co_await that writes its own
    // wait here.
    p.wait = RoutineWait::None;
    handle.resume();
    return true;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = RoutineWait::Frame;
    h.promise().frame = Time::FrameCount();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = RoutineWait::Seconds;
    h.promise().frame = Time::FrameCount();
    h.promise().until = Time::Now() + seconds;
}

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = RoutineWait::EndOfFrame;
    h.promise().frame = Time::FrameCount();
}
