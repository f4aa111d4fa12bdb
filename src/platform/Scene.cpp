/*
 * Keeps the object tree: builds objects from JSON, wakes them, finds them by name, path or tag,
 * and destroys them. A load raises buildDepth so that nothing wakes while Build runs, then
 * FinishBuild links references and AwakePending runs the creation work in creation order. Destroy
 * only marks and queues; FlushDestroyed runs the callbacks and frees. The scene's slots own the
 * objects, while the tree, index and order lists hold raw pointers that must be kept in step.
 * ObjectRef outlives its object because it resolves through the slot's generation.
 */
#include "platform/Scene.h"

#include "platform/Behaviour.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Timers.h"

#include <algorithm>
#include <limits>

namespace {
// The scene made last, since the constructor sets it. Handles resolve only against this one.
Scene* currentScene = nullptr;
// Starts at 1 because a handle with scene 0 means no object.
uint32_t nextSerial = 1;
// Limits templates within templates, so one that names itself ends in an error line instead of
// endless recursion.
constexpr int MAX_TEMPLATE_DEPTH = 16;

void EraseObject(std::vector<GameObject*>& v, GameObject* o) {
    auto it = std::find(v.begin(), v.end(), o);
    if (it != v.end()) v.erase(it);
}

// Keeps index vectors in creation order when an object joins them late (rename, retag).
void InsertByOrder(std::vector<GameObject*>& v, GameObject* o) {
    // A new object has the highest order and lands at the end; a renamed older one lands among its
    // elders. Lookups rely on this to return the earliest created match.
    auto it = std::upper_bound(v.begin(), v.end(), o, [](GameObject* a, GameObject* b) {
        return a->CreationOrder() < b->CreationOrder();
    });
    v.insert(it, o);
}

// Empty parts are dropped: "/a//b/" gives "a" and "b". The parts are views into the given text,
// which must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}
} // namespace

// ---------------------------------------------------------------- handles

ObjectRef::ObjectRef(GameObject* obj) {
    if (!obj) return;
    scene = obj->scene->Serial();
    index = obj->index;
    generation = obj->generation;
}

GameObject* ObjectRef::Get() const {
    // A handle made in another scene gives null, even if its index and generation would fit here.
    if (scene == 0 || !currentScene || currentScene->Serial() != scene) return nullptr;
    return currentScene->Resolve(index, generation);
}

// ---------------------------------------------------------------- GameObject

void GameObject::SetName(std::string n) {
    if (n == name) return;
    // The index is keyed by the current name, so the object must leave it before the name changes
    // and join again after.
    scene->IndexName(this, false);
    name = std::move(n);
    scene->IndexName(this, true);
}

void GameObject::SetTag(std::string t) {
    if (t == tag) return;
    scene->IndexTag(this, false);
    tag = std::move(t);
    scene->IndexTag(this, true);
}

// activeSelf is the object's own switch; activeInHierarchy also needs every ancestor on. A child
// switched on under an inactive parent stays inactive until the parent comes on.
void GameObject::SetActive(bool active) {
    if (activeSelf == active) return;
    activeSelf = active;
    PropagateActive(parent ? parent->activeInHierarchy : true);
}

void GameObject::PropagateActive(bool parentActive) {
    bool now = activeSelf && parentActive;
    // The children depend only on this value, so when it stays the same the whole subtree does
    // too.
    if (now == activeInHierarchy) return;
    activeInHierarchy = now;
    if (now) {
        if (!awoken) {
            // During a build the first wake is left to AwakePending, when the references are
            // linked.
            if (scene->buildDepth == 0) scene->AwakeObject(this);
        } else {
            // Walked by index because a callback may add components and move the vector's storage.
            for (size_t i = 0; i < components.size(); ++i)
                components[i]->OnEnable();
        }
    } else if (awoken) {
        for (size_t i = 0; i < components.size(); ++i) {
            components[i]->OnDisable();
            // Routines of a behaviour end when its object goes inactive; OnEnable does not bring
            // them back here.
            if (components[i]->IsBehaviour())
                scene->timers->StopRoutinesOf(static_cast<Behaviour*>(components[i].get()));
        }
    }
    // Children may be added or removed by the callbacks above: walk a copy.
    auto kids = children;
    for (auto* c : kids)
        c->PropagateActive(activeInHierarchy);
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent) return;
    // Walks up from the new parent: meeting this object there would close a loop in the tree.
    for (auto* p = newParent; p; p = p->parent)
        if (p == this) {
            Log::Error("SetParent: " + name + " cannot become a child of its own child");
            return;
        }
    // The world pose depends on the old parent, so it is read before detaching.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    scene->DetachFromParent(this);
    parent = newParent;
    if (parent)
        parent->children.push_back(this);
    else
        scene->roots.push_back(this);
    if (keepWorld) {
        Vec3 ps = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        // World scale 2 under a parent of scale 4 needs local scale 0.5. On an axis where the
        // parent's scale is 0 the world value is kept, since dividing is not possible.
        localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                      ps.z != 0 ? ws.z / ps.z : ws.z};
        SetPosition(wp);
        SetRotation(wr);
    }
    // The new parent may be active where the old one was not, or the reverse.
    PropagateActive(parent ? parent->activeInHierarchy : true);
}

// Looks at direct children only, inactive ones included; a name with slashes goes down one level
// per part. A path with no parts, such as "/", gives this object itself.
GameObject* GameObject::FindChild(std::string_view childName) const {
    if (childName.find('/') != std::string_view::npos) {
        const GameObject* at = this;
        for (auto part : SplitPath(childName)) {
            at = at->FindChild(part);
            if (!at) return nullptr;
        }
        return const_cast<GameObject*>(at);
    }
    for (auto* c : children)
        if (c->name == childName) return c;
    return nullptr;
}

std::string GameObject::Path() const {
    std::string p = "/" + name;
    for (auto* at = parent; at; at = at->parent)
        p = "/" + at->name + p;
    return p;
}

void GameObject::SetLocalPosition(Vec3 p) {
    localPosition = p;
    NotifyTransform();
}
void GameObject::SetLocalRotation(Quat q) {
    localRotation = q;
    NotifyTransform();
}
void GameObject::SetLocalScale(Vec3 s) {
    localScale = s;
    NotifyTransform();
}

Vec3 GameObject::Position() const {
    if (!parent) return localPosition;
    return parent->TransformPoint(localPosition);
}

Quat GameObject::Rotation() const {
    if (!parent) return localRotation;
    // The parent's rotation stands on the left: the local turn is applied first.
    return parent->Rotation() * localRotation;
}

Vec3 GameObject::LossyScale() const {
    if (!parent) return localScale;
    return Scale(parent->LossyScale(), localScale);
}

// Scales, rotates, then moves, and hands the result up until the root. An object at x 3 with scale
// 2 takes local x 1 to 5.
Vec3 GameObject::TransformPoint(Vec3 local) const {
    Vec3 p = localPosition + localRotation.Rotate(Scale(localScale, local));
    return parent ? parent->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost parent first: world x 5 on that object gives (5 - 3)
// / 2 = 1. An axis with zero scale yields 0 instead of infinity.
Vec3 GameObject::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent ? parent->InverseTransformPoint(world) : world;
    Vec3 r = localRotation.Inverse().Rotate(p - localPosition);
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(r.x, localScale.x), div(r.y, localScale.y), div(r.z, localScale.z)};
}

void GameObject::SetPosition(Vec3 p) {
    localPosition = parent ? parent->InverseTransformPoint(p) : p;
    NotifyTransform();
}

void GameObject::SetRotation(Quat q) {
    // World rotation is parent times local, so local is the parent's inverse times the wanted one.
    // Normalizing keeps rounding errors from growing.
    localRotation = parent ? (parent->Rotation().Inverse() * q).Normalized() : q;
    NotifyTransform();
}

// Same conversion as SetPosition and SetRotation but without NotifyTransform, so components get no
// OnTransformChanged for moves that physics made.
void GameObject::SetPoseFromPhysics(Vec3 worldPos, Quat worldRot) {
    localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    localRotation = parent ? (parent->Rotation().Inverse() * worldRot).Normalized() : worldRot;
    // Children with bodies of their own follow their parent only through code moves.
}

void GameObject::NotifyTransform() {
    // An object that has not awoken stops the notice for its whole subtree.
    if (!awoken) return;
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i]->awakeDone) components[i]->OnTransformChanged();
    for (auto* c : children)
        c->NotifyTransform();
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Set before the callbacks below, which may already use it.
    raw->gameObject = this;
    components.push_back(std::move(c));
    if (raw->IsBehaviour()) scene->behaviours.push_back(static_cast<Behaviour*>(raw));
    // On a live object the creation work runs at once.
    if (awoken && activeInHierarchy && scene->buildDepth == 0) {
        // Set before the callbacks, so a move made inside OnAwake already reaches this component
        // and AwakeObject's waking loop passes it over.
        raw->awakeDone = true;
        raw->OnAwake();
        if (raw->IsBehaviour()) static_cast<Behaviour*>(raw)->Awake();
        raw->OnEnable();
    }
    return raw;
}

int GameObject::SendMessage(std::string_view method, const Arg& arg) {
    int received = 0;
    ObjectRef self(this);
    for (size_t i = 0; i < components.size() && self.Get(); ++i) {
        if (!components[i]->IsBehaviour()) continue;
        auto* b = static_cast<Behaviour*>(components[i].get());
        // Counts the behaviours whose Call returned true; 0 means that nobody took the message.
        if (b->Call(method, arg)) ++received;
    }
    return received;
}

// ---------------------------------------------------------------- Scene

Scene::Scene() : serial(nextSerial++), timers(std::make_unique<Timers>()) { currentScene = this; }

Scene::~Scene() {
    // Objects go without callbacks: the engine's Shutdown runs OnDestroy first.
    timers->calls.clear();
    timers->routines.clear();
    // A newer scene may already be the current one and must stay so.
    if (currentScene == this) currentScene = nullptr;
    slots.clear();
}

// Needs a scene to exist; ask HasCurrent first where that is not certain, as RunVisibilityPass
// does.
Scene& Scene::Current() { return *currentScene; }
bool Scene::HasCurrent() { return currentScene != nullptr; }

GameObject* Scene::Resolve(uint32_t index, uint32_t generation) const {
    if (index >= slots.size()) return nullptr;
    const Slot& s = slots[index];
    // If slot 5 had generation 2 and its object was freed, the slot is now at 3, so an old handle
    // gets null even when a new object lives there.
    return s.generation == generation ? s.obj.get() : nullptr;
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    uint32_t idx;
    // Freed slots are used again before the list grows; their raised generation keeps old handles
    // from matching.
    if (!freeSlots.empty()) {
        idx = freeSlots.back();
        freeSlots.pop_back();
    } else {
        idx = uint32_t(slots.size());
        slots.emplace_back();
    }
    auto obj = std::make_unique<GameObject>();
    GameObject* o = obj.get();
    slots[idx].obj = std::move(obj);
    o->scene = this;
    o->index = idx;
    o->generation = slots[idx].generation;
    // Counts on for each new object and is independent of the slot, so it gives the creation order
    // even when slots are reused.
    o->seq = nextSeq++;
    o->name = std::move(name);
    // Outside a build a bare object counts as awake at once, so AddComponent runs the creation
    // work of what is added. During a build AwakePending does this later.
    o->awoken = buildDepth == 0;
    o->parent = parent;
    if (parent)
        parent->children.push_back(o);
    else
        roots.push_back(o);
    o->activeInHierarchy = parent ? parent->activeInHierarchy : true;
    ordered.push_back(o);
    ++liveCount;
    // Indexing sorts by creation order under the name, so both must be set by now.
    IndexName(o, true);
    IndexTag(o, true);
    return o;
}

void Scene::IndexName(GameObject* o, bool add) {
    auto& v = byName[o->name];
    if (add)
        InsertByOrder(v, o);
    else
        EraseObject(v, o);
}

void Scene::IndexTag(GameObject* o, bool add) {
    // Objects without a tag are not indexed, so a search for the empty tag finds nothing.
    if (o->tag.empty()) return;
    auto& v = byTag[o->tag];
    if (add)
        InsertByOrder(v, o);
    else
        EraseObject(v, o);
}

// Leaves the object in neither a child list nor the roots: the caller must attach it again or free
// it.
void Scene::DetachFromParent(GameObject* o) {
    if (o->parent)
        EraseObject(o->parent->children, o);
    else
        EraseObject(roots, o);
    o->parent = nullptr;
}

// Makes one node and its subtree. A "prefab" node builds that template first and then applies its
// own overrides; any other node creates an object with its components and children. Must run with
// buildDepth raised, so nothing wakes halfway. Values of the wrong type may throw; Copy and Load
// catch that.
GameObject* Scene::Build(const nlohmann::json& node, GameObject* parent, LoadContext& ctx, int depth) {
    if (!node.is_object()) {
        Log::Error(ctx.source + ": an object entry is not a JSON object");
        return nullptr;
    }
    GameObject* o = nullptr;
    if (node.contains("prefab")) {
        std::string path = node["prefab"].get<std::string>();
        if (depth >= MAX_TEMPLATE_DEPTH) {
            Log::Error(ctx.source + ": templates nest too deep at " + path);
            return nullptr;
        }
        const Template* inner = Resources::LoadTemplate(path);
        if (!inner) return nullptr;
        std::string outer = ctx.source;
        // Error lines should name the file being read, so the source is switched for the inner
        // template and put back after. An exception skips the second step, which is why Load sets
        // it again for each entry.
        ctx.source = inner->path;
        o = Build(inner->data, parent, ctx, depth + 1);
        ctx.source = outer;
        if (!o) return nullptr;
    } else {
        o = CreateObject(node.value("name", std::string("GameObject")), parent);
        if (auto it = node.find("components"); it != node.end()) {
            for (auto& cdata : *it) {
                std::string type = cdata.value("type", std::string());
                auto c = ComponentFactory::Make(type);
                if (!c) {
                    Log::Error(ctx.source + ": unknown component type \"" + type + "\" on " + o->Path());
                    continue;
                }
                c->gameObject = o;
                // Bad settings cost only the rest of this component's own data: it still joins the
                // object with the values read before the failure.
                try {
                    c->Load(cdata, ctx);
                } catch (const std::exception& e) {
                    Log::Error(ctx.source + ": bad settings for " + type + " on " + o->Path() + ": " +
                               e.what());
                }
                // Added directly instead of through AddComponent, since the creation work has to
                // wait for the whole build.
                o->components.push_back(std::move(c));
                if (o->components.back()->IsBehaviour())
                    behaviours.push_back(static_cast<Behaviour*>(o->components.back().get()));
            }
        }
        if (auto it = node.find("children"); it != node.end())
            for (auto& child : *it)
                Build(child, o, ctx, depth);
    }
    // Overrides apply to a template copy as well as to a plain node.
    if (node.contains("name") && node.contains("prefab")) o->SetName(node["name"].get<std::string>());
    if (node.contains("tag")) o->SetTag(node["tag"].get<std::string>());
    // The fields are set directly because nothing is awake yet to be told of the change.
    if (node.contains("position")) o->localPosition = Json::ToVec3(node["position"]);
    if (node.contains("rotation")) o->localRotation = Json::ToQuat(node["rotation"]);
    if (node.contains("scale")) o->localScale = Json::ToVec3(node["scale"], {1, 1, 1});
    if (node.contains("active") && !node["active"].get<bool>()) {
        o->activeSelf = false;
        // The children exist by now, so the whole subtree turns inactive. None of it has awoken,
        // so no OnDisable runs.
        o->PropagateActive(parent ? parent->activeInHierarchy : true);
    }
    if (!ctx.root) ctx.root = o;
    // An object from a "prefab" node is queued twice, by the inner Build and again here.
    // AwakePending skips the second entry because the object has awoken by then.
    awakeQueue.push_back(o);
    return o;
}

// Runs after the whole build, because a path may name an object that comes later in the file. "."
// is the root, a leading "/" searches the scene, and anything else is looked up below the root.
// Load passes no root, so there only paths from "/" resolve.
void Scene::FinishBuild(LoadContext& ctx, GameObject* root) {
    for (auto& [path, assign] : ctx.pendingRefs) {
        GameObject* target = nullptr;
        if (path == ".")
            target = root;
        else if (!path.empty() && path[0] == '/')
            target = FindIncludingInactive(path);
        else if (root)
            target = root->FindChild(path);
        if (!target)
            Log::Error(ctx.source + ": no object at \"" + path + "\"");
        else
            assign(target);
    }
    ctx.pendingRefs.clear();
}

void Scene::AwakePending() {
    // Pre-order: the queue holds children before parents, so sort by creation.
    auto queue = std::move(awakeQueue);
    // Emptied before the callbacks, which may instantiate templates and fill the queue again.
    awakeQueue.clear();
    std::sort(queue.begin(), queue.end(),
              [](GameObject* a, GameObject* b) { return a->CreationOrder() < b->CreationOrder(); });
    // Handles instead of pointers, because the creation work of one object may lead to a later one
    // being freed.
    std::vector<ObjectRef> refs(queue.begin(), queue.end());
    for (auto& r : refs) {
        GameObject* o = r.Get();
        // An inactive object is passed over and wakes later, when PropagateActive first turns it
        // on.
        if (o && !o->awoken && o->activeInHierarchy) AwakeObject(o);
    }
}

void Scene::AwakeObject(GameObject* o) {
    // Set before the callbacks, so a component added by one of them gets its creation work in
    // AddComponent.
    o->awoken = true;
    ObjectRef self(o);
    for (size_t i = 0; i < o->components.size() && self.Get(); ++i) {
        Component* c = o->components[i].get();
        if (c->awakeDone) continue;
        c->awakeDone = true;
        c->OnAwake();
        if (c->IsBehaviour()) static_cast<Behaviour*>(c)->Awake();
    }
    // A callback above may have destroyed the object or switched it off; then OnEnable must not
    // run. Otherwise it runs only after all components have had their awake calls.
    if (!self.Get() || !o->activeInHierarchy) return;
    for (size_t i = 0; i < o->components.size(); ++i)
        o->components[i]->OnEnable();
}

GameObject* Scene::Instantiate(const Template& tpl, GameObject* parent, Vec3 worldPos, Quat worldRot) {
    return Copy(tpl, parent, &worldPos, &worldRot);
}

GameObject* Scene::Instantiate(const Template& tpl, GameObject* parent) {
    return Copy(tpl, parent, nullptr, nullptr);
}

GameObject* Scene::Copy(const Template& tpl, GameObject* parent, const Vec3* worldPos, const Quat* worldRot) {
    LoadContext ctx;
    ctx.source = tpl.path;
    // Raised around Build and lowered after the catch, so an exception cannot leave the scene
    // stuck in building mode.
    ++buildDepth;
    GameObject* root = nullptr;
    try {
        root = Build(tpl.data, parent, ctx, 0);
    } catch (const std::exception& e) {
        Log::Error(tpl.path + ": bad template data: " + e.what());
    }
    --buildDepth;
    if (!root) {
        // Nothing half-built stays behind.
        for (auto* o : awakeQueue)
            o->awoken = true;
        // Destroy only queues them; the memory goes at the next FlushDestroyed.
        for (auto* o : awakeQueue)
            Destroy(o);
        awakeQueue.clear();
        return nullptr;
    }
    // The pose is set before the creation work, so OnAwake already sees the final place.
    if (worldPos) root->SetPosition(*worldPos);
    if (worldRot) root->SetRotation(*worldRot);
    FinishBuild(ctx, root);
    // Inside an outer build the new objects stay queued and wake together with that build.
    if (buildDepth == 0) AwakePending();
    return root;
}

bool Scene::Load(const Template& sceneFile, const std::function<void()>& beforeCreationWork) {
    auto it = sceneFile.data.find("objects");
    if (it == sceneFile.data.end() || !it->is_array()) {
        Log::Error(sceneFile.path + ": a scene file needs an \"objects\" list");
        return false;
    }
    LoadContext ctx;
    ctx.source = sceneFile.path;
    ++buildDepth;
    size_t built = 0;
    for (size_t i = 0; i < it->size(); ++i) {
        // One bad entry costs only itself: the rest of the scene is still built.
        try {
            if (Build((*it)[i], nullptr, ctx, 0)) ++built;
        } catch (const std::exception& e) {
            Log::Error(sceneFile.path + ": bad scene data in object " + std::to_string(i) + ": " + e.what());
        }
        // Put back for the next entry, as an exception inside a nested template leaves the inner
        // name behind.
        ctx.source = sceneFile.path;
    }
    --buildDepth;
    // An empty list is a valid scene, but a list in which every entry failed is an error. With one
    // good entry out of three the load goes on.
    if (built == 0 && !it->empty()) {
        Log::Error(sceneFile.path + ": none of its objects could be built");
        return false;
    }
    FinishBuild(ctx, nullptr);
    // At this point all objects are built and linked and none of the new ones has awoken.
    if (beforeCreationWork) beforeCreationWork();
    // Every object's creation work runs before any first-frame work.
    AwakePending();
    return true;
}

void Scene::Destroy(GameObject* obj) {
    // A repeated call does nothing, which also covers children of an object that is already
    // marked.
    if (!obj || obj->destroyPending) return;
    std::vector<GameObject*> stack{obj};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroyPending = true;
        for (auto* c : o->children)
            stack.push_back(c);
    }
    // Only the top of the subtree is queued. A child destroyed earlier stands ahead of its parent
    // in the queue, so it is detached and freed before the parent's turn.
    destroyQueue.push_back(obj);
}

void Scene::FlushDestroyed() {
    // Every frame ends here: with nothing to destroy, the lists are not scanned.
    if (destroyQueue.empty()) return;
    // OnDestroy and the other callbacks may destroy more objects; those land in the emptied queue
    // and go in the same flush.
    while (!destroyQueue.empty()) {
        auto queue = std::move(destroyQueue);
        destroyQueue.clear();
        for (auto* root : queue) {
            // Post-order list of the subtree, so children go before their parent.
            std::vector<GameObject*> order, stack{root};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                order.push_back(o);
                for (auto* c : o->children)
                    stack.push_back(c);
            }
            // A root with children A and B is collected as root, B, A; reversed, it is A, B, root.
            std::reverse(order.begin(), order.end());
            // All callbacks run while the whole subtree still exists, so a handler can still reach
            // its parent and siblings. Freeing waits for the second loop.
            for (auto* o : order) {
                for (auto& c : o->components) {
                    // A component that never awoke gets no closing callbacks either.
                    if (!c->awakeDone) continue;
                    // An inactive object had its OnDisable when it was switched off.
                    if (o->activeInHierarchy) c->OnDisable();
                    if (c->IsBehaviour()) static_cast<Behaviour*>(c.get())->OnDestroy();
                    c->OnDestroyed();
                }
            }
            DetachFromParent(root);
            for (auto* o : order) {
                for (auto& c : o->components) {
                    if (!c->IsBehaviour()) continue;
                    auto* b = static_cast<Behaviour*>(c.get());
                    timers->Forget(b);
                    auto it = std::find(behaviours.begin(), behaviours.end(), b);
                    // Nulled here and swept once at the end, so removing many objects does not
                    // shift the list each time.
                    if (it != behaviours.end()) *it = nullptr;
                }
                // Leaving the indexes needs the name and tag, so it comes before the object is
                // freed.
                IndexName(o, false);
                IndexTag(o, false);
                auto it = std::find(ordered.begin(), ordered.end(), o);
                if (it != ordered.end()) *it = nullptr;
                --liveCount;
                Slot& s = slots[o->index];
                // From here on every old handle to this slot resolves to null.
                ++s.generation;
                freeSlots.push_back(o->index);
                // The children were freed earlier in this loop, so these pointers are stale.
                o->children.clear();
                s.obj.reset();
            }
        }
    }
    std::erase(ordered, nullptr);
    std::erase(behaviours, nullptr);
}

// Returns active objects only. A plain name gives the earliest created active match; anything with
// a slash is searched as a path.
GameObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* o = FindIncludingInactive(nameOrPath);
        return o && o->activeInHierarchy ? o : nullptr;
    }
    auto it = byName.find(std::string(nameOrPath));
    if (it == byName.end()) return nullptr;
    for (auto* o : it->second)
        if (o->activeInHierarchy) return o;
    return nullptr;
}

GameObject* Scene::FindIncludingInactive(std::string_view path) const {
    auto parts = SplitPath(path);
    if (parts.empty()) return nullptr;
    // "/A/B" must start at a root object, while "A/B" may start at any object named A.
    bool absolute = !path.empty() && path[0] == '/';
    auto it = byName.find(std::string(parts[0]));
    if (it == byName.end()) return nullptr;
    // An active match wins over an inactive one created earlier; the first inactive match is the
    // answer only if no active one turns up.
    GameObject* inactiveMatch = nullptr;
    for (auto* start : it->second) {
        if (absolute && start->parent) continue;
        GameObject* at = start;
        for (size_t i = 1; i < parts.size() && at; ++i)
            at = at->FindChild(parts[i]);
        if (!at) continue;
        if (at->activeInHierarchy) return at;
        if (!inactiveMatch) inactiveMatch = at;
    }
    return inactiveMatch;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    // The result is a copy in creation order, so a caller may retag or destroy objects while
    // walking it.
    std::vector<GameObject*> out;
    auto it = byTag.find(std::string(tag));
    if (it == byTag.end()) return out;
    for (auto* o : it->second)
        if (o->activeInHierarchy) out.push_back(o);
    return out;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    auto it = byTag.find(std::string(tag));
    if (it == byTag.end()) return nullptr;
    for (auto* o : it->second)
        if (o->activeInHierarchy) return o;
    return nullptr;
}

// ---------------------------------------------------------------- factory

namespace ComponentFactory {
static std::unordered_map<std::string, Maker>& Makers() {
    // Built on first use, so Register works during static initialization whatever order the source
    // files are initialized in.
    static std::unordered_map<std::string, Maker> m;
    return m;
}
bool Register(const char* typeName, Maker make) {
    Makers()[typeName] = make;
    // The result lets a registration be written as the initializer of a static variable.
    return true;
}
std::unique_ptr<Component> Make(std::string_view typeName) {
    auto it = Makers().find(std::string(typeName));
    if (it == Makers().end()) return nullptr;
    return it->second();
}
} // namespace ComponentFactory

// ---------------------------------------------------------------- JSON helpers

namespace Json {
std::string Text(const nlohmann::json& j, int indent) {
    // Invalid UTF-8 is replaced instead of making dump throw.
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

int ToInt(const nlohmann::json& j) {
    constexpr double LO = std::numeric_limits<int>::min(), HI = std::numeric_limits<int>::max();
    // Clamped before the cast, because converting a double outside the int range is undefined: 3e9
    // becomes 2147483647. Fractions are cut, so 2.7 gives 2.
    if (j.is_number_float()) return int(std::clamp(j.get<double>(), LO, HI));
    if (j.is_number_unsigned())
        return int(std::min(double(j.get<uint64_t>()), HI)); // before: it is an integer too
    if (j.is_number_integer()) return int(std::clamp(double(j.get<int64_t>()), LO, HI));
    return j.get<int>();
}

Vec2 ToVec2(const nlohmann::json& j, Vec2 def) {
    if (!j.is_array() || j.size() < 2) return def;
    return {j[0].get<float>(), j[1].get<float>()};
}
Vec3 ToVec3(const nlohmann::json& j, Vec3 def) {
    if (!j.is_array() || j.size() < 2) return def;
    // Two numbers are enough; z is then 0.
    return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.0f};
}
Quat ToQuat(const nlohmann::json& j) {
    // A single number is a turn about z in degrees: 90 becomes about 1.571 radians.
    if (j.is_number()) return Quat::FromAngleZ(j.get<float>() * 3.14159265358979f / 180.0f);
    if (j.is_array() && j.size() >= 4)
        return Quat{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()}.Normalized();
    return Quat::Identity();
}
Color ToColor(const nlohmann::json& j, Color def) {
    // Array channels are taken as they stand, without scaling, and a missing alpha is opaque.
    if (j.is_array() && j.size() >= 3)
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                j.size() > 3 ? j[3].get<float>() : 1.0f};
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() != 6 && s.size() != 8) return def;
        // Two hex digits make one channel from 0 to 1: "#ff8000" gives 1, about 0.5 and 0. Text
        // that stoi cannot read throws, and the catch returns the fallback.
        auto hex = [&](size_t at) { return float(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
        try {
            return {hex(0), hex(2), hex(4), s.size() == 8 ? hex(6) : 1.0f};
        } catch (const std::exception&) {
            return def;
        }
    }
    return def;
}
// These write the same array layouts that the readers above accept.
nlohmann::json From(Vec3 v) { return {v.x, v.y, v.z}; }
nlohmann::json From(Vec2 v) { return {v.x, v.y}; }
nlohmann::json From(Quat q) { return {q.x, q.y, q.z, q.w}; }
nlohmann::json From(Color c) { return {c.r, c.g, c.b, c.a}; }
} // namespace Json
