// Physics at scale: 100, 1,000 and 5,000 pushed emoji-sized faces in a walled room
// that grows with them (the same crowding at every size), crossed by drawn lines,
// through the engine's components and PhysicsWorld::FixedStep. "step" is the time
// of one physics step; "per_nlogn" divides it by n·log2(n), so a cost that grows no
// faster than n·log n keeps that figure level (or falling) from row to row.
// BM_Crowd_RawBox2D plays the same room in Box2D alone: ccd 0 as the game (moving
// bodies swept against static ones), 1 with every face a bullet (swept against the
// other faces too, as the game had it), 2 without any sweeping (for comparison only:
// a fast face could pass through a line).
#include "PhysicsBenchKit.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
constexpr int STEPS = 60;
constexpr float DT = 1.0f / 60;
constexpr float RADIUS = 0.25f, PUSH = 6;

struct Room {
    struct Face {
        Vec2 pos, force;
    };
    float half = 0; // the room is a square of side 2 * half
    std::vector<Face> faces;
    std::vector<std::vector<Vec2>> lines;
};

// One face per 1.5 square units on a jittered grid. Calm: every face is pushed down
// onto a drawn wave under its block of 4 x 4 faces (levels side by side: small heaps
// on lines, nothing fast). Crowd: each face pushed one of four ways, one short wave
// per 25 faces; head-on crowds fling faces past the speed where they could tunnel.
// The walls come in pieces a level's size, so no one body's share grows with the room.
Room MakeRoom(int n, bool crowd) {
    Room r;
    int side = int(std::ceil(std::sqrt(double(n))));
    float spacing = std::sqrt(1.5f);
    r.half = side * spacing / 2 + 1;
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    auto unit = [&next] { return float(next() % 1000) / 1000; };
    auto at = [&](float col, float row) {
        return Vec2{-r.half + 1 + spacing * (col + 0.5f), -r.half + 1 + spacing * (row + 0.5f)};
    };
    for (int i = 0; i < n; ++i) {
        Vec2 p = at(float(i % side), float(i / side));
        p.x += 0.2f * (unit() - 0.5f);
        static const Vec2 pushes[] = {{0, -PUSH}, {0, PUSH}, {PUSH, 0}, {-PUSH, 0}};
        r.faces.push_back({p, pushes[crowd ? next() % 4 : 0]});
    }
    auto wave = [](Vec2 start, float length) {
        std::vector<Vec2> pts;
        for (float d = 0; d <= length; d += 0.1f)
            pts.push_back({start.x + d, start.y + 0.15f * std::sin(1.3f * d)});
        return pts;
    };
    if (crowd) {
        for (int i = 0; i < (n + 24) / 25; ++i)
            r.lines.push_back(
                wave({-r.half + 2 + unit() * (2 * r.half - 10), -r.half + 2 + unit() * (2 * r.half - 4)}, 6));
    } else {
        for (int row = 0; row < side; row += 4)
            for (int col = 0; col < side; col += 4)
                r.lines.push_back(wave(at(float(col) - 0.6f, float(row) - 0.8f), 4 * spacing + 0.2f));
    }
    return r;
}

struct Wall {
    Vec2 centre, size;
};
// The room's four sides in pieces of about 8 units.
std::vector<Wall> WallsOf(const Room& r) {
    std::vector<Wall> walls;
    int pieces = std::max(1, int(2 * r.half / 8));
    float len = 2 * r.half / float(pieces);
    for (int i = 0; i < pieces; ++i) {
        float along = -r.half + len * (float(i) + 0.5f);
        for (float sign : {-1.0f, 1.0f}) {
            walls.push_back({{along, sign * r.half}, {len, 0.4f}});
            walls.push_back({{sign * r.half, along}, {0.4f, len}});
        }
    }
    return walls;
}

const Room& RoomOf(int n, bool crowd) {
    static std::vector<std::pair<int, std::unique_ptr<Room>>> rooms;
    int key = crowd ? -n : n;
    for (auto& [k, room] : rooms)
        if (k == key) return *room;
    rooms.push_back({key, std::make_unique<Room>(MakeRoom(n, crowd))});
    return *rooms.back().second;
}

struct OurRoom {
    Engine engine;
    PhysicsWorld world{{0, 0}};
    explicit OurRoom(const Room& r) {
        Scene& s = engine.GetScene();
        for (auto& f : r.faces) {
            GameObject* o = s.CreateObject("Face");
            o->SetPosition(f.pos);
            auto* rb = o->AddComponent<Rigidbody2D>();
            rb->SetLinearDamping(1);
            auto* c = o->AddComponent<CircleCollider2D>();
            c->radius = RADIUS;
            c->SetBounciness(0.15f);
            c->Rebuild();
            o->AddComponent<ConstantForce2D>()->force = f.force;
        }
        for (const Wall& w : WallsOf(r)) {
            GameObject* o = s.CreateObject("Wall");
            o->SetPosition(w.centre);
            auto* b = o->AddComponent<BoxCollider2D>();
            b->size = w.size;
            b->Rebuild();
        }
        for (auto& l : r.lines) {
            auto* e = s.CreateObject("Line")->AddComponent<EdgeCollider2D>();
            e->SetPoints(l);
            e->SetEdgeRadius(0.02f);
        }
    }
};

struct RawRoom {
    b2World world{{0, 0}};
    std::vector<std::pair<b2Body*, b2Vec2>> pushed;
    RawRoom(const Room& r, int ccd) {
        world.SetContinuousPhysics(ccd != 2);
        RawBody face; // as OurRoom's faces
        face.restitution = 0.15f;
        face.linearDamping = 1;
        face.bullet = ccd == 1;
        for (auto& f : r.faces)
            pushed.push_back({RawBall(world, f.pos, RADIUS, face), {f.force.x, f.force.y}});
        for (const Wall& w : WallsOf(r))
            RawWall(world, w.centre, w.size);
        for (auto& l : r.lines)
            RawLine(world, l, 0.02f);
    }
    void Step() {
        for (auto& [body, force] : pushed)
            body->ApplyForceToCenter(force, true);
        world.Step(DT, 8, 3);
    }
};

void Report(benchmark::State& state, int n) {
    double steps = double(state.iterations()) * STEPS;
    state.counters["step"] =
        benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_nlogn"] = benchmark::Counter(
        steps * n * std::log2(double(n)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Crowd_OurLayer(benchmark::State& state) {
    Log::SetEcho(false);
    int n = int(state.range(0));
    const Room& room = RoomOf(n, state.range(1) != 0);
    TimeFreshWorlds(
        state, STEPS, [&] { return std::make_unique<OurRoom>(room); },
        [](OurRoom& x) { x.world.FixedStep(DT); });
    Report(state, n);
}
BENCHMARK(BM_Crowd_OurLayer)
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->ArgNames({"n", "crowd"})
    ->Unit(benchmark::kMillisecond);

void BM_Crowd_RawBox2D(benchmark::State& state) {
    int n = int(state.range(0));
    const Room& room = RoomOf(n, true);
    TimeFreshWorlds(
        state, STEPS, [&] { return std::make_unique<RawRoom>(room, int(state.range(1))); },
        [](RawRoom& x) { x.Step(); });
    Report(state, n);
}
BENCHMARK(BM_Crowd_RawBox2D)
    ->ArgsProduct({{100, 1000, 5000}, {0, 1, 2}})
    ->ArgNames({"n", "ccd"})
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
