/*
 * Runs script methods by name: at once, after a delay, repeatedly, or as routines that continue
 * over several frames. Delayed calls and routines are entries in the scene's Timers, added and
 * removed by Behaviour and worked through by RunDueCalls and ResumeRoutines. Both of these call
 * back into scripts, which may change the lists meanwhile, so they collect ids first and look each
 * entry up again before using it. Arguments travel as one Arg value, which the ArgAs functions
 * convert.
 */
#include "platform/Behaviour.h"

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Timers.h"

#include <algorithm>
#include <charconv>

// A behaviour that does not override this has no methods to call by name.
const MethodTable& Behaviour::Methods() const {
    static const MethodTable empty;
    return empty;
}

std::vector<std::string> MethodTable::Names() const {
    std::vector<std::string> out;
    for (auto& [name, e] : methods)
        out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

// The result tells whether the name exists, not what the method did. A name that belongs to a
// routine starts it.
bool Behaviour::Call(std::string_view method, const Arg& arg) {
    const MethodTable::Entry* e = Methods().Find(method);
    if (!e) return false;
    if (e->call)
        e->call(*this, arg);
    else if (e->routine)
        StartRoutine(method, e->routine(*this, arg));
    return true;
}

// The period of -1 marks a single call. The name is only looked up when the call is due, so a
// wrong one is logged then.
void Behaviour::Invoke(std::string_view method, float delay) {
    auto& t = gameObject->GetScene().GetTimers();
    t.calls.push_back(
        {t.nextId++, this, ObjectRef(gameObject), std::string(method), Time::Now() + delay, -1.0});
}

// The first call comes after delay, the next ones a period apart. A negative period is raised to
// 0, because below zero it would mean a single call.
void Behaviour::InvokeRepeating(std::string_view method, float delay, float period) {
    auto& t = gameObject->GetScene().GetTimers();
    // A period of zero would run every frame forever; the engine treats it as one frame.
    t.calls.push_back({t.nextId++, this, ObjectRef(gameObject), std::string(method), Time::Now() + delay,
                       std::max(0.0f, period)});
}

void Behaviour::CancelInvoke(std::string_view method) {
    auto& calls = gameObject->GetScene().GetTimers().calls;
    std::erase_if(calls, [&](const auto& c) { return c.behaviour == this && c.method == method; });
}

void Behaviour::CancelInvoke() {
    auto& calls = gameObject->GetScene().GetTimers().calls;
    std::erase_if(calls, [&](const auto& c) { return c.behaviour == this; });
}

bool Behaviour::IsInvoking(std::string_view method) const {
    for (auto& c : gameObject->GetScene().GetTimers().calls)
        if (c.behaviour == this && c.method == method) return true;
    return false;
}

void Behaviour::StartRoutine(std::string_view name, Routine routine) {
    if (routine.Done()) return; // ran to its end inside the call
    auto& t = gameObject->GetScene().GetTimers();
    t.routines.push_back({t.nextId++, this, ObjectRef(gameObject), std::string(name), std::move(routine)});
}

// Unlike Call, this refuses a plain method and logs an error. True also covers a routine that
// finished at once.
bool Behaviour::StartRoutine(std::string_view method, const Arg& arg) {
    const MethodTable::Entry* e = Methods().Find(method);
    if (!e || !e->routine) {
        Log::Error("StartRoutine: " + Name() + " has no routine named " + std::string(method));
        return false;
    }
    StartRoutine(method, e->routine(*this, arg));
    return true;
}

void Behaviour::StopRoutine(std::string_view name) {
    auto& t = gameObject->GetScene().GetTimers();
    for (auto& r : t.routines)
        if (r.behaviour == this && r.name == name) r.stopped = true;
    // The routine being resumed right now may be stopping itself. Its entry stays, flagged, and
    // ResumeRoutines removes it when the routine returns.
    std::erase_if(t.routines, [&](auto& r) { return r.stopped && r.id != t.runningNow; });
}

void Behaviour::StopAllRoutines() { gameObject->GetScene().GetTimers().StopRoutinesOf(this); }

bool Behaviour::IsRoutineRunning(std::string_view name) const {
    for (auto& r : gameObject->GetScene().GetTimers().routines)
        if (r.behaviour == this && r.name == name && !r.stopped) return true;
    return false;
}

// ---------------------------------------------------------------- timers

void Scene::Timers::RunDueCalls(double now) {
    // Tolerance for rounding in the summed times: a call due at 1.0000005 already runs at 1.0.
    constexpr double EPS = 1e-6;
    std::vector<std::pair<double, uint64_t>> due;
    for (auto& c : calls)
        if (c.due <= now + EPS) due.emplace_back(c.due, c.id);
    // Earliest first; calls due at the same time run in the order they were made, as ids count up.
    std::sort(due.begin(), due.end());
    for (auto& [when, id] : due) {
        // An earlier call may have cancelled this one.
        auto it = std::find_if(calls.begin(), calls.end(), [id = id](auto& c) { return c.id == id; });
        if (it == calls.end()) continue;
        // Copied out because the entry may be erased below, or moved when the called method adds
        // calls.
        Behaviour* b = it->behaviour;
        std::string method = it->method;
        if (!it->owner.Get()) {
            calls.erase(it);
            continue;
        }
        // The entry is rescheduled or removed before the method runs, so the method can cancel or
        // invoke itself again. Counting from the due time avoids drift: due at 1.0 with a period
        // of 0.5 and run at 1.1, it is next due at 1.5. If that has passed too, as at 3.0, missed
        // calls are skipped and the next is due at 3.5.
        if (it->period >= 0) {
            it->due += it->period > 0 ? it->period : 1e-9;
            if (it->due <= now + EPS) it->due = now + std::max(it->period, 1e-9);
        } else {
            calls.erase(it);
        }
        if (!b->Call(method)) Log::Error("Invoke: " + b->Name() + " has no method named " + method);
    }
}

void Scene::Timers::ResumeRoutines(double now, uint64_t frame, bool endOfFrame) {
    // Routines started during this pass are not among these ids and wait for the next one.
    std::vector<uint64_t> ids;
    for (auto& r : routines)
        ids.push_back(r.id);
    for (uint64_t id : ids) {
        auto it = std::find_if(routines.begin(), routines.end(), [id](auto& r) { return r.id == id; });
        if (it == routines.end() || it->stopped || !it->owner.Get()) continue;
        runningNow = id;
        // The routine may start others (reallocating the list): resume through a moved-out copy.
        Routine r = std::move(it->routine);
        bool ran = r.ResumeIfDue(now, frame, endOfFrame);
        runningNow = 0;
        // The old iterator may be stale after the routine has run, so the entry is found again by
        // id. It may be gone, and then the routine is dropped with r.
        it = std::find_if(routines.begin(), routines.end(), [id](auto& x) { return x.id == id; });
        if (it == routines.end()) continue;
        if (it->stopped || r.Done()) {
            routines.erase(it);
        } else {
            it->routine = std::move(r);
        }
        (void)ran;
    }
    std::erase_if(routines, [](auto& r) { return r.stopped || (!r.routine.Valid()); });
}

// Removes the behaviour's pending calls and its routines, so that neither list still points to it.
void Scene::Timers::Forget(Behaviour* b) {
    std::erase_if(calls, [b](auto& c) { return c.behaviour == b; });
    StopRoutinesOf(b);
}

void Scene::Timers::StopRoutinesOf(Behaviour* b) {
    for (auto& r : routines)
        if (r.behaviour == b) r.stopped = true;
    std::erase_if(routines, [this](auto& r) { return r.stopped && r.id != runningNow; });
}

// ---------------------------------------------------------------- arguments

template <> bool ArgAs<bool>(const Arg& a) {
    if (auto* v = std::get_if<bool>(&a)) return *v;
    if (auto* v = std::get_if<int>(&a)) return *v != 0;
    if (auto* v = std::get_if<float>(&a)) return *v != 0;
    if (auto* v = std::get_if<std::string>(&a)) return *v == "true" || *v == "1";
    return false;
}
// A float loses its fraction, 2.9 becoming 2 and -2.9 becoming -2. Text is read up to the first
// character that does not fit: "12abc" gives 12, and "abc" or a number too large for an int gives
// 0.
template <> int ArgAs<int>(const Arg& a) {
    if (auto* v = std::get_if<int>(&a)) return *v;
    if (auto* v = std::get_if<bool>(&a)) return *v ? 1 : 0;
    if (auto* v = std::get_if<float>(&a)) return int(*v);
    if (auto* v = std::get_if<std::string>(&a)) {
        int out = 0;
        std::from_chars(v->data(), v->data() + v->size(), out);
        return out;
    }
    return 0;
}
template <> float ArgAs<float>(const Arg& a) {
    if (auto* v = std::get_if<float>(&a)) return *v;
    if (auto* v = std::get_if<int>(&a)) return float(*v);
    if (auto* v = std::get_if<bool>(&a)) return *v ? 1.0f : 0.0f;
    if (auto* v = std::get_if<std::string>(&a)) {
        char* end = nullptr;
        // end stays at the start when no number could be read, which gives 0; "1.5x" gives 1.5.
        float f = std::strtof(v->c_str(), &end);
        return end == v->c_str() ? 0.0f : f;
    }
    return 0;
}
template <> std::string ArgAs<std::string>(const Arg& a) { return ArgToString(a); }
template <> GameObject* ArgAs<GameObject*>(const Arg& a) {
    if (auto* v = std::get_if<GameObject*>(&a)) return *v;
    return nullptr;
}

std::string ArgToString(const Arg& a) {
    if (auto* v = std::get_if<std::string>(&a)) return *v;
    if (auto* v = std::get_if<bool>(&a)) return *v ? "true" : "false";
    if (auto* v = std::get_if<int>(&a)) return std::to_string(*v);
    if (auto* v = std::get_if<float>(&a)) {
        char buf[32];
        // Six significant digits without trailing zeros: 0.5 becomes "0.5", and 1234567 becomes
        // "1.23457e+06".
        std::snprintf(buf, sizeof buf, "%g", *v);
        return buf;
    }
    if (auto* v = std::get_if<GameObject*>(&a)) return *v ? (*v)->Name() : "";
    return "";
}
