#pragma once
// The scene service: objects with names, tags, active flags, ordered children,
// transforms and components; handles that read as none after destruction;
// lookups; deferred destruction. One Scene is current at a time.
#include "platform/Math.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

class GameObject;
class Component;
class Behaviour;
class Scene;
struct LoadContext;

// Argument of a named message, a UI binding or a delayed call: at most one.
using Arg = std::variant<std::monostate, bool, int, float, std::string, GameObject*>;

// Generation-checked handle to a scene object. Reads as none once the object is
// destroyed (after the end of the frame of the Destroy call), or when another
// scene has become current.
class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(GameObject* obj); // NOLINT: handles are made from objects everywhere
    GameObject* Get() const;
    GameObject* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectRef& o) const = default;

  private:
    uint32_t scene = 0, index = 0, generation = 0;
};

// Handle to a component; valid exactly as long as its object.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(T* c); // NOLINT
    T* Get() const { return obj.Get() ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    void Reset() { *this = Ref(); }

  private:
    ObjectRef obj;
    T* ptr = nullptr;
};

class Component {
  public:
    virtual ~Component() = default;
    GameObject* gameObject = nullptr;

    virtual const char* TypeName() const = 0;
    // Settings from template data; references to other objects go through ctx.
    virtual void Load(const nlohmann::json& data, LoadContext& ctx) {}
    // Key state for dumps and `expect`.
    virtual void Dump(nlohmann::json& out) const {}
    virtual bool IsBehaviour() const { return false; }

    // Engine hooks (engine components use these; behaviours usually use their own callbacks).
    virtual void OnAwake() {}
    virtual void OnEnable() {}  // became active in hierarchy (also right after OnAwake)
    virtual void OnDisable() {} // left the hierarchy's active set (also before destruction)
    virtual void OnDestroyed() {}
    // Position, rotation or scale set from code on this object or a parent.
    virtual void OnTransformChanged() {}

    bool awakeDone = false; // engine bookkeeping: creation work has run
};

// A copy of a template (or a scene) being built: resolves object paths once the
// whole tree exists, before any creation work runs.
struct LoadContext {
    GameObject* root = nullptr;
    std::string source; // file being built, for error lines
    std::vector<std::pair<std::string, std::function<void(GameObject*)>>> pendingRefs;
    // "/A/B" from the scene roots, "A/B" from the root of this build, "." the root itself.
    void ResolveObject(const std::string& path, std::function<void(GameObject*)> assign) {
        pendingRefs.emplace_back(path, std::move(assign));
    }
};

class GameObject {
  public:
    const std::string& Name() const { return name; }
    void SetName(std::string n);
    const std::string& Tag() const { return tag; }
    void SetTag(std::string t);

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool active);

    GameObject* Parent() const { return parent; }
    // Keeps the world pose unless keepWorld is false.
    void SetParent(GameObject* newParent, bool keepWorld = true);
    int ChildCount() const { return int(children.size()); }
    GameObject* Child(int i) const { return i >= 0 && i < int(children.size()) ? children[i] : nullptr; }
    GameObject* FindChild(std::string_view childName) const; // direct child; "A/B" walks down
    const std::vector<GameObject*>& Children() const { return children; }
    std::string Path() const; // "/Root/Child"

    // Transform. Local values are relative to the parent; world values derived.
    Vec3 LocalPosition() const { return localPosition; }
    Quat LocalRotation() const { return localRotation; }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q); // Quat::Identity() is "no rotation" in the world
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    // Physics writes poses back without the change notice that code moves trigger.
    void SetPoseFromPhysics(Vec3 worldPos, Quat worldRot);

    template <class T> T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren() const; // self first, then depth-first, active only
    template <class T, class... A> T* AddComponent(A&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // Named message to every behaviour of this object that offers the method.
    // Returns how many received it.
    int SendMessage(std::string_view method, const Arg& arg = {});

    Scene& GetScene() const { return *scene; }
    uint64_t CreationOrder() const { return seq; }
    bool IsDestroyPending() const { return destroyPending; }
    bool dontDestroyOnLoad = false;

  private:
    friend class Scene;
    friend class ObjectRef;
    void PropagateActive(bool parentActive);
    void NotifyTransform();

    Scene* scene = nullptr;
    uint32_t index = 0, generation = 0;
    uint64_t seq = 0;
    std::string name, tag;
    bool activeSelf = true, activeInHierarchy = true, awoken = false, destroyPending = false;
    GameObject* parent = nullptr;
    std::vector<GameObject*> children;
    Vec3 localPosition{}, localScale{1, 1, 1};
    Quat localRotation{};
    std::vector<std::unique_ptr<Component>> components;
};

// Template data: a tree of objects with components, as JSON. The scene file is one too.
struct Template {
    std::string path;
    nlohmann::json data;
};

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene& Current();
    static bool HasCurrent();

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Copies a template under parent at a world pose; the copy's creation work runs
    // inside this call. Returns nullptr (with an error line) on bad data.
    GameObject* Instantiate(const Template& tpl, GameObject* parent, Vec3 worldPos, Quat worldRot);
    GameObject* Instantiate(const Template& tpl, GameObject* parent = nullptr);
    // Builds every root object of a scene file, then runs all creation work.
    // `beforeCreationWork` runs once every object exists, before any creation work
    // (the controllers' owner takes them there).
    bool Load(const Template& sceneFile, const std::function<void()>& beforeCreationWork = {});

    // Takes effect at the end of the frame (FlushDestroyed), children included.
    void Destroy(GameObject* obj);
    void FlushDestroyed();

    // Lookups. Order of results: creation order of the objects (stable).
    GameObject* Find(std::string_view nameOrPath) const; // active objects; "A/B/C" path form
    GameObject* FindIncludingInactive(std::string_view path) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const; // active only
    GameObject* FindWithTag(std::string_view tag) const;
    template <class T> T* FindObjectOfType() const {
        for (auto* o : ordered)
            if (o && o->activeInHierarchy && !o->destroyPending)
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (auto* o : ordered)
            if (o && o->activeInHierarchy)
                for (auto* t : o->GetComponents<T>())
                    out.push_back(t);
        return out;
    }
    const std::vector<GameObject*>& Roots() const { return roots; }
    // Every live object in creation order (entries may be null after destruction, skip them).
    const std::vector<GameObject*>& AllObjects() const { return ordered; }
    size_t ObjectCount() const { return liveCount; }

    // Creation work for objects built since the last call; used by loaders.
    void AwakePending();

    // Behaviours in creation order, for the frame loop.
    const std::vector<Behaviour*>& Behaviours() const { return behaviours; }

    uint32_t Serial() const { return serial; }
    GameObject* Resolve(uint32_t index, uint32_t generation) const;

    struct Timers; // named calls and frame routines (platform/Timers.h)
    Timers& GetTimers() { return *timers; }

  private:
    friend class GameObject;
    friend class Behaviour;
    GameObject* Copy(const Template& tpl, GameObject* parent, const Vec3* worldPos, const Quat* worldRot);
    GameObject* Build(const nlohmann::json& node, GameObject* parent, LoadContext& ctx, int depth);
    void FinishBuild(LoadContext& ctx, GameObject* root);
    void AwakeObject(GameObject* o);
    void IndexTag(GameObject* o, bool add);
    void IndexName(GameObject* o, bool add);
    void DetachFromParent(GameObject* o);

    uint32_t serial;
    uint64_t nextSeq = 1;
    struct Slot {
        std::unique_ptr<GameObject> obj;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<GameObject*> roots;
    std::vector<GameObject*> ordered; // creation order; null holes compacted at flush
    size_t liveCount = 0;
    std::unordered_map<std::string, std::vector<GameObject*>> byTag, byName;
    std::vector<GameObject*> destroyQueue;
    std::vector<GameObject*> awakeQueue;
    std::vector<Behaviour*> behaviours;
    std::unique_ptr<Timers> timers;
    int buildDepth = 0;
};

template <class T> Ref<T>::Ref(T* c) : obj(c ? c->gameObject : nullptr), ptr(c) {}

template <class T> T* GameObject::GetComponentInChildren() const {
    if (!activeInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* c : children)
        if (auto* t = c->GetComponentInChildren<T>()) return t;
    return nullptr;
}

// Component factory keyed by type name: templates name their components by it.
namespace ComponentFactory {
using Maker = std::unique_ptr<Component> (*)();
bool Register(const char* typeName, Maker make);
std::unique_ptr<Component> Make(std::string_view typeName);
} // namespace ComponentFactory

// Registers a component type for template data; put it in the type's .cpp file.
#define TWINKISS_COMPONENT(Type)                                                                             \
    static const bool registered_##Type = ComponentFactory::Register(                                        \
        #Type, []() -> std::unique_ptr<Component> { return std::make_unique<Type>(); })

// JSON helpers shared by component loaders.
namespace Json {
Vec2 ToVec2(const nlohmann::json& j, Vec2 def = {});
Vec3 ToVec3(const nlohmann::json& j, Vec3 def = {});
Quat ToQuat(const nlohmann::json& j);                   // [x,y,z,w] or a number of degrees about z
Color ToColor(const nlohmann::json& j, Color def = {}); // [r,g,b,a] in 0..1 or "#rrggbb[aa]"
// A whole number; one beyond what an int holds is held at the nearest end (a plain
// conversion of 1e90 is undefined). Anything but a number or true/false throws as get<int> does.
int ToInt(const nlohmann::json& j);
nlohmann::json From(Vec3 v);
nlohmann::json From(Vec2 v);
nlohmann::json From(Quat q);
nlohmann::json From(Color c);
// The JSON text of a value (indented by `indent` spaces, or on one line at -1). A
// string that is not valid UTF-8 (a log line naming a damaged file) gets U+FFFD for
// each bad byte instead of throwing.
std::string Text(const nlohmann::json& j, int indent = -1);
} // namespace Json
