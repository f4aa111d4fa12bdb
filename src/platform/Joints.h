#pragma once
// Joints: bodies held to fixed points of the world. Backed by Box2D in
// platform/box2d; no Box2D type appears here.
#include "platform/Physics.h"

#include <memory>

// Pins the Rigidbody2D on the same object to the world at the object's position:
// the body turns about that point and cannot leave it, freely or between two
// angles. The pin is made by Connect (once the body exists) and holds until the
// component or the body goes.
class HingeJoint2D : public Component {
  public:
    HingeJoint2D();
    ~HingeJoint2D() override;
    const char* TypeName() const override { return "HingeJoint2D"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void OnDestroyed() override;

    // Degrees about the angle the body has when pinned, lower <= 0 <= upper;
    // anything else is refused with an error line. Applies at once when pinned.
    bool SetLimits(float lowerDegrees, float upperDegrees);
    void ClearLimits();
    bool HasLimits() const;
    float LowerLimit() const;
    float UpperLimit() const;

    bool Connect(); // true when pinned (now or before); false while there is no body
    bool Connected() const;
    void Disconnect();
    float Angle() const; // degrees turned since pinned (0 when not pinned)

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// A rope from a fixed point of the world to a body (on any object): the body
// moves freely within `length` of the point and is held there when it would
// go farther; a rope never pushes.
class RopeJoint2D : public Component {
  public:
    RopeJoint2D();
    ~RopeJoint2D() override;
    const char* TypeName() const override { return "RopeJoint2D"; }
    void Dump(nlohmann::json& out) const override;
    void OnDestroyed() override;

    // Ties `body` to `anchor` by a rope of `length` (finite, above 0); the body
    // may start anywhere within reach. False (with an error line) when it cannot.
    bool Connect(Rigidbody2D* body, Vec2 anchor, float length);
    bool Connected() const;
    void Disconnect();
    Rigidbody2D* Held() const; // the body tied, while the rope holds
    Vec2 Anchor() const;
    float Length() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};
