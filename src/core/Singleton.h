#pragma once
// The single-instance controller: one live instance per class, reached through
// Instance(). A duplicate destroys its own object at the end of the frame; the rest
// of its creation work still runs.
//
// Owned (the game, its tools and tests): a ControllerOwner (core/ControllerOwner.h)
// makes the controller while the scene is built, before any creation work, and
// destroys it at exit; Instance() then only returns what the owner made and stops
// the program with a clear message when asked before that or after it is gone, so
// nothing is created by accident mid-frame. Without an owner (a bare scene), the
// accessor finds the controller in the scene or creates an object named after the
// class, as a controller placed by nobody always was.
#include "platform/Behaviour.h"

// Stops the program: a controller asked for outside its owner's lifetime.
[[noreturn]] void SingletonMisused(const char* className, const char* what);

template <class T> class Singleton : public Behaviour {
  public:
    static T* Instance() {
        if (T* live = instance.Get()) return live;
        switch (owned) {
        case Owned::Expected:
            SingletonMisused(T::ClassName(), "was asked for before its owner made it");
        case Owned::Absent:
            SingletonMisused(T::ClassName(), "is not in this scene, and its owner makes none");
        case Owned::Gone:
            SingletonMisused(T::ClassName(), "was asked for after its owner destroyed it");
        case Owned::Made:
        case Owned::No:
            break;
        }
        instance = Scene::Current().FindObjectOfType<T>();
        if (instance.Get()) return instance.Get();
        if (owned == Owned::Made)
            SingletonMisused(T::ClassName(), "was destroyed while its owner holds it");
        CreateInstance();
        return instance.Get();
    }

    // Without creating one: the live instance or nothing (no scan when none exists).
    static T* Existing() {
        if (T* live = instance.Get()) return live;
        if (owned != Owned::Made && owned != Owned::No) return nullptr;
        if (liveCount == 0 || !Scene::HasCurrent()) return nullptr;
        return Scene::Current().FindObjectOfType<T>();
    }

    static T* CreateInstance() {
        GameObject* obj = Scene::Current().CreateObject(T::ClassName());
        T* created = obj->AddComponent<T>();
        instance = created;
        return created;
    }

    void SingleModeWhenAwake() {
        if (Instance() != static_cast<T*>(this)) {
            Scene::Current().Destroy(gameObject);
        } else {
            gameObject->dontDestroyOnLoad = true;
        }
    }

    const char* TypeName() const override { return T::ClassName(); }

    // The owner's steps (ControllerOwner): expected, then made (the scene's own or a
    // new one), then gone at exit; Unowned when the owner itself ends.
    static void OwnerExpects() { owned = Owned::Expected, instance = nullptr; }
    static T* OwnerMakes(bool createMissing) {
        owned = Owned::No; // the accessor's own search and creation, once
        T* made = Scene::Current().FindObjectOfType<T>();
        if (!made && createMissing) made = CreateInstance();
        instance = made;
        owned = made ? Owned::Made : Owned::Absent;
        return made;
    }
    static void OwnerReleased() { owned = Owned::Gone, instance = nullptr; }
    static void Unowned() { owned = Owned::No, instance = nullptr; }

  protected:
    Singleton() { ++liveCount; }
    ~Singleton() override { --liveCount; }

  private:
    enum class Owned { No, Expected, Absent, Made, Gone };
    static inline Ref<T> instance;
    static inline int liveCount = 0; // objects of T in existence, found or not
    static inline Owned owned = Owned::No;
};

// Each controller names itself once: TWINKISS_SINGLETON_NAME(AudioCtrl)
#define TWINKISS_SINGLETON_NAME(Type)                                                                        \
    static const char* ClassName() { return #Type; }
