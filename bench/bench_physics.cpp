// One physics step of a level-sized world: 20 pushed emoji-sized balls, 10
// walls and a 300-point drawn line. Our layer (forces, step, pose sync, reports)
// against Box2D alone on the same world. Each iteration plays STEPS steps from
// a fresh world so both sides see the same motion; "step" is the time per step.
#include "PhysicsBenchKit.h"
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
// At 60 steps a second this is 4 seconds of motion per iteration. Report multiplies by it, so both
// benchmarks must play exactly this many steps.
constexpr int STEPS = 240;
constexpr float DT = 1.0f / 60;
constexpr float RADIUS = 0.25f;

struct Layout {
    struct Ball {
        Vec2 pos, force;
    };
    struct Box {
        Vec2 pos, size;
    };
    std::vector<Ball> balls;
    std::vector<Box> walls;
    std::vector<Vec2> line;
};

// Built once, on the first call, and then only read, so both worlds start from identical positions
// and forces.
const Layout& TheLayout() {
    static const Layout layout = [] {
        Layout l;
        for (int i = 0; i < 20; ++i) {
            float a = i * 0.9f;
            // The pushes all have length 2 and turn by 0.9 radians from ball to ball. Neighbours
            // are 0.45 apart in x and at least 0.3 in y, so about 0.54 between centres: more than
            // two radii, and no two balls start overlapped.
            l.balls.push_back(
                {{-4.5f + 0.45f * i, 2.0f + 0.3f * float(i % 3)}, {2 * std::cos(a), 2 * std::sin(a)}});
        }
        l.walls = {{{0, -3}, {11, 0.2f}},     {{0, 3.5f}, {11, 0.2f}},    {{-5.5f, 0}, {0.2f, 7}},
                   {{5.5f, 0}, {0.2f, 7}},    {{-3, -1.5f}, {1, 0.2f}},   {{3, -1.5f}, {1, 0.2f}},
                   {{0, 1}, {0.2f, 0.6f}},    {{-2, 2.5f}, {0.6f, 0.2f}}, {{2, 2.5f}, {0.6f, 0.2f}},
                   {{0, -2.4f}, {0.4f, 0.4f}}};
        for (int i = 0; i < 300; ++i) { // a finger-drawn wave across the room
            // Dividing by 299, not 300, puts the last point at exactly x = 5; the 300 points make
            // 299 segments.
            float x = -5 + 10.0f * i / 299;
            l.line.push_back({x, 0.3f * std::sin(x * 1.3f) - 0.2f});
        }
        return l;
    }();
    return layout;
}

// Through the engine's components and PhysicsWorld::FixedStep.
struct OurWorld {
    // Declared before world, so it is built first and destroyed last.
    Engine engine;
    PhysicsWorld world;
    OurWorld() {
        const Layout& l = TheLayout();
        Scene& s = engine.GetScene();
        for (auto& b : l.balls) {
            GameObject* o = s.CreateObject("EmojBall");
            o->SetPosition(b.pos);
            o->AddComponent<Rigidbody2D>();
            auto* c = o->AddComponent<CircleCollider2D>();
            c->radius = RADIUS;
            c->SetBounciness(0.3f);
            c->Rebuild();
            o->AddComponent<ConstantForce2D>()->force = b.force;
        }
        for (auto& w : l.walls) {
            GameObject* o = s.CreateObject("Wall");
            o->SetPosition(w.pos);
            auto* c = o->AddComponent<BoxCollider2D>();
            c->size = w.size;
            c->Rebuild();
        }
        GameObject* line = s.CreateObject("Line");
        auto* e = line->AddComponent<EdgeCollider2D>();
        e->SetPoints(l.line);
        e->SetEdgeRadius(0.02f);
    }
};

// The same bodies made straight in Box2D; forces applied by hand.
struct RawWorld {
    // Gravity is spelled out here while OurWorld takes PhysicsWorld's default; the comparison
    // needs the two to agree.
    b2World world{{0, -9.81f}};
    std::vector<std::pair<b2Body*, b2Vec2>> pushed;
    RawWorld() {
        const Layout& l = TheLayout();
        RawBody face;
        face.restitution = 0.3f;
        for (auto& b : l.balls)
            pushed.push_back({RawBall(world, b.pos, RADIUS, face), {b.force.x, b.force.y}});
        for (auto& w : l.walls)
            RawWall(world, w.pos, w.size);
        RawLine(world, l.line, 0.02f);
    }
    void Step() {
        // Box2D clears the forces after each step, so they are applied again before every one.
        // Passing true wakes a sleeping body, so a pushed ball keeps costing time.
        for (auto& [body, force] : pushed)
            body->ApplyForceToCenter(force, true);
        world.Step(DT, 8, 3);
    }
};

void Report(benchmark::State& state) {
    // The rate is steps per second and kInvert turns it into seconds per step: 10 iterations are
    // 2400 steps, and if they took 1.2 s the rate is 2000 and the counter shows 0.0005 s.
    state.counters["step"] = benchmark::Counter(double(state.iterations()) * STEPS,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhysicsStep_OurLayer(benchmark::State& state) {
    Log::SetEcho(false);
    TimeFreshWorlds(
        state, STEPS, [&] { return std::make_unique<OurWorld>(); },
        [](OurWorld& x) { x.world.FixedStep(DT); });
    Report(state);
}
BENCHMARK(BM_PhysicsStep_OurLayer)->Unit(benchmark::kMillisecond);

void BM_PhysicsStep_RawBox2D(benchmark::State& state) {
    // Step applies the forces as well, so their cost is counted on this side too.
    TimeFreshWorlds(
        state, STEPS, [&] { return std::make_unique<RawWorld>(); }, [](RawWorld& x) { x.Step(); });
    Report(state);
}
BENCHMARK(BM_PhysicsStep_RawBox2D)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
