// A push that lasts: PhysicsWorld applies it before every step to the body on
// the same object.
#include "platform/box2d/PhysicsInternal.h"

TWINKISS_COMPONENT(ConstantForce2D);

void ConstantForce2D::Load(const nlohmann::json& data, LoadContext& ctx) {
    if (data.contains("force")) force = Json::ToVec2(data["force"], force);
}

void ConstantForce2D::Dump(nlohmann::json& out) const { out["force"] = Json::From(force); }

void ConstantForce2D::OnAwake() {
    // A body added later picks the force up when it wakes.
    if (auto* rb = gameObject->GetComponent<Rigidbody2D>()) rb->impl->constantForce = this;
}

void ConstantForce2D::OnDestroyed() {
    if (auto* rb = gameObject->GetComponent<Rigidbody2D>())
        if (rb->impl->constantForce == this) rb->impl->constantForce = nullptr;
}
