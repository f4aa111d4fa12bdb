#pragma once
// 2D physics: rigid bodies, constant forces, colliders and the world that steps
// them. Backed by Box2D in platform/box2d; no Box2D type appears here.
#include "platform/Engine.h"
#include "platform/Scene.h"

#include <memory>
#include <vector>

struct ShapeBuilder; // backend detail: turns a collider's settings into shapes

enum class BodyType { Dynamic, Kinematic, Static };

class Rigidbody2D : public Component {
  public:
    Rigidbody2D();
    ~Rigidbody2D() override;
    const char* TypeName() const override { return "Rigidbody2D"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void OnAwake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyed() override;
    void OnTransformChanged() override;

    // A body that is not simulated takes no part in the physics at all.
    bool Simulated() const;
    void SetSimulated(bool simulated);
    bool IsAwake() const;
    void WakeUp();
    void Sleep();

    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    float AngularVelocity() const; // degrees per second
    void SetAngularVelocity(float degPerSecond);
    float Mass() const;
    void SetMass(float mass); // overrides the mass the colliders' density gives
    float GravityScale() const;
    void SetGravityScale(float scale);
    float LinearDamping() const;
    void SetLinearDamping(float d);
    float AngularDamping() const;
    void SetAngularDamping(float d);
    bool FixedRotation() const;
    void SetFixedRotation(bool fixed);
    BodyType Type() const;
    void SetType(BodyType type);
    void AddForce(Vec2 force); // for the next physics step only

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// A force applied at every physics step while set (a force, not an impulse).
// Needs a Rigidbody2D on the same object; moves only dynamic, simulated bodies.
class ConstantForce2D : public Component {
  public:
    const char* TypeName() const override { return "ConstantForce2D"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void OnAwake() override;
    void OnDestroyed() override;
    Vec2 force{};
};

class Collider2D : public Component {
  public:
    Collider2D();
    ~Collider2D() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void OnAwake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyed() override;
    void OnTransformChanged() override;

    bool IsTrigger() const { return isTrigger; }
    void SetTrigger(bool trigger); // switchable at run time
    float Friction() const { return friction; }
    void SetFriction(float f);
    float Bounciness() const { return bounciness; }
    void SetBounciness(float b);
    float Density() const { return density; }
    void SetDensity(float d);
    Rigidbody2D* AttachedBody() const; // this object's body or the nearest parent's
    Vec2 Offset() const { return offset; }
    void SetOffset(Vec2 o);
    // False while the collider has no shape in the world (bad settings, hidden,
    // or no PhysicsWorld).
    bool HasShape() const;
    // Where the shapes lie now, as the world sees them (also while not simulated):
    // their bounding box, and whether they overlap another collider's shapes deeper
    // than `slack` (shapes that only touch do not). False for a collider without shape.
    bool WorldBounds(Rect& out) const;
    bool Overlaps(const Collider2D& other, float slack = 0.02f) const;

    // Rebuilds the shape from the current settings and the object's scale.
    void Rebuild();
    // Backend: adds this collider's shapes, given in the object's local space.
    virtual void BuildShapes(ShapeBuilder& builder) const = 0;

    struct Impl;
    std::unique_ptr<Impl> impl;

  protected:
    bool isTrigger = false;
    float friction = 0.4f, bounciness = 0.0f, density = 1.0f;
    Vec2 offset{};
};

class CircleCollider2D : public Collider2D {
  public:
    const char* TypeName() const override { return "CircleCollider2D"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void BuildShapes(ShapeBuilder& builder) const override;
    float radius = 0.5f; // scaled by the larger of the object's x and y scale; Rebuild() after a change
};

class BoxCollider2D : public Collider2D {
  public:
    const char* TypeName() const override { return "BoxCollider2D"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void BuildShapes(ShapeBuilder& builder) const override;
    Vec2 size{1, 1}; // Rebuild() after changing size or edgeRadius
    float edgeRadius = 0.0f;
};

class PolygonCollider2D : public Collider2D {
  public:
    const char* TypeName() const override { return "PolygonCollider2D"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void BuildShapes(ShapeBuilder& builder) const override;
    // Convex, 3 to 8 points, counter-clockwise or clockwise; bad shapes log an error.
    void SetPoints(std::vector<Vec2> pts);
    const std::vector<Vec2>& Points() const { return points; }

  private:
    std::vector<Vec2> points;
};

// A polyline of two-sided segments with a rounding radius.
class EdgeCollider2D : public Collider2D {
  public:
    const char* TypeName() const override { return "EdgeCollider2D"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void BuildShapes(ShapeBuilder& builder) const override;
    // Fewer than 2 points logs an error and leaves the collider without shape.
    void SetPoints(std::vector<Vec2> pts);
    const std::vector<Vec2>& Points() const { return points; }
    float EdgeRadius() const { return edgeRadius; }
    void SetEdgeRadius(float r);
    // Back to the default two-point shape with radius 0.
    void Reset();

  private:
    std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
    float edgeRadius = 0;
};

// The world that steps every body of the current scene. Created by the app (or
// a test) and added to the engine as a system.
class PhysicsWorld : public EngineSystem {
  public:
    explicit PhysicsWorld(Vec2 gravity = {0, -9.81f});
    ~PhysicsWorld() override;
    static PhysicsWorld* Current();

    // Constant forces, world step, transform sync, then buffered reports:
    // contact-begin to both objects, trigger-enter, trigger-stay.
    void FixedStep(float dt) override;
    bool Busy() const override; // some body is awake and moving
    Vec2 Gravity() const;
    void SetGravity(Vec2 g);
    // Trigger pairs overlapping now (each gets trigger-stay reports every step).
    size_t TriggerPairCount() const;
    int velocityIterations = 8, positionIterations = 3;

    struct Impl;
    std::unique_ptr<Impl> impl;

  private:
    void Release(); // drops every body (world replaced or gone)
    void Adopt();   // gives bodies to components awoken before the world existed
};
