// The world: steps Box2D, writes poses back, and delivers contact and trigger
// reports after the step (the listener only records them: Box2D forbids
// changing the world from inside its callbacks).
#include "platform/Behaviour.h"
#include "platform/Log.h"
#include "platform/box2d/PhysicsInternal.h"

#include <algorithm>
#include <unordered_map>

namespace {
PhysicsWorld* current = nullptr;

struct Event {
    bool begin = true, sensor = false;
    Ref<Collider2D> a, b;
    Collider2D *rawA = nullptr, *rawB = nullptr; // for forgetting, never dereferenced
    Vec2 point{}, velocityA{}, velocityB{};
    float impulse = 0;
};

// Two colliders touching. Reports go by collider pair, not by Box2D fixture:
// a ball rolling along the drawn line touches segment after segment, but it
// began touching the line only once.
struct Pair {
    uint64_t id = 0;
    bool sensor = false;
    Ref<Collider2D> a, b;
    Collider2D *rawA = nullptr, *rawB = nullptr;
    uint64_t enteredStep = 0;
    int overlaps = 1; // fixture contacts between the two (compound shapes, edges)
};

Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

// The impulse that stops the two bodies' approach along the contact normal: the
// closing speed times their reduced mass (a fixed or kinematic side counts as
// endless mass). Taken as the contact begins, so a hit is told from a touch.
float HitImpulse(b2Contact* contact, b2Vec2 normal, Vec2 velocityA, Vec2 velocityB) {
    auto inverseMass = [](const b2Body* b) {
        return b->GetType() == b2_dynamicBody && b->GetMass() > 0 ? 1.0f / b->GetMass() : 0.0f;
    };
    float inv = inverseMass(contact->GetFixtureA()->GetBody()) + inverseMass(contact->GetFixtureB()->GetBody());
    float closing = -b2Dot(PhysicsBackend::ToB2(velocityB - velocityA), normal);
    return inv > 0 && closing > 0 ? closing / inv : 0.0f;
}

// Finds a solid thin edge (the drawn line) crossing a segment, other than on two given bodies.
struct EdgeBetween : b2RayCastCallback {
    const b2Body *a, *b;
    bool found = false;
    EdgeBetween(const b2Body* a, const b2Body* b) : a(a), b(b) {}
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
        if (f->IsSensor() || f->GetType() != b2Shape::e_edge || f->GetBody() == a || f->GetBody() == b)
            return -1; // not a wall between them: go on
        found = true;
        return 0;
    }
};

// Two moving bodies pressed into a thin line from both sides can overlap through it
// by a few millimetres (each sinks into the line's radius). They have not met: the
// line is a wall. Only pairs of dynamic bodies are asked; walls are never thin.
bool SeparatedByLine(b2World& world, b2Contact* contact) {
    b2Fixture *fa = contact->GetFixtureA(), *fb = contact->GetFixtureB();
    b2Body *a = fa->GetBody(), *b = fb->GetBody();
    if (fa->IsSensor() || fb->IsSensor() || a->GetType() != b2_dynamicBody || b->GetType() != b2_dynamicBody)
        return false;
    b2Vec2 from = a->GetWorldCenter(), to = b->GetWorldCenter();
    if (b2DistanceSquared(from, to) < b2_epsilon) return false;
    EdgeBetween query(a, b);
    world.RayCast(&query, from, to);
    return query.found;
}
} // namespace

// Joints go with their bodies; their components hear of it.
struct JointListener : b2DestructionListener {
    void SayGoodbye(b2Joint* joint) override { PhysicsBackend::JointGone(joint); }
    void SayGoodbye(b2Fixture*) override {}
};

struct PhysicsWorld::Impl : b2ContactListener {
    b2World world;
    std::vector<Event> events;
    std::vector<Pair> pairs;
    std::vector<b2Contact*> acrossLine; // touching, but through the drawn line: not reported
    uint64_t stepCount = 0, nextPairId = 1;
    bool stepping = false;
    JointListener joints;

    explicit Impl(Vec2 g) : world(PhysicsBackend::ToB2(g)) {
        world.SetContactListener(this);
        world.SetDestructionListener(&joints);
    }

    void Record(b2Contact* contact, bool begin) {
        Collider2D* a = ColliderOf(contact->GetFixtureA());
        Collider2D* b = ColliderOf(contact->GetFixtureB());
        if (!a || !b) return;
        Event e;
        e.begin = begin;
        e.sensor = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        e.a = a;
        e.b = b;
        e.rawA = a;
        e.rawB = b;
        if (begin && !e.sensor) {
            b2WorldManifold m;
            contact->GetWorldManifold(&m);
            int n = contact->GetManifold()->pointCount;
            b2Vec2 p = n > 1 ? 0.5f * (m.points[0] + m.points[1]) : m.points[0];
            e.point = PhysicsBackend::FromB2(p);
            e.velocityA =
                PhysicsBackend::FromB2(contact->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(p));
            e.velocityB =
                PhysicsBackend::FromB2(contact->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(p));
            e.impulse = HitImpulse(contact, m.normal, e.velocityA, e.velocityB);
        }
        events.push_back(std::move(e));
    }
    void BeginContact(b2Contact* contact) override {
        if (SeparatedByLine(world, contact))
            acrossLine.push_back(contact);
        else
            Record(contact, true);
    }
    // A contact held back while a line was between them; true when it still is.
    bool HeldAcrossLine(b2Contact* contact) {
        auto it = std::find(acrossLine.begin(), acrossLine.end(), contact);
        if (it == acrossLine.end()) return false;
        if (SeparatedByLine(world, contact)) return true;
        acrossLine.erase(it); // round the line's end: now they meet
        Record(contact, true);
        return false;
    }

    // Two-sided segments have no ghost vertices, so a ball rolling over the
    // joint of two segments bumps into the joint's corner and hops. When the
    // neighbouring segment meets the ball face on, the corner contact is
    // dropped for this step (only the contact: the world is not touched).
    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        if (!acrossLine.empty() && HeldAcrossLine(contact)) {
            contact->SetEnabled(false); // they do not push each other through the line either
            return;
        }
        b2Fixture* fa = contact->GetFixtureA();
        const b2Manifold* m = contact->GetManifold();
        if (fa->GetType() != b2Shape::e_edge || m->type != b2Manifold::e_circles || m->pointCount == 0)
            return;
        auto* e = static_cast<const b2EdgeShape*>(fa->GetShape());
        b2Vec2 v = m->localPoint, neighbour;
        if (v == e->m_vertex1 && !(e->m_vertex0 == e->m_vertex1))
            neighbour = e->m_vertex0;
        else if (v == e->m_vertex2 && !(e->m_vertex3 == e->m_vertex2))
            neighbour = e->m_vertex3;
        else
            return;
        b2Body* bodyA = fa->GetBody();
        b2Body* bodyB = contact->GetFixtureB()->GetBody();
        b2Vec2 q = bodyA->GetLocalPoint(bodyB->GetWorldPoint(m->points[0].localPoint));
        if (b2Dot(q - v, neighbour - v) > 0) contact->SetEnabled(false);
    }
    void EndContact(b2Contact* contact) override {
        if (auto it = std::find(acrossLine.begin(), acrossLine.end(), contact); it != acrossLine.end()) {
            acrossLine.erase(it); // never began, so it does not end
            return;
        }
        if (stepping) {
            Record(contact, false);
            return;
        }
        // Outside the step (a body disabled, a fixture destroyed): it ends now.
        Collider2D* a = ColliderOf(contact->GetFixtureA());
        Collider2D* b = ColliderOf(contact->GetFixtureB());
        if (a && b) EndPair(a, b);
    }

    // Where each pair sits in `pairs`, by its two colliders in either order: a crowd
    // has thousands of pairs, and every reported contact looks its pair up.
    struct PairKeyHash {
        size_t operator()(const std::pair<Collider2D*, Collider2D*>& k) const {
            return std::hash<Collider2D*>()(k.first) * 31 + std::hash<Collider2D*>()(k.second);
        }
    };
    std::unordered_map<std::pair<Collider2D*, Collider2D*>, size_t, PairKeyHash> pairIndex;
    static std::pair<Collider2D*, Collider2D*> Key(Collider2D* a, Collider2D* b) {
        return std::less<Collider2D*>()(a, b) ? std::pair{a, b} : std::pair{b, a};
    }
    void ReindexPairs() {
        pairIndex.clear();
        for (size_t i = 0; i < pairs.size(); ++i)
            pairIndex[Key(pairs[i].rawA, pairs[i].rawB)] = i;
    }
    Pair* FindPair(Collider2D* a, Collider2D* b) {
        auto it = pairIndex.find(Key(a, b));
        return it == pairIndex.end() ? nullptr : &pairs[it->second];
    }
    void AddPair(Pair p) {
        pairIndex[Key(p.rawA, p.rawB)] = pairs.size();
        pairs.push_back(std::move(p));
    }
    void EndPair(Collider2D* a, Collider2D* b) {
        auto it = pairIndex.find(Key(a, b));
        if (it == pairIndex.end() || --pairs[it->second].overlaps > 0) return;
        size_t i = it->second;
        pairIndex.erase(it);
        if (i + 1 != pairs.size()) {
            pairs[i] = std::move(pairs.back());
            pairIndex[Key(pairs[i].rawA, pairs[i].rawB)] = i;
        }
        pairs.pop_back();
    }
    bool PairAlive(uint64_t id) const {
        return std::any_of(pairs.begin(), pairs.end(), [id](const Pair& p) { return p.id == id; });
    }

    void Deliver();
    // Deliver's steps. A trigger pair to report: its id and its two sides.
    struct Entered {
        uint64_t id;
        Ref<Collider2D> a, b;
    };
    void CountPairs(const std::vector<Event>& batch, std::vector<const Event*>& collisions,
                    std::vector<Entered>& entered);
    void ReportCollisions(const std::vector<const Event*>& collisions);
    void ReportEntries(const std::vector<Entered>& entered);
    void ReportStays();
};

namespace {
// The object still takes reports: not destroyed, not waiting for destruction.
bool Reachable(GameObject* obj) { return obj && !obj->IsDestroyPending(); }

// Behaviours are collected first: a handler may add components to its object.
template <class F> void ForEachBehaviour(GameObject* obj, F&& call) {
    Behaviour* list[16];
    std::vector<Behaviour*> more;
    int n = 0;
    for (auto& c : obj->Components())
        if (c->IsBehaviour()) {
            auto* b = static_cast<Behaviour*>(c.get());
            if (n < 16)
                list[n++] = b;
            else
                more.push_back(b);
        }
    for (int i = 0; i < n; ++i)
        if (list[i]->enabled) call(*list[i]);
    for (auto* b : more)
        if (b->enabled) call(*b);
}

void SendCollision(Collider2D* self, Collider2D* other, Vec2 point, Vec2 selfVel, Vec2 otherVel, float impulse) {
    GameObject* obj = self->gameObject;
    if (!Reachable(obj)) return;
    Collision2D c;
    c.other = other->gameObject;
    c.collider = other;
    c.otherCollider = self;
    c.relativeVelocity = selfVel - otherVel;
    c.point = point;
    c.impulse = impulse;
    ForEachBehaviour(obj, [&](Behaviour& b) { b.OnCollisionEnter2D(c); });
}

template <class F> void SendTrigger(Collider2D* self, Collider2D* other, F&& call) {
    if (!Reachable(self->gameObject)) return;
    ForEachBehaviour(self->gameObject, [&](Behaviour& b) { call(b, other); });
}
} // namespace

void PhysicsWorld::Impl::Deliver() {
    ++stepCount;
    std::vector<Event> batch;
    batch.swap(events);
    // Pair bookkeeping first, in the order Box2D reported; then the reports, kind by kind.
    std::vector<const Event*> collisions;
    std::vector<Entered> entered;
    CountPairs(batch, collisions, entered);
    ReportCollisions(collisions);
    ReportEntries(entered);
    ReportStays();
    // Pairs whose objects were destroyed without telling us (the scene went away).
    if (std::erase_if(pairs, [](const Pair& p) { return !p.a || !p.b; }) > 0) ReindexPairs();
}

void PhysicsWorld::Impl::CountPairs(const std::vector<Event>& batch, std::vector<const Event*>& collisions,
                                    std::vector<Entered>& entered) {
    // Begins count before ends: a ball passing from one segment of a line to
    // the next ends one contact and begins another in the same step, and has
    // not stopped touching the line.
    for (const Event& e : batch) {
        if (!e.begin) continue;
        if (Pair* p = FindPair(e.rawA, e.rawB)) {
            ++p->overlaps;
            continue;
        }
        if (!e.a || !e.b) continue;
        AddPair({nextPairId++, e.sensor, e.a, e.b, e.rawA, e.rawB, stepCount, 1});
        if (e.sensor)
            entered.push_back({pairs.back().id, e.a, e.b});
        else
            collisions.push_back(&e);
    }
    for (const Event& e : batch)
        if (!e.begin) EndPair(e.rawA, e.rawB);
}

void PhysicsWorld::Impl::ReportCollisions(const std::vector<const Event*>& collisions) {
    // Both objects hear of a contact, one after the other; the second even if
    // the first one's handler hid it.
    for (const Event* e : collisions) {
        Collider2D* a = e->a.Get();
        Collider2D* b = e->b.Get();
        if (!a || !b) continue;
        SendCollision(a, b, e->point, e->velocityA, e->velocityB, e->impulse);
        a = e->a.Get();
        b = e->b.Get();
        if (!a || !b) continue;
        SendCollision(b, a, e->point, e->velocityB, e->velocityA, e->impulse);
    }
}

void PhysicsWorld::Impl::ReportEntries(const std::vector<Entered>& entered) {
    // A trigger entry reaches both sides like a contact does.
    for (const Entered& en : entered) {
        Collider2D *a = en.a.Get(), *b = en.b.Get();
        if (!a || !b) continue;
        SendTrigger(a, b, [](Behaviour& h, Collider2D* o) { h.OnTriggerEnter2D(o); });
        if (!(a = en.a.Get()) || !(b = en.b.Get())) continue;
        SendTrigger(b, a, [](Behaviour& h, Collider2D* o) { h.OnTriggerEnter2D(o); });
    }
}

void PhysicsWorld::Impl::ReportStays() {
    // Stays for the pairs that overlapped before this step and still do; a
    // handler may hide or switch a collider, which drops its pairs at once.
    std::vector<Entered> stays;
    for (const Pair& p : pairs)
        if (p.sensor && p.enteredStep != stepCount) stays.push_back({p.id, p.a, p.b});
    for (const Entered& st : stays) {
        if (!PairAlive(st.id)) continue;
        Collider2D *a = st.a.Get(), *b = st.b.Get();
        if (!a || !b) continue;
        SendTrigger(a, b, [](Behaviour& h, Collider2D* o) { h.OnTriggerStay2D(o); });
        if (!PairAlive(st.id) || !(a = st.a.Get()) || !(b = st.b.Get())) continue;
        SendTrigger(b, a, [](Behaviour& h, Collider2D* o) { h.OnTriggerStay2D(o); });
    }
}

namespace PhysicsBackend {
b2World* World() { return current ? &current->impl->world : nullptr; }

// Never destroyed, so components that outlive static destruction can still unregister.
std::vector<Rigidbody2D*>& Bodies() {
    static auto* list = new std::vector<Rigidbody2D*>;
    return *list;
}
std::vector<Collider2D*>& Colliders() {
    static auto* list = new std::vector<Collider2D*>;
    return *list;
}

void ForgetCollider(Collider2D* c) {
    if (!current) return;
    auto& im = *current->impl;
    if (std::erase_if(im.pairs, [c](const Pair& p) { return p.rawA == c || p.rawB == c; }) > 0)
        im.ReindexPairs();
    std::erase_if(im.events, [c](const Event& e) { return e.rawA == c || e.rawB == c; });
}
} // namespace PhysicsBackend

PhysicsWorld::PhysicsWorld(Vec2 gravity) : impl(std::make_unique<Impl>(gravity)) {
    if (current) Log::Warning("A second PhysicsWorld was made; the newest one steps the bodies");
    if (current) current->Release();
    current = this;
    Adopt();
}

PhysicsWorld::~PhysicsWorld() {
    if (Engine::HasCurrent()) Engine::Current().RemoveSystem(this);
    if (current == this) {
        Release();
        current = nullptr;
    }
}

PhysicsWorld* PhysicsWorld::Current() { return current; }

void PhysicsWorld::Release() {
    // Every body and fixture goes with the b2World: components only forget them.
    for (auto* rb : PhysicsBackend::Bodies())
        rb->impl->Forget();
    for (auto* c : PhysicsBackend::Colliders())
        c->impl->Forget();
    for (b2Body* b = impl->world.GetBodyList(); b;) {
        b2Body* next = b->GetNext();
        impl->world.DestroyBody(b);
        b = next;
    }
    impl->events.clear();
    impl->pairs.clear();
    impl->pairIndex.clear();
    impl->acrossLine.clear();
}

void PhysicsWorld::Adopt() {
    // Components awoken before this world existed get their bodies now.
    for (auto* rb : PhysicsBackend::Bodies()) {
        rb->impl->EnsureBody(*rb);
        rb->impl->UpdateEnabled();
    }
    for (auto* c : std::vector<Collider2D*>(PhysicsBackend::Colliders()))
        if (!c->HasShape()) c->Rebuild();
}

void PhysicsWorld::FixedStep(float dt) {
    b2World& w = impl->world;
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext()) {
        auto* rb = reinterpret_cast<Rigidbody2D*>(b->GetUserData().pointer);
        if (!rb || !b->IsEnabled() || b->GetType() != b2_dynamicBody) continue;
        ConstantForce2D* cf = rb->impl->constantForce;
        if (cf && (cf->force.x != 0 || cf->force.y != 0))
            b->ApplyForceToCenter(PhysicsBackend::ToB2(cf->force), true);
    }
    impl->stepping = true;
    w.Step(dt, velocityIterations, positionIterations);
    impl->stepping = false;
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext()) {
        auto* rb = reinterpret_cast<Rigidbody2D*>(b->GetUserData().pointer);
        if (!rb || b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
        auto& im = *rb->impl;
        const b2Vec2& p = b->GetPosition();
        float angle = b->GetAngle();
        if (p == im.syncedPosition && angle == im.syncedAngle) continue;
        im.syncedPosition = p;
        im.syncedAngle = angle;
        rb->gameObject->SetPoseFromPhysics(Vec3(p.x, p.y, im.z), Quat::FromAngleZ(angle));
    }
    impl->Deliver();
}

bool PhysicsWorld::Busy() const {
    for (const b2Body* b = impl->world.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() != b2_staticBody && b->IsEnabled() && b->IsAwake()) return true;
    return false;
}

Vec2 PhysicsWorld::Gravity() const { return PhysicsBackend::FromB2(impl->world.GetGravity()); }
void PhysicsWorld::SetGravity(Vec2 g) { impl->world.SetGravity(PhysicsBackend::ToB2(g)); }
size_t PhysicsWorld::TriggerPairCount() const {
    return size_t(
        std::count_if(impl->pairs.begin(), impl->pairs.end(), [](const Pair& p) { return p.sensor; }));
}
