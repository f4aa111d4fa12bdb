/*
 * Fills a slot for each listed controller while the scene loads and empties the slots backwards at
 * shutdown, working through the function pointers that Add stored for each class. The released
 * flag makes a second Release do nothing, whether the engine's hook or a direct call came first.
 */
#include "core/ControllerOwner.h"

#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>

void SingletonMisused(const char* className, const char* what) {
    std::string line = std::string(className) + " " + what;
    Log::Error(line);
    std::fprintf(stderr, "twinkiss: %s\n", line.c_str());
    std::abort();
}

ControllerOwner::ControllerOwner(Engine& e) : engine(e), self(std::make_shared<ControllerOwner*>(this)) {
    engine.beforeShutdown = [weak = std::weak_ptr<ControllerOwner*>(self)] {
        if (auto owner = weak.lock()) (*owner)->Release();
    };
}

ControllerOwner::~ControllerOwner() {
    for (auto& e : entries)
        e.unowned();
}

bool ControllerOwner::Load(const Template& sceneFile, bool createMissing) {
    return engine.GetScene().Load(sceneFile, [&] {
        for (auto& e : entries)
            e.made = e.make(createMissing);
    });
}

void ControllerOwner::Release() {
    if (released) return;
    released = true;
    engine.beforeShutdown = nullptr;
    Scene& scene = engine.GetScene();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        // The reference is empty for a controller that was absent or went with a shared object;
        // its class is still told of the release.
        if (Behaviour* b = it->made.Get()) {
            scene.Destroy(b->gameObject);
            scene.FlushDestroyed();
        }
        it->released();
    }
}

std::vector<std::string> ControllerOwner::Order() const {
    std::vector<std::string> names;
    for (auto& e : entries)
        names.push_back(e.name);
    return names;
}
