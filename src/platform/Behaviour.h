#pragma once
// Behaviours: the game's code on scene objects. Callbacks, a method table for
// named messages / delayed calls / UI bindings, and timed work on game time.
#include "platform/Routine.h"
#include "platform/Scene.h"

#include <optional>

class Collider2D;

struct Collision2D {
    GameObject* other = nullptr;         // the object that was hit
    Collider2D* collider = nullptr;      // the other object's collider
    Collider2D* otherCollider = nullptr; // our own collider
    Vec2 relativeVelocity{};
    Vec2 point{};
    float impulse = 0; // how hard the hit was: closing speed along the normal times the reduced mass
};

// Converts a message argument to a method's parameter type.
template <class P> P ArgAs(const Arg& a);

class MethodTable {
  public:
    struct Entry {
        std::function<void(Behaviour&, const Arg&)> call;       // plain method
        std::function<Routine(Behaviour&, const Arg&)> routine; // frame routine
        bool takesArg = false;
    };
    const Entry* Find(std::string_view name) const {
        auto it = methods.find(std::string(name));
        return it == methods.end() ? nullptr : &it->second;
    }
    std::vector<std::string> Names() const;

    // MethodTable::Of<T>("Name", &T::Name, "Other", &T::Other, ...)
    template <class T, class... Rest> static MethodTable Of(Rest... rest) {
        MethodTable t;
        if constexpr (sizeof...(Rest) > 0) t.Add<T>(rest...);
        return t;
    }

  private:
    template <class T, class M, class... Rest> void Add(const char* name, M m, Rest... rest) {
        methods[name] = Make<T>(m);
        if constexpr (sizeof...(Rest) > 0) Add<T>(rest...);
    }
    template <class T, class R> static Entry Make(R (T::*m)()) {
        Entry e;
        if constexpr (std::is_same_v<R, Routine>)
            e.routine = [m](Behaviour& b, const Arg&) { return (static_cast<T&>(b).*m)(); };
        else
            e.call = [m](Behaviour& b, const Arg&) { (static_cast<T&>(b).*m)(); };
        return e;
    }
    template <class T, class R, class P> static Entry Make(R (T::*m)(P)) {
        using V = std::decay_t<P>;
        Entry e;
        e.takesArg = true;
        if constexpr (std::is_same_v<R, Routine>)
            e.routine = [m](Behaviour& b, const Arg& a) { return (static_cast<T&>(b).*m)(ArgAs<V>(a)); };
        else
            e.call = [m](Behaviour& b, const Arg& a) { (static_cast<T&>(b).*m)(ArgAs<V>(a)); };
        return e;
    }
    std::unordered_map<std::string, Entry> methods;
};

// Declares the methods a behaviour offers by name: TWINKISS_METHODS(T, "A", &T::A, ...)
#define TWINKISS_METHODS(Type, ...)                                                                          \
    const MethodTable& Methods() const override {                                                            \
        static const MethodTable table = MethodTable::Of<Type>(__VA_ARGS__);                                 \
        return table;                                                                                        \
    }

class Behaviour : public Component {
  public:
    bool IsBehaviour() const override { return true; }
    bool enabled = true;

    // Callbacks, in the order the frame loop reaches them.
    virtual void Awake() {} // creation work
    virtual void Start() {} // before the first frame
    virtual void FixedUpdate() {}
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnTriggerEnter2D(Collider2D* other) {}
    virtual void OnTriggerStay2D(Collider2D* other) {}
    virtual void Update() {}
    virtual void OnBecameInvisible() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual const MethodTable& Methods() const;

    // Runs a method of the table by name now. False if the behaviour has no such method.
    bool Call(std::string_view method, const Arg& arg = {});

    // Delayed and repeating named calls on game time.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float period);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;

    // Frame routines, known by name. The routine's body runs at once up to its first wait.
    void StartRoutine(std::string_view name, Routine routine);
    bool StartRoutine(std::string_view method, const Arg& arg = {}); // a routine of the method table
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    const std::string& Tag() const { return gameObject->Tag(); }
    const std::string& Name() const { return gameObject->Name(); }
    bool IsActiveAndEnabled() const { return enabled && gameObject && gameObject->ActiveInHierarchy(); }

  private:
    friend class Scene;
    friend class Engine;
    bool started = false;
};

template <> bool ArgAs<bool>(const Arg& a);
template <> int ArgAs<int>(const Arg& a);
template <> float ArgAs<float>(const Arg& a);
template <> std::string ArgAs<std::string>(const Arg& a);
template <> GameObject* ArgAs<GameObject*>(const Arg& a);
std::string ArgToString(const Arg& a);
