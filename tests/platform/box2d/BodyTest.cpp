// Rigid bodies: hiding, simulated flag, teleports, constant forces, sleep,
// scale, attachment to a parent body and settings from template data.
#include "PhysicsTestKit.h"

namespace {

using Bodies = PhysicsFixture;

TEST_F(Bodies, HiddenBodyLeavesTheSimulationAndComesBackAsItWas) {
    GameObject* ball = Ball("Ball", {0, 0}, 0.25f, {2, 1});
    Body(ball)->SetAngularVelocity(90);
    Frames(30);
    Vec3 at = ball->Position();
    Vec2 v = Body(ball)->Velocity();
    float w = Body(ball)->AngularVelocity();
    ball->SetActive(false);
    Frames(30);
    EXPECT_EQ(ball->Position(), at);
    // A ball rolling through the hidden one's place meets nothing.
    GameObject* other = Ball("Other", {at.x - 2, at.y}, 0.25f, {4, 0});
    Recorder* r = Listen(other);
    Frames(60);
    EXPECT_TRUE(r->collisions.empty());
    EXPECT_NEAR(Body(other)->Velocity().x, 4, 1e-4);
    S().Destroy(other);
    Frames(1);

    ball->SetActive(true);
    EXPECT_EQ(Body(ball)->Velocity(), v);
    EXPECT_EQ(Body(ball)->AngularVelocity(), w);
    EXPECT_EQ(ball->Position(), at);
    Frames(30);
    EXPECT_NEAR(ball->Position().x, at.x + 1, 1e-3);
}

TEST_F(Bodies, NotSimulatedBodyTakesNoPartAtAll) {
    world.SetGravity({0, -9.81f});
    GameObject* ball = Ball("Ball", {0, 0});
    auto* cf = ball->AddComponent<ConstantForce2D>();
    cf->force = {5, 0};
    Body(ball)->SetSimulated(false);
    GameObject* hitter = Ball("Hitter", {-2, 0}, 0.25f, {5, 0});
    Body(hitter)->SetGravityScale(0);
    Frames(60);
    EXPECT_EQ(ball->Position(), Vec3(0, 0, 0));
    EXPECT_GT(hitter->Position().x, 1); // went straight through
    Body(ball)->SetSimulated(true);
    Frames(30);
    EXPECT_LT(ball->Position().y, -0.5);
    EXPECT_GT(ball->Position().x, 0.5);
}

TEST_F(Bodies, TeleportFromCodeKeepsVelocity) {
    GameObject* ball = Ball("Ball", {0, 0}, 0.25f, {3, -1});
    Frames(10);
    ball->SetPosition({10, 5, 0});
    ball->SetRotation(Quat::FromAngleZ(1.0f));
    Frames(1);
    EXPECT_NEAR(ball->Position().x, 10 + 3.0 / 60, 1e-3);
    EXPECT_NEAR(ball->Position().y, 5 - 1.0 / 60, 1e-3);
    EXPECT_NEAR(Body(ball)->Velocity().x, 3, 1e-4);
    EXPECT_NEAR(Body(ball)->Velocity().y, -1, 1e-4);
    EXPECT_NEAR(ball->Rotation().AngleZ(), 1.0f, 1e-4);
    // Moving the parent moves a child's body too.
    GameObject* parent = S().CreateObject("Parent");
    GameObject* child = Ball("Child", {0, 0}, 0.25f, {1, 0});
    child->SetParent(parent);
    parent->SetPosition({-5, 0, 0});
    Frames(1);
    EXPECT_NEAR(child->Position().x, -5 + 1.0 / 60, 1e-3);
}

// Something that turns the body upright at every physics step, as a rolling machine does.
struct KeepUpright : Behaviour {
    const char* TypeName() const override { return "KeepUpright"; }
    void FixedUpdate() override { gameObject->SetRotation(Quat::Identity()); }
};

TEST_F(Bodies, RotationResetEveryStepHoldsABodyUpright) {
    world.SetGravity({0, -9.81f});
    Wall("Slope", {0, -1}, {10, 0.2f})->SetRotation(Quat::FromAngleZ(-0.3f));
    GameObject* ball = Ball("Ball", {-2, 0});
    ball->AddComponent<KeepUpright>();
    float maxTurn = 0;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        // What is left is the one step of turning after the reset.
        float oneStep = std::fabs(Body(ball)->AngularVelocity()) * 3.14159265f / 180 / 60;
        maxTurn = std::max(maxTurn, std::fabs(ball->Rotation().AngleZ()) - oneStep);
    }
    EXPECT_GT(ball->Position().x, -1.5); // it still rolls down
    EXPECT_LT(maxTurn, 1e-3);
}

TEST_F(Bodies, ConstantForceAcceleratesByForceOverMass) {
    struct Case {
        float mass, force;
    } cases[] = {{1, 2}, {2, 4}, {0.5f, 1}, {4, 1}};
    for (auto c : cases) {
        GameObject* o = Ball("Pushed", {0, 0});
        Body(o)->SetMass(c.mass);
        o->AddComponent<ConstantForce2D>()->force = {c.force, 0};
        Frames(60);
        EXPECT_NEAR(Body(o)->Mass(), c.mass, 1e-5);
        EXPECT_NEAR(Body(o)->Velocity().x, c.force / c.mass, 0.01) << "mass " << c.mass;
        S().Destroy(o);
        Frames(1);
    }
    // Without a mass setting the colliders' density gives it: pi r^2 at density 1.
    GameObject* o = Ball("Dense", {0, 0}, 0.5f);
    o->AddComponent<ConstantForce2D>()->force = {0, 1};
    float mass = 3.14159265f * 0.25f;
    EXPECT_NEAR(Body(o)->Mass(), mass, 1e-3);
    Frames(60);
    EXPECT_NEAR(Body(o)->Velocity().y, 1 / mass, 0.01);
    // Clearing the force leaves the body coasting, it no longer speeds up.
    o->GetComponent<ConstantForce2D>()->force = {};
    float v = Body(o)->Velocity().y;
    Frames(30);
    EXPECT_NEAR(Body(o)->Velocity().y, v, 1e-4);
}

TEST_F(Bodies, HiddenBodyIsNotPushed) {
    GameObject* o = Ball("Pushed", {0, 0});
    o->AddComponent<ConstantForce2D>()->force = {1, 0};
    o->SetActive(false);
    Frames(30);
    o->SetActive(true);
    EXPECT_EQ(Body(o)->Velocity(), Vec2(0, 0));
}

TEST_F(Bodies, SleepAndWake) {
    GameObject* o = Ball("Ball", {0, 0}, 0.25f, {1, 0});
    auto* rb = Body(o);
    EXPECT_TRUE(rb->IsAwake());
    rb->Sleep();
    EXPECT_FALSE(rb->IsAwake());
    Frames(30);
    EXPECT_EQ(o->Position(), Vec3(0, 0, 0));
    // A push on a sleeping body wakes it: a pushed body never rests.
    auto* cf = o->AddComponent<ConstantForce2D>();
    cf->force = {1, 0};
    Frames(2);
    EXPECT_TRUE(rb->IsAwake());
    // Push removed and put to sleep, as a round reset does: it stays put.
    cf->force = {};
    rb->Sleep();
    Vec3 at = o->Position();
    Frames(30);
    EXPECT_FALSE(rb->IsAwake());
    EXPECT_FALSE(world.Busy()); // nothing moves: no frames needed for physics
    EXPECT_EQ(o->Position(), at);
    // A hit wakes a sleeper.
    Ball("Hitter", {at.x - 2, at.y}, 0.25f, {5, 0});
    Frames(60);
    EXPECT_TRUE(rb->IsAwake());
    EXPECT_TRUE(world.Busy());
    EXPECT_GT(o->Position().x, at.x + 0.1);
}

TEST_F(Bodies, ColliderFollowsTheObjectScale) {
    world.SetGravity({0, -9.81f});
    Wall("Floor", {0, -0.1f}, {10, 0.2f});
    GameObject* o = Ball("Ball", {0, 2}, 0.25f);
    o->SetLocalScale({2, 2, 1});
    Frames(90);
    EXPECT_NEAR(o->Position().y, 0.5f, 0.02);
    // A parent's scale counts too (lossy scale), also when it changes later.
    GameObject* parent = S().CreateObject("Big");
    GameObject* b = Ball("Inner", {2, 2}, 0.25f);
    b->SetParent(parent);
    parent->SetLocalScale({1.5f, 1.5f, 1});
    EXPECT_NEAR(b->Position().x, 3, 1e-5);
    Frames(120);
    EXPECT_NEAR(b->Position().y, 0.375f, 0.02);
}

TEST_F(Bodies, ColliderWithoutBodyRidesOnTheParentsBodyOrStandsStill) {
    // A child circle on a moving body moves with it and makes it heavier.
    GameObject* cart = Ball("Cart", {0, 0}, 0.25f, {1, 0});
    GameObject* bump = S().CreateObject("Bump", cart);
    bump->SetLocalPosition({0, 1, 0});
    auto* c = bump->AddComponent<CircleCollider2D>();
    c->radius = 0.25f;
    c->Rebuild();
    EXPECT_EQ(c->AttachedBody(), Body(cart));
    EXPECT_NEAR(Body(cart)->Mass(), 2 * 3.14159265f * 0.0625f, 1e-3);
    GameObject* target = Wall("Target", {3, 1}, {0.2f, 0.2f});
    Recorder* r = Listen(bump);
    Frames(180);
    EXPECT_EQ(r->collisions.size(), 1u); // the bump, one unit up, hit the raised target
    EXPECT_EQ(r->collisions[0].other, target);
    // A collider on its own is a static obstacle that code can move.
    EXPECT_EQ(target->GetComponent<Collider2D>()->AttachedBody(), nullptr);
    EXPECT_TRUE(target->GetComponent<Collider2D>()->HasShape());
}

TEST_F(Bodies, SettingsFromTemplateData) {
    Template tpl{"Prefab/SandboxBall", nlohmann::json::parse(R"({
        "name": "Ball", "position": [1, 2, 0],
        "components": [
            {"type": "CircleCollider2D", "radius": 0.3, "isTrigger": false, "friction": 0.2,
             "bounciness": 0.6, "density": 1, "offset": [0, 0]},
            {"type": "Rigidbody2D", "simulated": false, "mass": 2, "gravityScale": 0,
             "linearDamping": 0.2, "angularDamping": 0.1, "fixedRotation": true, "bodyType": "Dynamic"},
            {"type": "ConstantForce2D", "force": [0, -3]}
        ]})")};
    GameObject* o = S().Instantiate(tpl);
    ASSERT_NE(o, nullptr);
    auto* rb = Body(o);
    auto* c = o->GetComponent<CircleCollider2D>();
    EXPECT_FALSE(rb->Simulated());
    EXPECT_NEAR(rb->Mass(), 2, 1e-5);
    EXPECT_EQ(rb->GravityScale(), 0);
    EXPECT_NEAR(rb->LinearDamping(), 0.2f, 1e-6);
    EXPECT_TRUE(rb->FixedRotation());
    EXPECT_EQ(c->AttachedBody(), rb);
    EXPECT_NEAR(c->Bounciness(), 0.6f, 1e-6);
    nlohmann::json dump;
    rb->Dump(dump);
    o->GetComponent<ConstantForce2D>()->Dump(dump);
    c->Dump(dump);
    EXPECT_EQ(dump["simulated"], false);
    EXPECT_EQ(dump["bodyType"], "Dynamic");
    EXPECT_EQ(dump["force"], Json::From(Vec2(0, -3)));
    EXPECT_EQ(dump["isTrigger"], false);
    EXPECT_EQ(dump["hasShape"], true);
    Frames(30);
    EXPECT_EQ(o->Position(), Vec3(1, 2, 0)); // not simulated yet
    rb->SetSimulated(true);
    Frames(60);
    // a = F/m = -1.5 with damping 0.2: v(1 s) = -1.5 (1 - e^-0.2) / 0.2
    EXPECT_NEAR(rb->Velocity().y, -1.5 * (1 - std::exp(-0.2)) / 0.2, 0.02);
}

TEST_F(Bodies, WorldMadeAfterTheObjectsPicksThemUp) {
    engine.RemoveSystem(&world);
    GameObject* o;
    {
        // Objects built while another world is live, then that world goes away.
        o = Ball("Early", {0, 0}, 0.25f, {1, 0});
    }
    PhysicsWorld* before = PhysicsWorld::Current();
    ASSERT_EQ(before, &world);
    {
        PhysicsWorld second({0, 0});
        engine.AddSystem(&second);
        EXPECT_EQ(PhysicsWorld::Current(), &second);
        Frames(60);
        EXPECT_NEAR(o->Position().x, 1, 1e-3);
        EXPECT_TRUE(o->GetComponent<Collider2D>()->HasShape());
    }
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
    EXPECT_FALSE(o->GetComponent<Collider2D>()->HasShape());
    Frames(10); // no world: nothing moves, nothing breaks
    EXPECT_NEAR(o->Position().x, 1, 1e-3);
}

} // namespace
