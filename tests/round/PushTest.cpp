// The pushes of a round start and the release of the level's bodies.
#include "RoundHarness.h"
#include "round/ChangeEmojForceMachineBall.h"

#include <gtest/gtest.h>

using round_test::Game;

namespace {

// Makes a bare body directly under the level root, with one child for each name in the order
// given. The order matters, since the first child is the one whose name sets the push. No collider
// is added, so these bodies suit tests that call the controllers directly.
GameObject* Body(Game& g, const std::string& tag, std::vector<std::string> childNames) {
    GameObject* o = g.GetScene().CreateObject("Emoj" + tag, g.Root());
    o->SetTag(tag);
    o->AddComponent<Rigidbody2D>();
    o->AddComponent<ConstantForce2D>();
    for (auto& n : childNames)
        g.GetScene().CreateObject(n, o);
    return o;
}

// The first child alone decides, and its name must match whole and in capitals; anything else
// falls back to down. So {"RIGHT", "UP"} gives (6, 0), while {"Arrow", "UP"} gives (0, -6) because
// the second child is not consulted. The 6 is the forceScale that the harness scene gives
// AddForceCtrl.
TEST(Push, TheArrowChildNamesTheDirection) {
    struct Case {
        std::vector<std::string> children;
        Vec2 push;
    };
    const Case cases[] = {
        {{"UP"}, {0, 6}},           {{"DOWN"}, {0, -6}},       {{"LEFT"}, {-6, 0}},  {{"RIGHT"}, {6, 0}},
        {{"up"}, {0, -6}},          {{"UPx"}, {0, -6}},        {{" LEFT"}, {0, -6}}, {{}, {0, -6}},
        {{"Arrow", "UP"}, {0, -6}}, {{"RIGHT", "UP"}, {6, 0}},
    };
    Game g(13);
    std::vector<GameObject*> bodies;
    for (auto& c : cases)
        bodies.push_back(Body(g, "EmojSmile", c.children));
    // All ten bodies exist before this single call, so one pass has to reach each of them; the
    // index ties a body to its case.
    AddForceCtrl::Instance()->AddForceToEmoj(true);
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(bodies[i]->GetComponent<ConstantForce2D>()->force, cases[i].push) << i;
        EXPECT_TRUE(bodies[i]->GetComponent<Rigidbody2D>()->IsAwake()) << i;
    }
}

TEST(Push, EveryGroupIsPushedAndHiddenBodiesAreLeftAlone) {
    Game g(13);
    std::vector<GameObject*> all;
    for (const char* tag :
         {"EmojAngry", "EmojSmile", "EmojDull", "EmojBoy", "EmojGirl", "EmojCry", "MachineChange"})
        all.push_back(Body(g, tag, {"LEFT"}));
    // Its tag belongs to a pushed group and it has a valid arrow, so being inactive is the one
    // thing that keeps it out.
    GameObject* hidden = Body(g, "EmojBoy", {"UP"});
    // No push can produce (1, 2), so finding it unchanged shows that neither the push nor the
    // clearing wrote to this body.
    hidden->GetComponent<ConstantForce2D>()->force = {1, 2};
    hidden->SetActive(false);
    // Active and with an arrow, so here it is the tag alone that rules out a push.
    GameObject* other = Body(g, "MachineWall", {"UP"});
    AddForceCtrl::Instance()->AddForceToEmoj(true);
    for (auto* o : all)
        EXPECT_EQ(o->GetComponent<ConstantForce2D>()->force, Vec2(-6, 0)) << o->Tag();
    EXPECT_EQ(hidden->GetComponent<ConstantForce2D>()->force, Vec2(1, 2));
    EXPECT_EQ(other->GetComponent<ConstantForce2D>()->force, Vec2(0, 0));
    // Taking the pushes away, twice, leaves everything at rest and asleep.
    AddForceCtrl::Instance()->AddForceToEmoj(false);
    // The second call meets zero forces and sleeping bodies, and must not wake them again.
    AddForceCtrl::Instance()->AddForceToEmoj(false);
    for (auto* o : all) {
        EXPECT_EQ(o->GetComponent<ConstantForce2D>()->force, Vec2(0, 0));
        EXPECT_FALSE(o->GetComponent<Rigidbody2D>()->IsAwake());
    }
    EXPECT_EQ(hidden->GetComponent<ConstantForce2D>()->force, Vec2(1, 2));
}

TEST(Push, ABodyWithoutConstantForceIsSkippedWithALogLine) {
    Game g(13);
    // Built by hand because Body() would add the ConstantForce2D. It shares its tag with the
    // complete body below, which must still get its push after this one is skipped.
    GameObject* bare = g.GetScene().CreateObject("EmojBare", g.Root());
    bare->SetTag("EmojDull");
    GameObject* ok = Body(g, "EmojDull", {"UP"});
    AddForceCtrl::Instance()->AddForceToEmoj(true);
    EXPECT_TRUE(Log::Contains("null constant=EmojBare"));
    EXPECT_EQ(ok->GetComponent<ConstantForce2D>()->force, Vec2(0, 6));
}

TEST(Push, TheReleaseSwitchesBodiesAndColliders) {
    Game g(15); // one of every kind
    auto* judge = JudgeCtrl::Instance();
    GameObject* entrance = g.Body("MachineTransitionA");
    GameObject* wall = g.Body("WallMachine");
    GameObject* ball = g.Body("ForceMachineBallUP");
    ASSERT_TRUE(entrance && wall && ball);
    // The wall starts as a trigger, so finding it solid after the call proves a change rather than
    // a default.
    EXPECT_TRUE(wall->GetComponent<Collider2D>()->IsTrigger());
    judge->SetStateOfAllChildObj(false);
    EXPECT_TRUE(entrance->GetComponent<Collider2D>()->IsTrigger());
    EXPECT_FALSE(wall->GetComponent<Collider2D>()->IsTrigger());
    EXPECT_TRUE(wall->GetComponent<Rigidbody2D>()->Simulated());
    for (auto* c : g.Root()->Children())
        if (c->Tag().find("Emoj") != std::string::npos) {
            EXPECT_TRUE(c->GetComponent<Rigidbody2D>()->Simulated()) << c->Name();
            EXPECT_FALSE(c->GetComponent<Collider2D>()->IsTrigger()) << c->Name();
            // The dull face's sensing area keeps its own settings.
            if (GameObject* sense = c->FindChild("EmojSense")) {
                // The sensing area is still a trigger although the collider of the face itself has
                // just turned solid, so the switch must not reach down into children.
                EXPECT_TRUE(sense->GetComponent<Collider2D>()->IsTrigger());
            }
        }
}

// The ball has two directions: AddForceToEmoj reads the arrow child for the push the ball
// receives, while its component reads the object's name for the force it holds. Level 15 sets them
// opposite, so mixing them up would flip a sign.
TEST(Push, ARollingForceMachineIsPushedLikeAnEmoji) {
    Game g(15);
    GameObject* ball = g.Body("ForceMachineBallUP");
    AddForceCtrl::Instance()->AddForceToEmoj(true);
    EXPECT_EQ(ball->GetComponent<ConstantForce2D>()->force, Vec2(0, -6)); // its arrow child says DOWN
    JudgeCtrl::Instance()->StartJudging(true);
    EXPECT_TRUE(ball->GetComponent<Rigidbody2D>()->Simulated());
    g.Seconds(0.3);
    EXPECT_LT(ball->GetComponent<Rigidbody2D>()->Velocity().y, -0.5f);
    EXPECT_EQ(ball->Rotation(), Quat::Identity());
    auto* m = ball->GetComponent<ChangeEmojForceMachineBall>();
    EXPECT_EQ(m->force, Vec3(0, 6, 0)); // its name says UP
}

// A direction word counts anywhere in the name, and UP and DOWN win over RIGHT wherever they
// stand: "MachineRIGHTDOWN" gives down although RIGHT comes first. A name without a direction
// leaves a zero force and no sprite.
TEST(ForceMachine, DirectionFromTheName) {
    Game g(13);
    struct Case {
        const char* name;
        Vec3 force;
        const char* sprite;
    };
    const Case cases[] = {{"MachineUPRIGHT", {0, 6, 0}, "Sprites/Arrow/ArrowUp"},
                          {"MachineRIGHTDOWN", {0, -6, 0}, "Sprites/Arrow/ArrowDown"},
                          {"xLEFTx", {-6, 0, 0}, "Sprites/Arrow/ArrowLeft"},
                          {"Machine", {0, 0, 0}, nullptr}};
    std::vector<ChangeEmojForceMachineBall*> machines;
    for (auto& c : cases) {
        GameObject* o = g.GetScene().CreateObject(c.name, g.Root());
        auto* m = o->AddComponent<ChangeEmojForceMachineBall>();
        // The scale has to be in place before the component works out its force, so it is set
        // ahead of both Awake and the frame run below.
        m->forceScale = 6;
        m->Awake();
        machines.push_back(m);
    }
    g.Frames(1);
    for (size_t i = 0; i < machines.size(); ++i) {
        EXPECT_EQ(machines[i]->force, cases[i].force) << cases[i].name;
        if (cases[i].sprite) {
            ASSERT_TRUE(machines[i]->spriteForce) << cases[i].name;
            EXPECT_EQ(machines[i]->spriteForce->path, cases[i].sprite);
        } else {
            EXPECT_FALSE(machines[i]->spriteForce);
        }
    }
    // A machine without direction takes the push and the arrow picture away; pushes never add up.
    GameObject* emoj = Body(g, "EmojSmile", {"DOWN"});
    auto* sr = emoj->Child(0)->AddComponent<SpriteRenderer>();
    sr->sprite = LoadSprite("Sprites/Arrow/ArrowDown");
    // The handler is called by hand with only the other object filled in, so no real contact or
    // collider is needed.
    Collision2D hit;
    hit.other = emoj;
    machines[0]->OnCollisionEnter2D(hit);
    // The second hit replaces the first: (0, 6) followed by (-6, 0) leaves (-6, 0), not (-6, 6).
    machines[2]->OnCollisionEnter2D(hit);
    EXPECT_EQ(emoj->GetComponent<ConstantForce2D>()->force, Vec2(-6, 0));
    machines[3]->OnCollisionEnter2D(hit);
    EXPECT_EQ(emoj->GetComponent<ConstantForce2D>()->force, Vec2(0, 0));
    EXPECT_FALSE(sr->sprite);
    // A wall is not an emoji: nothing changes.
    GameObject* wall = Body(g, "MachineWall", {});
    hit.other = wall;
    // The machine used here has an upward force; the one without direction would leave zero in any
    // case and prove nothing.
    machines[0]->OnCollisionEnter2D(hit);
    EXPECT_EQ(wall->GetComponent<ConstantForce2D>()->force, Vec2(0, 0));
}

} // namespace
