#include "round/Rope.h"

#include "platform/Joints.h"
#include "platform/Log.h"
#include "platform/Render.h"

#include <cstdio>
#include <limits>

TWINKISS_COMPONENT(Rope);

namespace {
// Past this much beyond its length (a teleport took the body away) the rope snaps
// instead of yanking the body back across the screen.
constexpr float SNAP_STRETCH = 0.5f;
} // namespace

bool Rope::SetSetting(const std::string& name, const std::string& text, std::string& why) {
    if (name == "Length") return Positive(name, text, MAX_LENGTH, length, why);
    return Unknown(name, "Length", why);
}

Vec2 Rope::Anchor() const { return gameObject->Position().XY(); }
GameObject* Rope::HeldObject() const { return held.Get(); }

GameObject* Rope::FindHeld(const std::vector<GameObject*>& siblings, const GameObject* self, Vec2 anchor,
                           float length) {
    GameObject* best = nullptr;
    float bestDist = std::numeric_limits<float>::max();
    for (GameObject* o : siblings) {
        // The level being replaced is still there until the frame ends: never tie to it.
        if (o == self || !o->ActiveSelf() || o->IsDestroyPending()) continue;
        auto* rb = o->GetComponent<Rigidbody2D>();
        if (!rb || rb->Type() != BodyType::Dynamic || o->GetComponent<Rope>() || o->GetComponent<HingeJoint2D>())
            continue;
        float d = (o->Position().XY() - anchor).Length();
        if (d > length + REACH_SLACK) continue;
        if (d < bestDist) bestDist = d, best = o;
    }
    return best;
}

void Rope::Start() {
    GameObject* parent = gameObject->Parent();
    const Vec2 anchor = Anchor();
    const float reach = length > 0 ? length : MAX_LENGTH;
    GameObject* h = parent ? FindHeld(parent->Children(), gameObject, anchor, reach) : nullptr;
    if (!h) {
        char buf[96];
        std::snprintf(buf, sizeof buf, ": a rope at (%.2f, %.2f) has nothing to hold within %.2f", anchor.x,
                      anchor.y, reach);
        // The level's content, not a fault of the game: a level being made in the editor has it often.
        Log::Warning(gameObject->Path() + buf);
        return;
    }
    if (length <= 0) length = std::max(0.05f, (h->Position().XY() - anchor).Length());
    held = h;
    Tie();
    Update();
}

void Rope::Tie() {
    GameObject* h = held.Get();
    auto* joint = gameObject->GetComponent<RopeJoint2D>();
    if (!h || !joint || snapped) return;
    joint->Connect(h->GetComponent<Rigidbody2D>(), Anchor(), length);
}

void Rope::FixedUpdate() {
    GameObject* h = held.Get();
    auto* joint = gameObject->GetComponent<RopeJoint2D>();
    if (!h || !joint || snapped) return;
    if ((h->Position().XY() - Anchor()).Length() > length + SNAP_STRETCH) {
        snapped = true;
        joint->Disconnect();
        return;
    }
    if (!joint->Connected()) Tie(); // a world made anew drops the joint
}

void Rope::Update() {
    // The rope is drawn from the anchor to the body while it holds one that shows.
    GameObject* line = gameObject->FindChild("Line");
    auto* lr = line ? line->GetComponent<LineRenderer>() : nullptr;
    if (!lr) return;
    GameObject* h = held.Get();
    bool shows = h && h->ActiveInHierarchy() && !snapped;
    if (!shows) {
        if (lr->PositionCount() != 0) lr->SetPositionCount(0);
        return;
    }
    Vec3 a = gameObject->Position(), b = h->Position();
    if (lr->PositionCount() == 2 && lr->GetPosition(0) == a && lr->GetPosition(1) == b) return;
    lr->SetPositions({a, b});
}

void Rope::Dump(nlohmann::json& out) const {
    out["length"] = length;
    out["holds"] = held.Get() ? held.Get()->Name() : std::string();
    out["snapped"] = snapped;
}
