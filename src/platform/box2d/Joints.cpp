// Hinge and rope joints on Box2D's revolute and distance joints. Both tie a body
// to one static ground body that the world keeps for them; when Box2D destroys
// a joint with one of its bodies, the world's destruction listener tells us.
#include "platform/Joints.h"

#include "platform/box2d/PhysicsInternal.h"

#include <cmath>
#include <numbers>

TWINKISS_COMPONENT(HingeJoint2D);
TWINKISS_COMPONENT(RopeJoint2D);

namespace {
constexpr float DEG = 180.0f / std::numbers::pi_v<float>;

// The ground body is told apart from the others by this address in its user data.
char groundMark;

// Looks the ground body up in the world's own list at each call instead of caching it, so a
// replaced world gets a ground body of its own. The first call in a world creates it.
b2Body* Ground(b2World& w) {
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
        if (b->GetUserData().pointer == reinterpret_cast<uintptr_t>(&groundMark)) return b;
    b2BodyDef d;
    d.type = b2_staticBody;
    d.userData.pointer = reinterpret_cast<uintptr_t>(&groundMark);
    return w.CreateBody(&d);
}

b2Body* BodyOf(Rigidbody2D* rb) { return rb && rb->impl ? rb->impl->body : nullptr; }
} // namespace

namespace PhysicsBackend {
// Box2D is already destroying the joint here, so the slot only forgets it; a pointer left behind
// would be destroyed a second time by the slot's Destroy.
void JointGone(b2Joint* joint) {
    if (auto* slot = reinterpret_cast<JointSlot*>(joint->GetUserData().pointer)) slot->joint = nullptr;
}

// A slot holds one joint at most: the former one goes first, and stays gone even if the new one
// can't be made. The joint keeps this slot's address for JointGone, so the slot must not move
// while the joint lives.
bool JointSlot::Make(b2JointDef& def) {
    Destroy();
    b2World* w = World();
    if (!w) return false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    joint = w->CreateJoint(&def);
    return joint != nullptr;
}

// Can be called repeatedly. Box2D doesn't notify the destruction listener for an explicit
// DestroyJoint, so the pointer is cleared here; without a world the joint is gone already.
void JointSlot::Destroy() {
    if (!joint) return;
    if (b2World* w = World()) w->DestroyJoint(joint);
    joint = nullptr;
}

b2Body* GroundBody() {
    b2World* w = World();
    return w ? Ground(*w) : nullptr;
}
} // namespace PhysicsBackend

// ---------------------------------------------------------------- hinge

struct HingeJoint2D::Impl {
    PhysicsBackend::JointSlot slot;
    // Limits outlive the joint: they can be set before Connect, which copies them into the
    // definition, and they apply again after a reconnect.
    bool limited = false;
    float lower = 0, upper = 0; // degrees
    b2RevoluteJoint* Joint() const { return static_cast<b2RevoluteJoint*>(slot.joint); }
};

HingeJoint2D::HingeJoint2D() : impl(std::make_unique<Impl>()) {}
HingeJoint2D::~HingeJoint2D() { impl->slot.Destroy(); }
void HingeJoint2D::OnDestroyed() { impl->slot.Destroy(); }

void HingeJoint2D::Load(const nlohmann::json& data, LoadContext& ctx) {
    float lo = 0, hi = 0;
    const std::string where = ctx.source + " HingeJoint2D";
    bool a = PhysicsBackend::ReadFloat(data, "lowerAngle", lo, where);
    bool b = PhysicsBackend::ReadFloat(data, "upperAngle", hi, where);
    // One key is enough; the other bound is then 0, so an upperAngle of 45 alone gives 0..45. With
    // neither key the present limits stay.
    if (a || b) SetLimits(lo, hi);
}

void HingeJoint2D::Dump(nlohmann::json& out) const {
    out["connected"] = Connected();
    out["angle"] = Angle();
    if (impl->limited) out["limits"] = {impl->lower, impl->upper};
}

// The range must contain 0 because the pose at connection counts as angle 0. So -30..45 is
// accepted, while 10..45 and 0..0 are refused, and a refusal keeps the former limits.
bool HingeJoint2D::SetLimits(float lowerDegrees, float upperDegrees) {
    if (!(std::isfinite(lowerDegrees) && std::isfinite(upperDegrees) && lowerDegrees <= 0 &&
          upperDegrees >= 0 && lowerDegrees < upperDegrees)) {
        Log::Error((gameObject ? gameObject->Path() : std::string("?")) + ": hinge limits " +
                   std::to_string(lowerDegrees) + ".." + std::to_string(upperDegrees) +
                   " refused (need lower <= 0 <= upper, lower < upper)");
        return false;
    }
    impl->limited = true;
    impl->lower = lowerDegrees;
    impl->upper = upperDegrees;
    if (auto* j = impl->Joint()) {
        j->SetLimits(lowerDegrees / DEG, upperDegrees / DEG);
        j->EnableLimit(true);
    }
    return true;
}

void HingeJoint2D::ClearLimits() {
    impl->limited = false;
    if (auto* j = impl->Joint()) j->EnableLimit(false);
}

bool HingeJoint2D::HasLimits() const { return impl->limited; }
float HingeJoint2D::LowerLimit() const { return impl->lower; }
float HingeJoint2D::UpperLimit() const { return impl->upper; }

// Pins the body at its present position and takes its present rotation as angle 0: connected at 30
// degrees and turned to 50, it reads 20. A hinge that is already connected is left as it is,
// without a new pivot or zero.
bool HingeJoint2D::Connect() {
    if (impl->slot.joint) return true;
    b2Body* body = gameObject ? BodyOf(gameObject->GetComponent<Rigidbody2D>()) : nullptr;
    b2Body* ground = PhysicsBackend::GroundBody();
    if (!body || !ground) return false;
    b2RevoluteJointDef def;
    def.Initialize(ground, body, body->GetPosition());
    def.enableLimit = impl->limited;
    def.lowerAngle = impl->lower / DEG;
    def.upperAngle = impl->upper / DEG;
    return impl->slot.Make(def);
}

bool HingeJoint2D::Connected() const { return impl->slot.joint != nullptr; }
void HingeJoint2D::Disconnect() { impl->slot.Destroy(); }
// Also 0 without a joint, so only Connected() tells a resting hinge from a missing one.
float HingeJoint2D::Angle() const {
    auto* j = impl->Joint();
    return j ? j->GetJointAngle() * DEG : 0.0f;
}

// ---------------------------------------------------------------- rope

struct RopeJoint2D::Impl {
    PhysicsBackend::JointSlot slot;
    Ref<Rigidbody2D> held;
    Vec2 anchor{};
    float length = 0;
};

RopeJoint2D::RopeJoint2D() : impl(std::make_unique<Impl>()) {}
RopeJoint2D::~RopeJoint2D() { impl->slot.Destroy(); }
void RopeJoint2D::OnDestroyed() { impl->slot.Destroy(); }

void RopeJoint2D::Dump(nlohmann::json& out) const {
    out["connected"] = Connected();
    out["anchor"] = {impl->anchor.x, impl->anchor.y};
    out["length"] = impl->length;
}

// Unlike the hinge, connecting again replaces the present rope. Bad arguments or a missing body
// return before Make, so they leave the old rope tied.
bool RopeJoint2D::Connect(Rigidbody2D* body, Vec2 anchor, float length) {
    const std::string where = gameObject ? gameObject->Path() : std::string("?");
    if (!(std::isfinite(length) && length > 0 && std::isfinite(anchor.x) && std::isfinite(anchor.y))) {
        Log::Error(where + ": a rope needs a finite anchor and a length above 0, got " + std::to_string(length));
        return false;
    }
    b2Body* b = BodyOf(body);
    b2Body* ground = PhysicsBackend::GroundBody();
    if (!b || !ground) return false;
    b2DistanceJointDef def;
    def.Initialize(ground, b, PhysicsBackend::ToB2(anchor), b->GetPosition());
    // Initialize sets the lengths to the present distance, which would act as a rigid rod. With a
    // minimum of 0 and a maximum of 5, a body 2 away moves freely until it is 5 from the anchor.
    def.minLength = 0;
    def.maxLength = length;
    def.length = length;
    def.stiffness = 0; // no spring: only the upper limit acts, as a rope does
    def.damping = 0;
    if (!impl->slot.Make(def)) return false;
    // Recorded only once the joint exists.
    impl->held = body;
    impl->anchor = anchor;
    impl->length = length;
    return true;
}

bool RopeJoint2D::Connected() const { return impl->slot.joint != nullptr && impl->held.Get(); }
void RopeJoint2D::Disconnect() { impl->slot.Destroy(); }
Rigidbody2D* RopeJoint2D::Held() const { return impl->slot.joint ? impl->held.Get() : nullptr; }
// Anchor and length keep their last values after the rope is gone, whereas Held() turns null.
Vec2 RopeJoint2D::Anchor() const { return impl->anchor; }
float RopeJoint2D::Length() const { return impl->length; }
