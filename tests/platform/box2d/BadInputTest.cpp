// Shapes Box2D would assert on, and template data of the wrong kind: an error
// line naming the object, no shape, and the world keeps stepping.
#include "PhysicsTestKit.h"

namespace {

using BadInput = PhysicsFixture;

// Feeds colliders, bodies and templates values that the physics cannot use, then checks for an
// error line, a missing shape or a kept default. This helper looks for a fragment in lines of
// level Error only, so a warning with the same text does not count. It searches the whole log, so
// the tests clear the log before the input whose message they expect. Many then run frames, since
// a bad value may only do harm once the world steps.
bool LoggedError(const std::string& part) {
    for (auto& l : Log::Lines())
        if (l.level == LogLevel::Error && l.text.find(part) != std::string::npos) return true;
    return false;
}

TEST_F(BadInput, PolygonsBox2DCannotTakeAreRefused) {
    // what labels a failed check, and why is the fragment that the error line must contain.
    struct Case {
        const char* what;
        std::vector<Vec2> pts;
        const char* why;
    } cases[] = {
        {"too many points",
         {{1, 0},
          {0.7f, 0.7f},
          {0, 1},
          {-0.7f, 0.7f},
          {-1, 0},
          {-0.7f, -0.7f},
          {0, -1},
          {0.7f, -0.7f},
          {0.9f, -0.3f}},
         "3 to 8 points"},
        {"two points", {{0, 0}, {1, 0}}, "3 to 8 points"},
        {"on one line", {{0, 0}, {1, 0}, {2, 0}}, "no area"},
        {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, "coincide"},
        {"not convex", {{0, 0}, {2, 0}, {1, 0.3f}, {2, 2}, {0, 2}}, "not convex"},
        {"not a number", {{0, 0}, {1, 0}, {std::nanf(""), 1}}, "not a number"},
    };
    for (auto& c : cases) {
        // Cleared for each case because neighbours share a message: the line for nine points would
        // otherwise also satisfy the check for two points.
        Log::Clear();
        // Ball brings a body and a circle of its own, so the world has something to step while the
        // polygon on the same object has no shape.
        GameObject* o = Ball("Poly", {0, 0});
        auto* p = o->AddComponent<PolygonCollider2D>();
        p->SetPoints(c.pts);
        EXPECT_FALSE(p->HasShape()) << c.what;
        EXPECT_TRUE(LoggedError("/Poly PolygonCollider2D")) << c.what;
        EXPECT_TRUE(LoggedError(c.why)) << c.what;
        Frames(2);
        S().Destroy(o);
        Frames(1);
    }
    // The same points in either winding make a working shape.
    GameObject* o = S().CreateObject("Good");
    auto* p = o->AddComponent<PolygonCollider2D>();
    // This order runs clockwise and the next one counter-clockwise. The second call also shows
    // that points can be replaced on a collider that already has a shape.
    p->SetPoints({{0, 0}, {0, 1}, {1, 0}});
    EXPECT_TRUE(p->HasShape());
    p->SetPoints({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_TRUE(p->HasShape());
}

TEST_F(BadInput, EdgesCirclesAndBoxesWithoutAShape) {
    Log::Clear();
    GameObject* o = S().CreateObject("Line");
    auto* e = o->AddComponent<EdgeCollider2D>();
    e->SetPoints({{1, 1}});
    EXPECT_FALSE(e->HasShape());
    EXPECT_TRUE(LoggedError("at least 2 points, got 1"));
    e->SetPoints({});
    EXPECT_TRUE(LoggedError("got 0"));
    // Three points pass the count check, but they lie within 0.001 units of each other, which
    // leaves no segment to build.
    e->SetPoints({{1, 1}, {1, 1}, {1, 1.001f}});
    EXPECT_FALSE(e->HasShape());
    EXPECT_TRUE(LoggedError("lie on one spot"));
    e->SetEdgeRadius(-1);
    EXPECT_TRUE(LoggedError("edgeRadius must be 0 or more"));
    // The refused radius is not stored: the earlier value of 0 stays, and good points set
    // afterwards make a shape again.
    EXPECT_EQ(e->EdgeRadius(), 0);
    e->SetPoints({{0, 0}, {1, 0}});
    EXPECT_TRUE(e->HasShape());

    Log::Clear();
    // The last argument is the radius. Zero leaves the ball with a body but no shape.
    GameObject* ball = Ball("Ball", {0, 2}, 0);
    EXPECT_FALSE(ball->GetComponent<Collider2D>()->HasShape());
    EXPECT_TRUE(LoggedError("/Ball CircleCollider2D: radius must be above 0"));
    // A box needs both extents, so a width of 2 does not make up for a height of 0.
    GameObject* flat = Wall("Flat", {0, 0}, {2, 0});
    EXPECT_FALSE(flat->GetComponent<Collider2D>()->HasShape());
    EXPECT_TRUE(LoggedError("/Flat BoxCollider2D"));
    Log::Clear();
    Body(ball)->SetMass(-2);
    EXPECT_TRUE(LoggedError("mass must be a positive number"));
    // Steps the world with a ball and a wall that have no shape, after the ball's negative mass
    // was refused.
    Frames(10);
}

TEST_F(BadInput, ScaleToZeroDropsTheShapeAndBackRestoresIt) {
    GameObject* o = Wall("Squashed", {0, 0}, {1, 1});
    // Zero in one axis is enough to flatten the box. The collider keeps its own size, so the next
    // scale change can build the shape again without new settings.
    o->SetLocalScale({0, 1, 1});
    EXPECT_FALSE(o->GetComponent<Collider2D>()->HasShape());
    o->SetLocalScale({1, 1, 1});
    EXPECT_TRUE(o->GetComponent<Collider2D>()->HasShape());
}

TEST_F(BadInput, AScaleFarBeyondTheScreenDropsTheShapeInsteadOfAborting) {
    // A damaged level file once scaled a face by 6.7e31: Box2D asserted on the infinite mass.
    for (Vec3 scale : {Vec3{1, 6.7e31f, 1}, Vec3{8e6f, 1, 1}}) {
        Log::Clear();
        GameObject* ball = Ball("Huge", {0, 0});
        // The first scale overflows a float once it is squared for an area. The second stays
        // finite and is caught by the limit on size alone.
        ball->SetLocalScale(scale);
        EXPECT_FALSE(ball->GetComponent<Collider2D>()->HasShape()) << scale.x << " " << scale.y;
        EXPECT_TRUE(LoggedError("/Huge: a collider shape reaches beyond a million units")) << scale.x;
        Frames(3);
        // Losing the shape is not final: a sane scale on the same object brings it back.
        ball->SetLocalScale({1, 1, 1});
        EXPECT_TRUE(ball->GetComponent<Collider2D>()->HasShape());
        S().Destroy(ball);
        Frames(1);
    }
}

TEST_F(BadInput, BodySettingsBox2DCannotTakeAreRefused) {
    // A fuzzed template gave a damping of 8e107 (infinite as a float): Box2D asserted on it.
    Log::Clear();
    // JSON numbers are read as doubles, where 8e107 and 1e39 are finite. A float ends near 3.4e38,
    // so they turn infinite when narrowed. The linear damping of -1 is finite and is refused for
    // its sign.
    Template tpl{"Prefab/Wild", nlohmann::json::parse(R"({
        "name": "Wild",
        "components": [
            {"type": "Rigidbody2D", "angularDamping": 8e107, "linearDamping": -1, "gravityScale": 1e39,
             "angularVelocity": -1e39, "velocity": [1e39, 0]},
            {"type": "CircleCollider2D", "radius": 0.25}
        ]})")};
    GameObject* o = S().Instantiate(tpl);
    ASSERT_NE(o, nullptr);
    for (const char* part : {"'Wild': angularDamping must be 0 or more, got inf",
                             "linearDamping must be 0 or more", "gravityScale must be a finite number",
                             "angularVelocity must be a finite number", "velocity must be a finite number"})
        EXPECT_TRUE(LoggedError(part)) << part;
    // The defaults stand and the body moves as any other.
    EXPECT_FLOAT_EQ(Body(o)->AngularDamping(), 0.05f);
    EXPECT_EQ(Body(o)->GravityScale(), 1);
    // The template's velocity was refused, so the test sets its own. At 60 frames a second, ten
    // frames at 1 unit per second cover about 0.17 units, above the 0.1 checked below.
    Body(o)->SetVelocity({1, 0});
    Frames(10);
    EXPECT_GT(o->Position().x, 0.1f);
}

TEST_F(BadInput, APoseThatIsNotANumberMakesNoBody) {
    // Found by fuzzing the templates: Box2D asserted on a body at x = 1e39 or turned by 1e39 degrees.
    for (const char* pose : {R"("position": [1e39, 0, 0])", R"("rotation": 1e39)"}) {
        // Each pose is tried with a Rigidbody2D and with a collider alone, since a collider
        // without one still stands in the world as a static obstacle. The comma belongs to the
        // body text, so the empty variant leaves a valid list.
        for (const char* body : {R"({"type": "Rigidbody2D"}, )", ""}) {
            Log::Clear();
            Template tpl{"Prefab/Lost",
                         nlohmann::json::parse(std::string(R"({"name": "Lost", )") + pose +
                                               R"(, "components": [)" + body +
                                               R"({"type": "CircleCollider2D", "radius": 0.25}]})")};
            GameObject* o = S().Instantiate(tpl);
            ASSERT_NE(o, nullptr) << pose;
            // The object itself is still created. Only its place in the physics world is refused.
            EXPECT_FALSE(o->GetComponent<Collider2D>()->HasShape()) << pose << body;
            EXPECT_TRUE(LoggedError("/Lost: no physics body at")) << pose << body;
            Frames(3);
            o->SetPosition({0, 0, 0}); // moved back by code: still no crash
            Frames(3);
            S().Destroy(o);
            Frames(1);
        }
    }
}

TEST_F(BadInput, TemplateValuesOfTheWrongKindAreErrorLines) {
    Log::Clear();
    // Mixes values of the wrong type, such as a text for mass, with values of the right type that
    // are out of range, such as an edgeRadius of -3. One bad setting must not stop the others from
    // being read and reported.
    Template tpl{"Prefab/Broken", nlohmann::json::parse(R"({
        "name": "Broken",
        "components": [
            {"type": "Rigidbody2D", "simulated": "yes", "mass": "heavy", "bodyType": "Floating"},
            {"type": "CircleCollider2D", "radius": "big", "isTrigger": 1},
            {"type": "EdgeCollider2D", "points": [[0, 0], "x"], "edgeRadius": -3},
            {"type": "PolygonCollider2D", "points": [[0, 0], [1, 0]]}
        ]})")};
    GameObject* o = S().Instantiate(tpl);
    ASSERT_NE(o, nullptr);
    for (const char* part :
         {"'simulated' should be true or false", "'mass' should be a number", "unknown bodyType \"Floating\"",
          "'radius' should be a number", "'isTrigger' should be true or false", "'points' should be a list",
          "edgeRadius must be 0 or more", "3 to 8 points"})
        EXPECT_TRUE(LoggedError(part)) << part;
    // The good settings and the defaults stand.
    EXPECT_TRUE(Body(o)->Simulated());
    // An unknown bodyType falls back to Dynamic.
    EXPECT_EQ(Body(o)->Type(), BodyType::Dynamic);
    // The text given as radius is ignored, and the default radius still makes a working circle.
    EXPECT_TRUE(o->GetComponent<CircleCollider2D>()->HasShape());
    EXPECT_EQ(o->GetComponent<EdgeCollider2D>()->Points().size(), 2u);
    Frames(5);
}

} // namespace
