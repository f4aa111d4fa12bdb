#pragma once
// Delayed and repeating named calls and running frame routines of a scene.
#include "platform/Behaviour.h"

#include <string>
#include <vector>

struct Scene::Timers {
    struct Call {
        uint64_t id;
        Behaviour* behaviour;
        ObjectRef owner;
        std::string method;
        double due;
        double period; // < 0: once
    };
    struct Running {
        uint64_t id;
        Behaviour* behaviour;
        ObjectRef owner;
        std::string name;
        Routine routine;
        bool stopped = false;
    };
    std::vector<Call> calls;
    std::vector<Running> routines;
    uint64_t nextId = 1;
    uint64_t runningNow = 0; // routine being resumed, which must not be destroyed under itself

    void RunDueCalls(double now);
    void ResumeRoutines(double now, uint64_t frame, bool endOfFrame);
    void Forget(Behaviour* b);         // object destroyed
    void StopRoutinesOf(Behaviour* b); // object deactivated
    bool Pending() const { return !calls.empty() || !routines.empty(); }
};
