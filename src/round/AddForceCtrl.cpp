/*
 * Gives tagged objects a constant push and takes it away again. Start() turns forceScale into
 * direction vectors, so a loaded scale counts only if Load() ran before it. AddForceToEmoj() looks
 * the tag groups up anew on each call, picks a vector per object through ForceOf(), and empties
 * the lists at the end. Pushes() reports the forces currently set on active objects to the
 * inspector.
 */
#include "round/AddForceCtrl.h"

#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Physics.h"

TWINKISS_COMPONENT(AddForceCtrl);

namespace {
nlohmann::json Pushes() {
    nlohmann::json out = nlohmann::json::array();
    if (!Scene::HasCurrent()) return out;
    for (auto* o : Scene::Current().AllObjects()) {
        if (!o || !o->ActiveInHierarchy() || o->IsDestroyPending()) continue;
        const std::string& tag = o->Tag();
        // The six face groups pass because their tags contain "Emoj"; the machines need an exact
        // match.
        if (tag.find("Emoj") == std::string::npos && tag != "MachineChange") continue;
        auto* cf = o->GetComponent<ConstantForce2D>();
        if (!cf) continue;
        out.push_back({{"name", o->Name()}, {"tag", tag}, {"force", {cf->force.x, cf->force.y}}});
    }
    return out;
}
} // namespace

void AddForceCtrl::Awake() {
    SingleModeWhenAwake();
    Inspect::Register("pushes", Pushes);
}

void AddForceCtrl::Start() {
    InitialForceVector();
    for (auto& list : emoj)
        list.clear();
}

void AddForceCtrl::Load(const nlohmann::json& data, LoadContext& ctx) {
    forceScale = data.value("forceScale", forceScale);
}

void AddForceCtrl::Dump(nlohmann::json& out) const {
    out["forceScale"] = forceScale;
    out["forceVector"] = Json::From(forceVector);
}

// The vectors are computed once from forceScale, so changing the scale later has no effect until
// this runs again.
void AddForceCtrl::InitialForceVector() {
    forceUp = {0, forceScale};
    forceDown = {0, -forceScale};
    forceLeft = {-forceScale, 0};
    forceRight = {forceScale, 0};
    forceNone = {0, 0};
}

Vec2 AddForceCtrl::ForceOf(const GameObject* obj) const {
    // The first child is taken as the arrow and its name is compared exactly, case included.
    GameObject* arrow = obj->Child(0);
    if (!arrow) return forceDown;
    const std::string& n = arrow->Name();
    if (n == "UP") return forceUp;
    if (n == "DOWN") return forceDown;
    if (n == "LEFT") return forceLeft;
    if (n == "RIGHT") return forceRight;
    return forceDown;
}

void AddForceCtrl::AddForceToEmoj(bool addForce) {
    Scene& scene = Scene::Current();
    for (int g = 0; g < EmojNum; ++g)
        emoj[size_t(g)] = scene.FindGameObjectsWithTag(GROUP_TAGS[size_t(g)]);
    for (auto& group : emoj) {
        for (GameObject* obj : group) {
            forceVector = ForceOf(obj);
            constantForceEmoj = obj->GetComponent<ConstantForce2D>();
            if (!constantForceEmoj) {
                Log::Info("null constant=" + obj->Name());
                continue;
            }
            auto* rb = obj->GetComponent<Rigidbody2D>();
            if (addForce) {
                constantForceEmoj->force = forceVector;
                // An earlier stop may have left the body asleep, so it is woken for the new force
                // to move it.
                if (rb) rb->WakeUp();
            } else {
                forceVector = forceNone;
                constantForceEmoj->force = {0, 0};
                if (rb) rb->Sleep();
            }
        }
    }
    constantForceEmoj = nullptr;
    for (auto& list : emoj)
        list.clear();
}
