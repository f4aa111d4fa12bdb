// Collider base: attaches the shapes to this object's body, the nearest parent's
// body, or a static body of its own, and rebuilds them when the settings or the
// object's scale (or its pose relative to the body) change.
#include "platform/box2d/PhysicsInternal.h"

#include <box2d/b2_distance.h>

#include <cfloat>

namespace {
// Keeps a collider's Box2D fixtures in step with its settings, its object's scale and the body it
// belongs to. The enable, disable and destroy calls and several setters lead to Rebuild, which
// removes the old fixtures, picks the body through AttachedBody, lets the subclass's BuildShapes
// add new ones through a ShapeBuilder, and records the pose and scale used. OnTransformChanged
// compares against that record to decide whether to rebuild. Friction, bounciness and density go
// straight to the existing fixtures instead. Nothing is built until OnAwake and OnEnable have both
// run and a world exists.
struct RelativePose {
    Vec2 position;
    float angle;
};

// Undoes the frame's translation, then its rotation: with the frame at (1, 0) turned by 90
// degrees, an object at (1, 2) comes out at (2, 0).
RelativePose PoseIn(const GameObject& obj, const GameObject& frameObj) {
    BodyFrame f = BodyFrame::Of(frameObj);
    return {f.ToLocal(obj.Position().XY()), obj.Rotation().AngleZ() - f.angle};
}

// The tolerance is 1e-5 for values up to 1 and grows with a beyond that, so at 1000 it is 0.01;
// float rounding then does not count as a change.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a)); }

// Angles that differ by whole turns are the same pose.
bool NearAngle(float a, float b) {
    float d = std::remainder(a - b, 2 * b2_pi);
    return std::fabs(d) <= 1e-5f;
}

// Box2D mixes friction and restitution when a contact is created and keeps the result, so contacts
// that already exist need a reset to see a fixture's new values.
void ResetContacts(b2Body* body, bool friction, bool restitution) {
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        if (friction) ce->contact->ResetFriction();
        if (restitution) ce->contact->ResetRestitution();
    }
}
} // namespace

namespace PhysicsBackend {
std::string Describe(const Component& c) {
    return (c.gameObject ? c.gameObject->Path() : std::string("(no object)")) + " " + c.TypeName();
}

// Replaces out only when the whole list is good: [[0, 0], [1]] fails at its second entry and
// leaves out as it was. A missing key returns false without an error line.
bool ReadPoints(const nlohmann::json& d, const char* key, std::vector<Vec2>& out, const std::string& where) {
    auto it = d.find(key);
    if (it == d.end()) return false;
    std::vector<Vec2> pts;
    bool ok = it->is_array();
    if (ok)
        for (auto& p : *it) {
            if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) {
                ok = false;
                break;
            }
            pts.emplace_back(p[0].get<float>(), p[1].get<float>());
        }
    if (!ok) {
        Log::Error(where + ": '" + key + "' should be a list of [x, y] points, got " + it->dump());
        return false;
    }
    out = std::move(pts);
    return true;
}
} // namespace PhysicsBackend

Collider2D::Collider2D() : impl(std::make_unique<Impl>()) {}

Collider2D::~Collider2D() {
    // Normally OnDisable/OnDestroyed have cleaned up already; this covers a
    // component that is deleted without them.
    if (impl->body) {
        if (impl->attached) PhysicsBackend::Unregister(impl->attached->impl->colliders, this);
        // Without a world the Box2D pointers must not be followed, so only the records are
        // cleared.
        if (b2World* w = PhysicsBackend::World()) {
            if (impl->ownStatic)
                w->DestroyBody(impl->ownStatic);
            else
                for (b2Fixture* f : impl->fixtures)
                    impl->body->DestroyFixture(f);
        }
        impl->Forget();
    }
    PhysicsBackend::ForgetCollider(this);
    PhysicsBackend::Unregister(PhysicsBackend::Colliders(), this);
}

// Does not rebuild by itself: a subclass calls this first, reads its own settings and then
// rebuilds once with everything in place.
void Collider2D::Load(const nlohmann::json& data, LoadContext& ctx) {
    using namespace PhysicsBackend;
    const std::string where = ctx.source + " " + TypeName();
    ReadBool(data, "isTrigger", isTrigger, where);
    ReadFloat(data, "friction", friction, where);
    ReadFloat(data, "bounciness", bounciness, where);
    ReadFloat(data, "density", density, where);
    if (data.contains("offset")) offset = Json::ToVec2(data["offset"], offset);
}

void Collider2D::Dump(nlohmann::json& out) const {
    out["isTrigger"] = isTrigger;
    out["friction"] = friction;
    out["bounciness"] = bounciness;
    out["density"] = density;
    out["offset"] = Json::From(offset);
    out["hasShape"] = HasShape();
}

void Collider2D::OnAwake() {
    auto& list = PhysicsBackend::Colliders();
    // Unregister removes one match only, so a second entry would stay behind as a dangling pointer
    // after the collider is gone.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    impl->awoken = true;
}

void Collider2D::OnEnable() {
    impl->active = true;
    Rebuild();
}

void Collider2D::OnDisable() {
    impl->active = false;
    Rebuild(); // takes the shapes out while hidden
}

void Collider2D::OnDestroyed() {
    // With the flags cleared first, Rebuild stops after taking the shapes out.
    impl->active = false;
    impl->awoken = false;
    Rebuild();
    PhysicsBackend::Unregister(PhysicsBackend::Colliders(), this);
}

void Collider2D::OnTransformChanged() {
    auto& im = *impl;
    if (!im.body) return;
    if (im.attached != AttachedBody()) { // moved under another body
        Rebuild();
        return;
    }
    // A static body of our own is moved rather than rebuilt. The object is then its own frame, so
    // the relative pose below is zero and only a change of scale leads to new fixtures.
    if (im.ownStatic) {
        if (!PhysicsBackend::PoseFits(*gameObject)) return;
        Vec3 p = gameObject->Position();
        im.ownStatic->SetTransform({p.x, p.y}, gameObject->Rotation().AngleZ());
    }
    const GameObject& frameObj = im.attached ? *im.attached->gameObject : *gameObject;
    RelativePose rp = PoseIn(*gameObject, frameObj);
    Vec3 s = gameObject->LossyScale();
    // A child that rides along with its rigid body keeps the same relative pose, so its fixtures
    // and their contacts survive the movement.
    if (!Near(rp.position.x, im.builtPosition.x) || !Near(rp.position.y, im.builtPosition.y) ||
        !NearAngle(rp.angle, im.builtAngle) || !Near(s.x, im.builtScale.x) || !Near(s.y, im.builtScale.y))
        Rebuild();
}

namespace {
// Rebuild's first step: the old shapes come out of the world.
void TakeShapesOut(Collider2D& c, b2World* w) {
    auto& im = *c.impl;
    if (!im.body) return;
    Rigidbody2D* rb = im.attached;
    if (rb) PhysicsBackend::Unregister(rb->impl->colliders, &c);
    if (w) {
        if (im.ownStatic)
            w->DestroyBody(im.ownStatic);
        else
            for (b2Fixture* f : im.fixtures)
                im.body->DestroyFixture(f);
    }
    im.Forget();
    PhysicsBackend::ForgetCollider(&c); // after the fixtures: their end reports are dropped too
    if (rb) rb->impl->ApplyMass();
}

// The body the new shapes go on: the rigid body's (whose frame they are placed in,
// `frameObj`), or a static one of the collider's own; null when there is none to be had.
b2Body* BodyToBuildOn(Collider2D& c, b2World* w, Rigidbody2D* rb, GameObject*& frameObj) {
    auto& im = *c.impl;
    frameObj = c.gameObject;
    if (rb && rb->impl->body) {
        frameObj = rb->gameObject;
        im.attached = rb;
        rb->impl->colliders.push_back(&c);
        return rb->impl->body;
    }
    if (!PhysicsBackend::PoseFits(*c.gameObject)) return nullptr;
    b2BodyDef d;
    d.type = b2_staticBody;
    Vec3 p = c.gameObject->Position();
    d.position = {p.x, p.y};
    d.angle = c.gameObject->Rotation().AngleZ();
    return im.ownStatic = w->CreateBody(&d);
}
} // namespace

void Collider2D::Rebuild() {
    auto& im = *impl;
    b2World* w = PhysicsBackend::World();
    TakeShapesOut(*this, w);
    if (!im.awoken || !im.active || !w) return;

    // Then build them where they belong now.
    Rigidbody2D* rb = AttachedBody();
    if (rb) {
        if (!rb->impl->awoken) return; // that body gathers its colliders when it wakes
        rb->impl->EnsureBody(*rb);     // may rebuild us onto the new body
        if (im.body) return;
    }
    GameObject* frameObj = nullptr;
    b2Body* body = BodyToBuildOn(*this, w, rb, frameObj);
    if (!body) return;
    im.body = body;

    ShapeBuilder sb;
    sb.object = gameObject;
    sb.frame = BodyFrame::Of(*frameObj);
    sb.body = body;
    sb.def.friction = friction;
    sb.def.restitution = bounciness;
    sb.def.density = density;
    sb.def.isSensor = isTrigger;
    sb.def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    sb.out = &im.fixtures;
    BuildShapes(sb);

    RelativePose rp = PoseIn(*gameObject, *frameObj);
    im.builtPosition = rp.position;
    im.builtAngle = rp.angle;
    im.builtScale = gameObject->LossyScale();
    if (rb) rb->impl->ApplyMass();
}

bool Collider2D::HasShape() const { return !impl->fixtures.empty(); }

bool Collider2D::WorldBounds(Rect& out) const {
    if (impl->fixtures.empty()) return false;
    // Starts inside out, so the first fixture's box replaces both corners.
    b2Vec2 lo{FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX};
    for (b2Fixture* f : impl->fixtures) {
        const b2Transform& xf = f->GetBody()->GetTransform();
        for (int32 c = 0; c < f->GetShape()->GetChildCount(); ++c) {
            b2AABB b;
            f->GetShape()->ComputeAABB(&b, xf, c);
            lo = b2Min(lo, b.lowerBound);
            hi = b2Max(hi, b.upperBound);
        }
    }
    // Corner plus size: lo (1, 2) and hi (4, 6) become {1, 2, 3, 4}.
    out = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return true;
}

bool Collider2D::Overlaps(const Collider2D& other, float slack) const {
    for (b2Fixture* a : impl->fixtures)
        for (b2Fixture* b : other.impl->fixtures)
            for (int32 i = 0; i < a->GetShape()->GetChildCount(); ++i)
                for (int32 j = 0; j < b->GetShape()->GetChildCount(); ++j) {
                    // Distance of the cores against the rounding radii: how deep they overlap.
                    b2DistanceInput in;
                    in.proxyA.Set(a->GetShape(), i);
                    in.proxyB.Set(b->GetShape(), j);
                    in.transformA = a->GetBody()->GetTransform();
                    in.transformB = b->GetBody()->GetTransform();
                    in.useRadii = false;
                    b2SimplexCache cache;
                    // A count of 0 tells b2Distance that there is no earlier result to start from;
                    // the struct does not set it itself.
                    cache.count = 0;
                    b2DistanceOutput out;
                    b2Distance(&out, &cache, &in);
                    // Two circles of radius 0.5 with centres 0.8 apart overlap by 0.2, which
                    // passes a slack of 0.1. Cores that intersect have distance 0, so the depth
                    // measured here is at most the sum of the radii.
                    if (in.proxyA.m_radius + in.proxyB.m_radius - out.distance > slack) return true;
                }
    return false;
}

// Starts at the collider's own object, so a rigid body there wins over one on a parent. It may be
// asleep or without a b2Body still; Rebuild deals with that.
Rigidbody2D* Collider2D::AttachedBody() const {
    for (GameObject* o = gameObject; o; o = o->Parent())
        if (auto* rb = o->GetComponent<Rigidbody2D>()) return rb;
    return nullptr;
}

void Collider2D::SetTrigger(bool trigger) {
    if (trigger == isTrigger) return;
    isTrigger = trigger;
    // New fixtures: overlapping bodies end their old contact and begin the new
    // kind at the next step (a solid overlap reports a contact, a trigger an entry).
    if (impl->body) Rebuild();
}

void Collider2D::SetFriction(float f) {
    // Stored even when there are no fixtures, since the next Rebuild takes it from here.
    friction = f;
    for (b2Fixture* fx : impl->fixtures)
        fx->SetFriction(f);
    if (impl->body) ResetContacts(impl->body, true, false);
}

void Collider2D::SetBounciness(float b) {
    bounciness = b;
    for (b2Fixture* fx : impl->fixtures)
        fx->SetRestitution(b);
    if (impl->body) ResetContacts(impl->body, false, true);
}

void Collider2D::SetDensity(float d) {
    // The negated test also turns away NaN, which d < 0 would let through.
    if (!(d >= 0) || !std::isfinite(d)) {
        Log::Error(PhysicsBackend::Describe(*this) + ": density must be 0 or more, got " + std::to_string(d));
        return;
    }
    density = d;
    for (b2Fixture* fx : impl->fixtures)
        fx->SetDensity(d);
    // Box2D does not recompute a body's mass when a fixture's density changes, so it has to be
    // asked for here.
    if (impl->attached) impl->attached->impl->ApplyMass();
}

void Collider2D::SetOffset(Vec2 o) {
    offset = o;
    if (impl->body) Rebuild();
}
