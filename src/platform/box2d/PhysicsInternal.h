#pragma once
// What the Box2D backend's files share: the implementation records behind the
// physics components and the world, and the registries that tie them together.
#include "platform/Log.h"
#include "platform/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace PhysicsBackend {
b2World* World(); // the live world, or nullptr when no PhysicsWorld exists
inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

// Every awoken physics component, so a world made after the scene can pick them up.
std::vector<Rigidbody2D*>& Bodies();
std::vector<Collider2D*>& Colliders();
template <class T> void Unregister(std::vector<T*>& list, T* item) {
    for (auto& p : list)
        if (p == item) {
            p = list.back();
            list.pop_back();
            return;
        }
}

// A collider's fixtures are gone: forget its trigger pairs and queued reports.
void ForgetCollider(Collider2D* collider);

// Box2D aborts on a body placed at a position or an angle that is not a number (a damaged
// file put an object at 1e39): such a body is not made or not moved, with a line saying why.
inline bool PoseFits(const GameObject& o) {
    Vec3 p = o.Position();
    float angle = o.Rotation().AngleZ();
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(angle)) return true;
    Log::Error(o.Path() + ": no physics body at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
               ") turned by " + std::to_string(angle) + " radians: not a number");
    return false;
}

// Template settings: a value of the wrong kind is an error line, never an exception.
inline bool ReadFloat(const nlohmann::json& d, const char* key, float& out, const std::string& where) {
    auto it = d.find(key);
    if (it == d.end()) return false;
    if (!it->is_number()) {
        Log::Error(where + ": '" + key + "' should be a number, got " + it->dump());
        return false;
    }
    out = it->get<float>();
    return true;
}
inline bool ReadBool(const nlohmann::json& d, const char* key, bool& out, const std::string& where) {
    auto it = d.find(key);
    if (it == d.end()) return false;
    if (!it->is_boolean()) {
        Log::Error(where + ": '" + key + "' should be true or false, got " + it->dump());
        return false;
    }
    out = it->get<bool>();
    return true;
}
// [[x,y], ...]; false (with an error line) when any entry is not a pair of numbers.
bool ReadPoints(const nlohmann::json& d, const char* key, std::vector<Vec2>& out, const std::string& where);
// A convex polygon Box2D accepts: 3 to 8 distinct points with an area; else why not.
bool CheckPolygon(const b2Vec2* pts, int count, std::string& why);
// "/Level/Wall BoxCollider2D", for error lines.
std::string Describe(const Component& c);

// Where a joint component keeps its Box2D joint; cleared when Box2D destroys the
// joint with one of its bodies (JointGone, from the world's destruction listener).
struct JointSlot {
    b2Joint* joint = nullptr;
    bool Make(b2JointDef& def); // replaces any joint held
    void Destroy();
};
void JointGone(b2Joint* joint);
b2Body* GroundBody(); // the static body joints pin to; nullptr without a world
} // namespace PhysicsBackend

// The rigid frame a collider's shapes are expressed in (a body's position and angle).
struct BodyFrame {
    Vec2 position{};
    float angle = 0;
    static BodyFrame Of(const GameObject& obj) { return {obj.Position().XY(), obj.Rotation().AngleZ()}; }
    Vec2 ToLocal(Vec2 world) const {
        Vec2 d = world - position;
        float c = std::cos(angle), s = std::sin(angle);
        return {c * d.x + s * d.y, -s * d.x + c * d.y};
    }
};

// Handed to a collider to turn its settings into Box2D fixtures on a body.
struct ShapeBuilder {
    const GameObject* object = nullptr; // the collider's object
    BodyFrame frame;                    // the body the fixtures go on
    b2Body* body = nullptr;
    b2FixtureDef def;
    std::vector<b2Fixture*>* out = nullptr;

    // A point of the collider's object space (offset included by the caller) in body space.
    b2Vec2 Point(Vec2 local) const {
        return PhysicsBackend::ToB2(frame.ToLocal(object->TransformPoint(Vec3(local)).XY()));
    }
    float RadiusScale() const {
        Vec3 s = object->LossyScale();
        return std::max(std::fabs(s.x), std::fabs(s.y));
    }
    void Add(const b2Shape& shape) {
        // A scale far beyond the screen (a damaged file) would give an infinite mass, which Box2D
        // meets with an abort: such a shape is left out, with a line saying why.
        constexpr float FAR = 1e6f;
        b2MassData mass;
        shape.ComputeMass(&mass, def.density);
        bool ok = std::isfinite(mass.mass) && std::isfinite(mass.I);
        b2Transform identity;
        identity.SetIdentity();
        for (int32 i = 0; ok && i < shape.GetChildCount(); ++i) {
            b2AABB box;
            shape.ComputeAABB(&box, identity, i);
            ok = box.lowerBound.x > -FAR && box.lowerBound.y > -FAR && box.upperBound.x < FAR &&
                 box.upperBound.y < FAR;
        }
        if (!ok) {
            Log::Error(object->Path() + ": a collider shape reaches beyond a million units (scale " +
                       std::to_string(object->LossyScale().x) + ", " +
                       std::to_string(object->LossyScale().y) + "); the collider has no shape");
            return;
        }
        def.shape = &shape;
        out->push_back(body->CreateFixture(&def));
    }
};

struct Rigidbody2D::Impl {
    b2Body* body = nullptr;
    bool awoken = false, active = false;
    bool simulated = true, awake = true, allowSleep = true, fixedRotation = false;
    bool hasMass = false;
    float mass = 1, gravityScale = 1, linearDamping = 0, angularDamping = 0.05f;
    BodyType type = BodyType::Dynamic;
    Vec2 velocity{};
    float angularVelocity = 0; // radians per second, as Box2D keeps it
    ConstantForce2D* constantForce = nullptr;
    std::vector<Collider2D*> colliders; // attached to this body
    b2Vec2 syncedPosition{};
    float syncedAngle = 0, z = 0;

    void EnsureBody(Rigidbody2D& self);
    void DestroyBody();
    void ApplyMass();
    void UpdateEnabled() {
        if (body) body->SetEnabled(simulated && active);
    }
    void Forget() { // the world went away with every body in it; keep its motion for the next one
        if (body) {
            velocity = PhysicsBackend::FromB2(body->GetLinearVelocity());
            angularVelocity = body->GetAngularVelocity();
            awake = body->IsAwake();
        }
        body = nullptr;
        colliders.clear();
    }
};

struct Collider2D::Impl {
    bool awoken = false, active = false;
    b2Body* body = nullptr;          // the body the fixtures are on
    b2Body* ownStatic = nullptr;     // a static body of our own when no rigid body is around
    Rigidbody2D* attached = nullptr; // the rigid body we are attached to, if any
    std::vector<b2Fixture*> fixtures;
    // Where the shapes were built: our pose in the body's frame and our scale.
    Vec2 builtPosition{};
    float builtAngle = 0;
    Vec3 builtScale{1, 1, 1};

    void Forget() {
        body = ownStatic = nullptr;
        attached = nullptr;
        fixtures.clear();
    }
};
