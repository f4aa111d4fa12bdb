/*
 * Builds the world the physics tests run in and logs the contact and trigger reports that its
 * objects receive. A test makes bodies with the builders, attaches listeners, steps frames, then
 * reads a listener's own lists or the fixture's shared one. A listener must be attached before the
 * frames whose reports matter, since it has no record of earlier ones.
 */
#pragma once
// A scene with a physics world and small builders for bodies, walls and edges.
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Records every report a behaviour gets, into its own list and a shared one.
struct Recorder : Behaviour {
    const char* TypeName() const override { return "Recorder"; }
    std::vector<std::string>* shared = nullptr;
    std::vector<std::string> seen;
    std::vector<Collision2D> collisions;
    std::vector<Collider2D*> entered, stayed;
    // Grows in step with stayed: entry i is the frame number of stay i, so gaps or doubled stays
    // show up.
    std::vector<uint64_t> stayFrames;
    std::function<void(const Collision2D&)> onCollision;
    std::function<void(Collider2D*)> onEnter;

    // The shared entry gets the hearer's name in front: A hit by B adds "collision B" to seen and
    // "A:collision B" to shared.
    void Note(const std::string& what) {
        seen.push_back(what);
        if (shared) shared->push_back(gameObject->Name() + ":" + what);
    }
    void OnCollisionEnter2D(const Collision2D& c) override {
        collisions.push_back(c);
        Note("collision " + c.other->Name());
        // Runs last, so the report is already recorded when the handler hides or destroys the
        // other object.
        if (onCollision) onCollision(c);
    }
    void OnTriggerEnter2D(Collider2D* other) override {
        entered.push_back(other);
        Note("enter " + other->gameObject->Name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay2D(Collider2D* other) override {
        stayed.push_back(other);
        stayFrames.push_back(Time::FrameCount());
        Note("stay " + other->gameObject->Name());
    }
};

class PhysicsFixture : public ::testing::Test {
  protected:
    Engine engine;
    PhysicsWorld world{{0, 0}}; // no gravity unless a test asks for it
    std::vector<std::string> reports;

    PhysicsFixture() {
        engine.AddSystem(&world);
        // The log is static and outlives a test, so lines left by an earlier one would otherwise
        // be found here.
        Log::Clear();
    }

    Scene& S() { return engine.GetScene(); }
    // Fixed steps of 1/60 s: Frames(120) is two seconds of game time.
    void Frames(int n) { engine.RunFrames(n, 1.0 / 60); }

    GameObject* Ball(const std::string& name, Vec2 pos, float radius = 0.25f, Vec2 velocity = {}) {
        GameObject* o = S().CreateObject(name);
        o->SetPosition(pos);
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->SetVelocity(velocity);
        auto* c = o->AddComponent<CircleCollider2D>();
        // The radius is a plain field, so Rebuild has to follow the assignment.
        c->radius = radius;
        c->Rebuild();
        return o;
    }
    // A static box (a wall or a floor) centred at pos.
    GameObject* Wall(const std::string& name, Vec2 pos, Vec2 size, bool trigger = false) {
        GameObject* o = S().CreateObject(name);
        o->SetPosition(pos);
        auto* b = o->AddComponent<BoxCollider2D>();
        b->size = size;
        b->Rebuild();
        b->SetTrigger(trigger);
        return o;
    }
    GameObject* Edge(const std::string& name, std::vector<Vec2> points, float radius) {
        GameObject* o = S().CreateObject(name);
        auto* e = o->AddComponent<EdgeCollider2D>();
        e->SetPoints(std::move(points));
        e->SetEdgeRadius(radius);
        return o;
    }
    // Each call adds another Recorder, so one object can carry several, all feeding reports.
    Recorder* Listen(GameObject* o) {
        auto* r = o->AddComponent<Recorder>();
        r->shared = &reports;
        return r;
    }
    static Rigidbody2D* Body(GameObject* o) { return o->GetComponent<Rigidbody2D>(); }
    // Counts whole entries only: "A:collision B" does not match "A:collision B2".
    static int Count(const std::vector<std::string>& list, const std::string& what) {
        return int(std::count(list.begin(), list.end(), what));
    }
};
