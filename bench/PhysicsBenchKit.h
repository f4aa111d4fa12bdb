#pragma once
// What the physics benchmarks share: bodies made straight in Box2D (to set the
// game's physics layer beside Box2D alone on the same world) and the timing loop.
#include "platform/Math.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <vector>

// Each iteration plays `steps` steps of a fresh world (made and let go untimed), so
// every iteration sees the same motion.
template <class Make, class Step>
void TimeFreshWorlds(benchmark::State& state, int steps, Make make, Step step) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = make();
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i)
            step(*world);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}

struct RawBody {
    float friction = 0.4f, restitution = 0, linearDamping = 0, angularDamping = 0.05f;
    bool bullet = false;
};

inline b2Body* RawBall(b2World& w, Vec2 pos, float radius, const RawBody& s) {
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.position = {pos.x, pos.y};
    d.bullet = s.bullet;
    d.linearDamping = s.linearDamping;
    d.angularDamping = s.angularDamping;
    b2Body* body = w.CreateBody(&d);
    b2CircleShape c;
    c.m_radius = radius;
    b2FixtureDef f;
    f.shape = &c;
    f.density = 1;
    f.friction = s.friction;
    f.restitution = s.restitution;
    body->CreateFixture(&f);
    return body;
}

// A static box centred at pos.
inline b2Body* RawWall(b2World& w, Vec2 pos, Vec2 size, float friction = 0.4f) {
    b2BodyDef d;
    d.position = {pos.x, pos.y};
    b2Body* body = w.CreateBody(&d);
    b2PolygonShape p;
    p.SetAsBox(size.x / 2, size.y / 2);
    b2FixtureDef f;
    f.shape = &p;
    f.friction = friction;
    body->CreateFixture(&f);
    return body;
}

// A static drawn line: two-sided segments with the line's radius, as EdgeCollider2D makes.
inline b2Body* RawLine(b2World& w, const std::vector<Vec2>& points, float radius, float friction = 0.4f) {
    b2BodyDef d;
    b2Body* body = w.CreateBody(&d);
    for (size_t i = 1; i < points.size(); ++i) {
        b2EdgeShape e;
        e.SetTwoSided({points[i - 1].x, points[i - 1].y}, {points[i].x, points[i].y});
        e.m_radius = radius;
        b2FixtureDef f;
        f.shape = &e;
        f.friction = friction;
        body->CreateFixture(&f);
    }
    return body;
}
