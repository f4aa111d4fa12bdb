/*
 * Keeps the list of registered services, builds one set of them for a mode, and carries their
 * notices to the main thread. Entries add themselves while static objects are constructed; Install
 * then fills every entry's instance, and Get falls back to the scripted set if that has not
 * happened. Post appends to a queue under a mutex, and BetweenFrames ticks the services and drains
 * it. A generation number ties queued notices to the set that was installed when they were taken.
 */
#include "platform/Services.h"

#include "platform/Log.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace {
std::vector<Services::Entry*>& Entries() {
    // A function-local static is built on first use, so entries constructed in other source files
    // can register whatever the order of static initialisation.
    static std::vector<Services::Entry*> entries;
    return entries;
}

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> notices;
    // Bumped by Install so a notice of a dropped set never runs.
    unsigned generation = 0;
};
Queue& Notices() {
    static Queue q;
    return q;
}

bool installed = false;
Services::Mode installedMode = Services::Mode::Scripted;
std::map<std::string, std::string>& Settings() {
    static std::map<std::string, std::string> s;
    return s;
}
} // namespace

namespace Services {
Entry::Entry(const char* name) : name(name) { Entries().push_back(this); }

ServiceBase& Entry::Get() {
    if (!installed) Install(Mode::Scripted);
    return *instance;
}

void Install(Mode mode, std::map<std::string, std::string> settings) {
    {
        std::lock_guard lock(Notices().mutex);
        Notices().notices.clear();
        ++Notices().generation;
    }
    // Settings are replaced before Make runs, so a service's constructor can already read them.
    Settings() = std::move(settings);
    installed = true;
    installedMode = mode;
    // The whole old set is destroyed before the first new service is built; the two never coexist.
    for (Entry* e : Entries())
        e->instance.reset();
    for (Entry* e : Entries())
        e->instance = e->Make(mode);
}

bool Installed() { return installed; }
Mode InstalledMode() { return installedMode; }

std::string Setting(const std::string& key, const std::string& fallback) {
    auto it = Settings().find(key);
    return it == Settings().end() ? fallback : it->second;
}

double SettingNumber(const std::string& key, double fallback) {
    std::string text = Setting(key, "");
    if (text.empty()) return fallback;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The text must be a number to its last character: "12s" stops at the s and yields the
    // fallback. The negated test also rejects NaN, and the upper limit rejects infinity.
    if (!end || *end != '\0' || !(v >= 0) || v > 1e6) {
        Log::Warning("service setting " + key + "=\"" + text + "\" is not a number of 0 or more; using " +
                     std::to_string(fallback));
        return fallback;
    }
    return v;
}

void Post(std::function<void()> notice) {
    std::lock_guard lock(Notices().mutex);
    Notices().notices.push_back(std::move(notice));
}

void BetweenFrames(double dt) {
    if (!installed) return;
    // Ticking comes first, so a notice posted from a Tick goes out in this same call.
    for (Entry* e : Entries())
        if (e->instance) e->instance->Tick(dt);
    Queue& q = Notices();
    std::unique_lock lock(q.mutex);
    if (q.notices.empty()) return; // most frames: nothing to deliver (an empty queue still allocates)
    std::deque<std::function<void()>> due;
    due.swap(q.notices);
    const unsigned generation = q.generation;
    // Handlers run without the lock, because one that calls Post would otherwise block on the
    // mutex its own thread holds.
    lock.unlock();
    for (auto& notice : due) {
        {
            std::lock_guard again(q.mutex);
            if (q.generation != generation) return; // a handler re-installed the services
        }
        notice();
    }
}

double NextTickIn() {
    if (!installed) return 1e9;
    double soonest = 1e9;
    for (Entry* e : Entries())
        if (e->instance) soonest = std::min(soonest, e->instance->NextTickIn());
    std::lock_guard lock(Notices().mutex);
    return Notices().notices.empty() ? soonest : 0.0;
}

ScriptedService* FindScripted(const std::string& name) {
    if (!installed) return nullptr;
    // The cast goes sideways from ServiceBase to ScriptedService, so it gives null for a service
    // that does not also derive from the latter.
    for (Entry* e : Entries())
        if (auto* s = dynamic_cast<ScriptedService*>(e->instance.get()); s && s->Name() == name) return s;
    return nullptr;
}

std::vector<std::string> ScriptedNames() {
    std::vector<std::string> names;
    if (!installed) return names;
    for (Entry* e : Entries())
        if (auto* s = dynamic_cast<ScriptedService*>(e->instance.get())) names.push_back(s->Name());
    return names;
}
} // namespace Services

int ScriptedService::Calls(const std::string& operation) const {
    auto it = counts.find(operation);
    return it == counts.end() ? 0 : it->second.calls;
}

std::string ScriptedService::LastArgument(const std::string& operation) const {
    auto it = counts.find(operation);
    return it == counts.end() ? std::string() : it->second.last;
}

void ScriptedService::Record(const std::string& operation, std::string argument) {
    Count& c = counts[operation];
    ++c.calls;
    c.last = std::move(argument);
}
