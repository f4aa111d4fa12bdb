// Rigid body on a Box2D body. Settings live in Impl so they can be set before
// a world exists; the body is made when the component wakes up (or when a world
// appears later) and follows the object's pose when code moves it.
#include "platform/Log.h"
#include "platform/box2d/PhysicsInternal.h"

#include <cmath>
#include <numbers>

TWINKISS_COMPONENT(Rigidbody2D);

namespace {
// Degrees per radian, about 57.3. Angular velocity is in degrees at the public methods and in
// radians in Impl and Box2D.
constexpr float DEG = 180.0f / std::numbers::pi_v<float>;

b2BodyType ToB2(BodyType t) {
    switch (t) {
    case BodyType::Kinematic:
        return b2_kinematicBody;
    case BodyType::Static:
        return b2_staticBody;
    default:
        return b2_dynamicBody;
    }
}
const char* Name(BodyType t) {
    switch (t) {
    case BodyType::Kinematic:
        return "Kinematic";
    case BodyType::Static:
        return "Static";
    default:
        return "Dynamic";
    }
}

// Box2D aborts on a body setting that is not a number, or on a negative damping: such a
// value (a damaged file) is refused with a line naming the object, and the old one stays.
bool Takes(const GameObject* o, const char* what, float v, bool negativeToo = true) {
    if (std::isfinite(v) && (negativeToo || v >= 0)) return true;
    Log::Error("Rigidbody2D on '" + (o ? o->Name() : std::string("?")) + "': " + what + " must be " +
               (negativeToo ? "a finite number" : "0 or more") + ", got " + std::to_string(v));
    return false;
}

// Colliders below obj (obj included) that should ride on body.
void CollectColliders(GameObject* obj, Rigidbody2D* body, std::vector<Collider2D*>& out) {
    for (auto* c : obj->GetComponents<Collider2D>())
        if (c->AttachedBody() == body) out.push_back(c);
    // A child with a Rigidbody2D of its own is skipped with its whole subtree, so the walk stops
    // where another body takes over.
    for (auto* child : obj->Children())
        if (!child->GetComponent<Rigidbody2D>()) CollectColliders(child, body, out);
}
} // namespace

void Rigidbody2D::Impl::EnsureBody(Rigidbody2D& self) {
    if (body || !awoken) return;
    b2World* w = PhysicsBackend::World();
    if (!w || !PhysicsBackend::PoseFits(*self.gameObject)) return;
    Vec3 pos = self.gameObject->Position();
    b2BodyDef d;
    d.type = ToB2(type);
    d.position = {pos.x, pos.y};
    d.angle = self.gameObject->Rotation().AngleZ();
    d.linearVelocity = PhysicsBackend::ToB2(velocity);
    d.angularVelocity = angularVelocity;
    d.linearDamping = linearDamping;
    d.angularDamping = angularDamping;
    d.allowSleep = allowSleep;
    d.awake = awake;
    d.fixedRotation = fixedRotation;
    // Not a bullet: Box2D sweeps every moving body against static and kinematic ones
    // anyway (the drawn line, walls), which is where a fast face could tunnel. A bullet
    // is swept against every other moving body too, at a cost growing with the square
    // of the bodies, and no body here moves half a face's width in one step.
    d.bullet = false;
    d.enabled = simulated && active;
    d.gravityScale = gravityScale;
    d.userData.pointer = reinterpret_cast<uintptr_t>(&self);
    body = w->CreateBody(&d);
    syncedPosition = d.position;
    syncedAngle = d.angle;
    z = pos.z;
    // Colliders that were on a static body of their own (or on a parent's body)
    // move over to this one.
    std::vector<Collider2D*> riders;
    CollectColliders(self.gameObject, &self, riders);
    for (auto* c : riders)
        if (c->impl->attached != &self) c->Rebuild();
    ApplyMass();
}

// Detaches the colliders, frees the body, then clears the pointer. A second call does nothing,
// which matters because both OnDestroyed and the destructor come here.
void Rigidbody2D::Impl::DestroyBody() {
    if (!body) return;
    auto riders = std::move(colliders);
    colliders.clear();
    for (auto* c : riders)
        c->impl->Forget(); // the fixtures go with the body
    // Box2D destroys fixtures and contacts along with the body, so the colliders must have let go
    // of their fixtures by now. Without a world there is nothing to destroy and the pointer is
    // just cleared.
    if (b2World* w = PhysicsBackend::World()) w->DestroyBody(body);
    for (auto* c : riders)
        PhysicsBackend::ForgetCollider(c);
    body = nullptr;
}

// Gives a dynamic body the mass that was set, keeping the weight distribution of its shapes. It
// must run again after anything that makes Box2D recompute the mass data.
void Rigidbody2D::Impl::ApplyMass() {
    if (!body || body->GetType() != b2_dynamicBody) return;
    // Starts again from the shapes' own densities, so that repeated calls do not scale an already
    // scaled mass.
    body->ResetMassData();
    if (!hasMass) return;
    b2MassData md;
    body->GetMassData(&md);
    float c2 = b2Dot(md.center, md.center);
    float inertia = md.mass > 0 ? (md.I - md.mass * c2) * (mass / md.mass) : 0;
    md.I = inertia > 0 ? inertia + mass * c2 : 0;
    md.mass = mass;
    body->SetMassData(&md);
}

Rigidbody2D::Rigidbody2D() : impl(std::make_unique<Impl>()) {}

Rigidbody2D::~Rigidbody2D() {
    impl->DestroyBody();
    PhysicsBackend::Unregister(PhysicsBackend::Bodies(), this);
}

void Rigidbody2D::Load(const nlohmann::json& data, LoadContext& ctx) {
    using namespace PhysicsBackend;
    const std::string where = ctx.source + " Rigidbody2D";
    if (auto it = data.find("bodyType"); it != data.end()) {
        std::string t = it->is_string() ? it->get<std::string>() : "";
        if (t == "Dynamic")
            SetType(BodyType::Dynamic);
        else if (t == "Kinematic")
            SetType(BodyType::Kinematic);
        else if (t == "Static")
            SetType(BodyType::Static);
        else
            Log::Error(where + ": unknown bodyType " + it->dump() + " (Dynamic, Kinematic or Static)");
    }
    // Left unset here: b and f are used only after ReadBool or ReadFloat returned true. The
    // setters store into Impl, so loading works with or without a body.
    bool b;
    float f;
    if (ReadBool(data, "simulated", b, where)) SetSimulated(b);
    if (ReadFloat(data, "mass", f, where)) SetMass(f);
    if (ReadFloat(data, "gravityScale", f, where)) SetGravityScale(f);
    if (ReadFloat(data, "linearDamping", f, where)) SetLinearDamping(f);
    if (ReadFloat(data, "angularDamping", f, where)) SetAngularDamping(f);
    if (ReadBool(data, "fixedRotation", b, where)) SetFixedRotation(b);
    if (data.contains("velocity")) SetVelocity(Json::ToVec2(data["velocity"]));
    if (ReadFloat(data, "angularVelocity", f, where)) SetAngularVelocity(f);
    // Read after the velocities: Box2D wakes a body that is given a nonzero velocity, and putting
    // it to sleep clears both velocities.
    if (auto it = data.find("sleepMode"); it != data.end()) {
        std::string m = it->is_string() ? it->get<std::string>() : "";
        if (m == "NeverSleep")
            impl->allowSleep = false;
        else if (m == "StartAsleep")
            impl->awake = false;
        else if (m != "StartAwake")
            Log::Error(where + ": unknown sleepMode " + it->dump() +
                       " (StartAwake, StartAsleep or NeverSleep)");
        if (impl->body) {
            impl->body->SetSleepingAllowed(impl->allowSleep);
            impl->body->SetAwake(impl->awake);
        }
    }
}

void Rigidbody2D::Dump(nlohmann::json& out) const {
    out["velocity"] = Json::From(Velocity());
    out["angularVelocity"] = AngularVelocity();
    out["awake"] = IsAwake();
    out["simulated"] = Simulated();
    out["bodyType"] = Name(Type());
    out["mass"] = Mass();
    out["gravityScale"] = GravityScale();
}

void Rigidbody2D::OnAwake() {
    auto& list = PhysicsBackend::Bodies();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    if (!impl->constantForce) impl->constantForce = gameObject->GetComponent<ConstantForce2D>();
    // Has to come before EnsureBody, which does nothing while awoken is false.
    impl->awoken = true;
    impl->EnsureBody(*this);
}

void Rigidbody2D::OnEnable() {
    impl->active = true;
    // Another try for a body that OnAwake could not make; it does nothing if there is one.
    impl->EnsureBody(*this);
    impl->UpdateEnabled();
}

void Rigidbody2D::OnDisable() {
    // Keeps velocity, pose and sleep state, so the body comes back as it was.
    impl->active = false;
    impl->UpdateEnabled();
}

void Rigidbody2D::OnDestroyed() {
    impl->DestroyBody();
    impl->awoken = false;
    PhysicsBackend::Unregister(PhysicsBackend::Bodies(), this);
}

void Rigidbody2D::OnTransformChanged() {
    // Without a body there is nothing to move, as EnsureBody reads the pose when it makes one. A
    // pose that PoseFits rejects leaves the body where it was.
    if (!impl->body || !PhysicsBackend::PoseFits(*gameObject)) return;
    // A teleport: the body keeps its velocity.
    Vec3 pos = gameObject->Position();
    float angle = gameObject->Rotation().AngleZ();
    impl->body->SetTransform({pos.x, pos.y}, angle);
    impl->syncedPosition = impl->body->GetPosition();
    impl->syncedAngle = impl->body->GetAngle();
    impl->z = pos.z;
}

bool Rigidbody2D::Simulated() const { return impl->simulated; }
void Rigidbody2D::SetSimulated(bool s) {
    impl->simulated = s;
    impl->UpdateEnabled();
}

bool Rigidbody2D::IsAwake() const { return impl->body ? impl->body->IsAwake() : impl->awake; }
void Rigidbody2D::WakeUp() {
    impl->awake = true;
    if (impl->body) impl->body->SetAwake(true);
}
void Rigidbody2D::Sleep() {
    impl->awake = false;
    if (impl->body) impl->body->SetAwake(false);
    // Box2D zeroes a body's velocities when it is put to sleep; the stored ones follow, so that a
    // body made later does not start out moving.
    impl->velocity = {};
    impl->angularVelocity = 0;
}

Vec2 Rigidbody2D::Velocity() const {
    return impl->body ? PhysicsBackend::FromB2(impl->body->GetLinearVelocity()) : impl->velocity;
}
void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!Takes(gameObject, "velocity", v.x) || !Takes(gameObject, "velocity", v.y)) return;
    impl->velocity = v;
    if (impl->body) impl->body->SetLinearVelocity(PhysicsBackend::ToB2(v));
}
float Rigidbody2D::AngularVelocity() const {
    return (impl->body ? impl->body->GetAngularVelocity() : impl->angularVelocity) * DEG;
}
void Rigidbody2D::SetAngularVelocity(float degPerSecond) {
    if (!Takes(gameObject, "angularVelocity", degPerSecond)) return;
    // 90 degrees per second is stored as about 1.571 radians per second, and AngularVelocity turns
    // it back into 90.
    impl->angularVelocity = degPerSecond / DEG;
    if (impl->body) impl->body->SetAngularVelocity(impl->angularVelocity);
}

float Rigidbody2D::Mass() const {
    // Box2D reports 0 for a static or kinematic body, so those show the mass that was set, or 0 if
    // none was.
    if (impl->body && impl->body->GetType() == b2_dynamicBody) return impl->body->GetMass();
    return impl->hasMass ? impl->mass : 0.0f;
}
void Rigidbody2D::SetMass(float mass) {
    // Written as a negation so that NaN is refused too; infinity needs the second test.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Error("Rigidbody2D on '" + (gameObject ? gameObject->Name() : std::string("?")) +
                   "': mass must be a positive number, got " + std::to_string(mass));
        return;
    }
    impl->hasMass = true;
    impl->mass = mass;
    impl->ApplyMass();
}

float Rigidbody2D::GravityScale() const { return impl->gravityScale; }
void Rigidbody2D::SetGravityScale(float s) {
    if (!Takes(gameObject, "gravityScale", s)) return;
    impl->gravityScale = s;
    if (impl->body) impl->body->SetGravityScale(s);
}
float Rigidbody2D::LinearDamping() const { return impl->linearDamping; }
void Rigidbody2D::SetLinearDamping(float d) {
    if (!Takes(gameObject, "linearDamping", d, false)) return;
    impl->linearDamping = d;
    if (impl->body) impl->body->SetLinearDamping(d);
}
float Rigidbody2D::AngularDamping() const { return impl->angularDamping; }
void Rigidbody2D::SetAngularDamping(float d) {
    if (!Takes(gameObject, "angularDamping", d, false)) return;
    impl->angularDamping = d;
    if (impl->body) impl->body->SetAngularDamping(d);
}
bool Rigidbody2D::FixedRotation() const { return impl->fixedRotation; }
void Rigidbody2D::SetFixedRotation(bool fixed) {
    impl->fixedRotation = fixed;
    if (!impl->body) return;
    impl->body->SetFixedRotation(fixed); // resets the mass data
    impl->ApplyMass();
}
BodyType Rigidbody2D::Type() const { return impl->type; }
void Rigidbody2D::SetType(BodyType type) {
    impl->type = type;
    if (!impl->body) return;
    impl->body->SetType(ToB2(type));
    impl->ApplyMass();
}

void Rigidbody2D::AddForce(Vec2 force) {
    // The force is dropped when there is no body or it is disabled; otherwise the true wakes a
    // sleeping one.
    if (impl->body && impl->body->IsEnabled())
        impl->body->ApplyForceToCenter(PhysicsBackend::ToB2(force), true);
}
