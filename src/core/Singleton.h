#pragma once
// The single-instance controller: one live instance per class, reached through
// Instance(), which finds it in the scene or creates an object named after the
// class. A duplicate destroys its own object at the end of the frame; the rest
// of its creation work still runs.
#include "platform/Behaviour.h"

template <class T> class Singleton : public Behaviour {
  public:
    static T* Instance() {
        if (T* live = instance.Get()) return live;
        instance = Scene::Current().FindObjectOfType<T>();
        if (!instance.Get()) CreateInstance();
        return instance.Get();
    }

    // Without creating one: the live instance or nothing (no scan when none exists).
    static T* Existing() {
        if (T* live = instance.Get()) return live;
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

  protected:
    Singleton() { ++liveCount; }
    ~Singleton() override { --liveCount; }

  private:
    static inline Ref<T> instance;
    static inline int liveCount = 0; // objects of T in existence, found or not
};

// Each controller names itself once: TWINKISS_SINGLETON_NAME(AudioCtrl)
#define TWINKISS_SINGLETON_NAME(Type)                                                                        \
    static const char* ClassName() { return #Type; }
