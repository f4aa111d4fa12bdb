#pragma once
// Owns the single-instance controllers: the composition root lists them in one
// order (app/Controllers.cpp); while a scene is built, after its objects exist and
// before any creation work runs, the owner takes each in that order (the scene's
// own, or a new one where the scene places none and the owner is told to make the
// missing ones); at exit it destroys them in the reverse order, before the rest of
// the scene. A controller sharing its object with a later one goes with it.
#include "core/Singleton.h"
#include "platform/Engine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ControllerOwner {
  public:
    // Hooks into the engine's shutdown (an owner gone before it leaves nothing behind).
    explicit ControllerOwner(Engine& engine);
    ~ControllerOwner();
    ControllerOwner(const ControllerOwner&) = delete;
    ControllerOwner& operator=(const ControllerOwner&) = delete;

    template <class T> void Add() {
        T::OwnerExpects();
        entries.push_back({T::ClassName(), [](bool create) -> Behaviour* { return T::OwnerMakes(create); },
                           [] { T::OwnerReleased(); }, [] { T::Unowned(); }});
    }

    // Builds the scene with its controllers made in the stated order. With
    // `createMissing`, a controller the scene does not place is made on its own
    // object (the game); without, it stays absent and asking for it is a fault (a
    // test's small scene).
    bool Load(const Template& sceneFile, bool createMissing);
    // Destroys the controllers in the reverse order (the engine's shutdown calls it).
    void Release();

    // The class names in the stated order.
    std::vector<std::string> Order() const;

  private:
    struct Entry {
        const char* name;
        Behaviour* (*make)(bool create);
        void (*released)();
        void (*unowned)();
        Ref<Behaviour> made{};
    };
    Engine& engine;
    std::shared_ptr<ControllerOwner*> self; // the engine's hook holds it weakly
    std::vector<Entry> entries;
    bool released = false;
};
