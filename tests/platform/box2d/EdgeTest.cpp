// The drawn line's collider: two-sided segments, its radius, fast bodies, and
// the stand-by trigger that becomes solid at round start.
#include "PhysicsTestKit.h"

#include <cmath>

namespace {

using Edges = PhysicsFixture;

// Points every 5 cm along y = 0, as a finger draws them (with repeats).
std::vector<Vec2> DrawnLine(float from, float to) {
    std::vector<Vec2> pts;
    for (float x = from; x <= to + 1e-4f; x += 0.05f) {
        pts.push_back({x, 0.002f * std::sin(x * 7)});
        if (int(x * 20) % 7 == 0) pts.push_back(pts.back()); // a finger that paused
    }
    return pts;
}

TEST_F(Edges, BlocksFromBothSidesAndItsRadiusCounts) {
    struct Case {
        float side; // +1 from above, -1 from below
        float edgeRadius;
    } cases[] = {{1, 0}, {-1, 0}, {1, 0.02f}, {-1, 0.02f}, {1, 0.2f}, {-1, 0.2f}};
    for (auto c : cases) {
        GameObject* line = Edge("Line", {{-3, 0}, {0, 0}, {3, 0}}, c.edgeRadius);
        GameObject* ball = Ball("Ball", {0.5f, 1 * c.side});
        ball->AddComponent<ConstantForce2D>()->force = {0, -2 * c.side};
        Frames(120);
        float rest = c.side * (0.25f + c.edgeRadius);
        EXPECT_NEAR(ball->Position().y, rest, 0.01) << "side " << c.side << " radius " << c.edgeRadius;
        S().Destroy(line);
        S().Destroy(ball);
        Frames(1);
    }
}

TEST_F(Edges, FastBodiesNeverTunnelThroughTheThinLine) {
    world.SetGravity({0, -9.81f});
    Edge("Line", DrawnLine(-6, 6), 0.02f);
    for (float speed : {10.0f, 20.0f, 30.0f, 40.0f})
        for (float deg : {-90.0f, -60.0f, -30.0f, -10.0f, 90.0f, 45.0f}) {
            float side = deg < 0 ? 1.0f : -1.0f; // diving from above or shot up from below
            float a = deg * 3.14159265f / 180;
            GameObject* ball =
                Ball("Bullet", {0, 0.6f * side}, 0.25f, {speed * std::cos(a), speed * std::sin(a)});
            Recorder* r = Listen(ball);
            bool crossed = false;
            for (int i = 0; i < 60 && !crossed; ++i) {
                Frames(1);
                Vec3 p = ball->Position();
                if (std::fabs(p.x) < 5.5f && p.y * side < 0) crossed = true;
            }
            EXPECT_FALSE(crossed) << "speed " << speed << " angle " << deg;
            EXPECT_GE(r->collisions.size(), 1u) << "speed " << speed << " angle " << deg;
            S().Destroy(ball);
            Frames(1);
        }
}

TEST_F(Edges, FacesPushedIntoTheLineFromBothSidesNeverMeetThroughIt) {
    // The game's hardest push: a face at the top speed a force machine's ball reaches
    // (force 6 on mass 1 against damping 0.3, about 20 units a second) driven on by a
    // face's push of 6 and by the faces queued behind it, from both sides at once.
    struct Case {
        float x, gap, speed; // where they hit, how far apart their near edges start, how fast
        int queued;          // faces pushing behind each one
        float lineEnd;       // the line runs from -3 to here
        bool meet;
    } cases[] = {
        {0.03f, 0.6f, 20, 0, 3, false}, // onto a segment
        {0.05f, 0.6f, 20, 4, 3, false}, // onto a joint, four faces pushing behind
        {0.5f, 0.6f, 6, 0, 3, false},
        {0.1f, -0.01f, 0, 0, 3, false}, // the line drawn through the hair's breadth they overlap
        {0.4f, 0.6f, 20, 0, 0, true},   // beside the line's end they do meet
    };
    for (auto c : cases) {
        std::string what = "x " + std::to_string(c.x) + " gap " + std::to_string(c.gap) + " speed " +
                           std::to_string(c.speed) + " queued " + std::to_string(c.queued);
        GameObject* line = Edge("Line", DrawnLine(-3, c.lineEnd), 0.02f);
        std::vector<GameObject*> all;
        GameObject* faces[2];
        Recorder* heard[2];
        for (int i = 0; i < 2; ++i) {
            float side = i == 0 ? 1.0f : -1.0f;
            for (int k = 0; k <= c.queued; ++k) {
                float y = side * (0.25f + c.gap / 2 + 0.55f * float(k));
                GameObject* f = Ball(i == 0 ? "Boy" : "Girl", {c.x, y}, 0.25f, {0, -c.speed * side});
                Body(f)->SetLinearDamping(1);
                f->AddComponent<ConstantForce2D>()->force = {0, -6 * side};
                all.push_back(f);
                if (k == 0) {
                    faces[i] = f;
                    heard[i] = Listen(f);
                }
            }
        }
        bool crossed = false;
        for (int f = 0; f < 120; ++f) {
            Frames(1);
            crossed = crossed || faces[0]->Position().y < 0 || faces[1]->Position().y > 0;
        }
        bool met = false;
        for (auto* r : heard)
            for (auto& hit : r->collisions)
                met = met || hit.other == faces[0] || hit.other == faces[1];
        if (!c.meet) {
            EXPECT_FALSE(crossed) << what;
        }
        EXPECT_EQ(met, c.meet) << what;
        S().Destroy(line);
        for (auto* f : all)
            S().Destroy(f);
        Frames(1);
    }
}

TEST_F(Edges, RollingAlongTheLineIsOneContact) {
    // Segment after segment, yet the ball began touching the line only once.
    world.SetGravity({0, -9.81f});
    std::vector<Vec2> straight;
    for (int i = 0; i <= 240; ++i)
        straight.push_back({-6 + 0.05f * i, 0});
    GameObject* line = Edge("Line", straight, 0.02f);
    GameObject* ball = Ball("Ball", {-5, 0.3f});
    ball->AddComponent<ConstantForce2D>()->force = {0.3f, 0};
    Recorder* r = Listen(ball);
    Frames(180);
    EXPECT_GT(ball->Position().x, -3); // rolled across dozens of segments
    EXPECT_NEAR(ball->Position().y, 0.27f, 0.02);
    ASSERT_EQ(r->collisions.size(), 1u);
    EXPECT_EQ(r->collisions[0].other, line);
}

TEST_F(Edges, StandByTriggerLetsBodiesThroughUntilTheLineBecomesSolid) {
    world.SetGravity({0, -9.81f});
    GameObject* line = S().CreateObject("Line");
    auto* edge = line->AddComponent<EdgeCollider2D>();
    edge->SetTrigger(true);
    edge->SetPoints({{11, 0}, {11, 0.01f}}); // parked off to the side while drawing
    std::vector<Vec2> drawn = {{-2, 0}, {0, -0.1f}, {2, 0}};
    GameObject* early = Ball("Early", {0, 1});
    Frames(60);
    EXPECT_LT(early->Position().y, -1); // nothing there yet
    // Round start: reset, the drawn points, the radius, solid.
    edge->Reset();
    edge->SetPoints(drawn);
    edge->SetEdgeRadius(0.02f);
    edge->SetTrigger(false);
    nlohmann::json dump;
    edge->Dump(dump);
    EXPECT_EQ(dump["pointCount"], 3);
    EXPECT_EQ(dump["isTrigger"], false);
    GameObject* ball = Ball("Ball", {0, 1});
    Recorder* r = Listen(ball);
    Frames(120);
    EXPECT_NEAR(ball->Position().y, -0.1f + 0.27f, 0.03);
    EXPECT_EQ(r->collisions.size(), 1u);
    EXPECT_EQ(r->collisions[0].other, line);
}

} // namespace
