// Contact and trigger reports: who hears of them, how often, and what a handler
// may do to the other party in the middle of delivery.
#include "PhysicsTestKit.h"

namespace {

class ContactReports : public PhysicsFixture {
  protected:
    GameObject *a = nullptr, *b = nullptr;
    Recorder *ra = nullptr, *rb = nullptr;
    // Two balls rolling into each other head-on.
    void Collide() {
        a = Ball("A", {-1, 0}, 0.25f, {3, 0});
        b = Ball("B", {1, 0}, 0.25f, {-3, 0});
        ra = Listen(a);
        rb = Listen(b);
    }
};

TEST_F(ContactReports, BeginReachesBothObjectsOnceWithTheirOwnView) {
    Collide();
    Frames(40);
    ASSERT_EQ(ra->collisions.size(), 1u);
    ASSERT_EQ(rb->collisions.size(), 1u);
    const Collision2D& ca = ra->collisions[0];
    EXPECT_EQ(ca.other, b);
    EXPECT_EQ(ca.collider, b->GetComponent<Collider2D>());
    EXPECT_EQ(ca.otherCollider, a->GetComponent<Collider2D>());
    EXPECT_NEAR(ca.relativeVelocity.x, 6, 0.2); // ours minus theirs, before the bounce
    EXPECT_NEAR(ca.point.x, 0, 0.05);
    const Collision2D& cb = rb->collisions[0];
    EXPECT_EQ(cb.other, a);
    EXPECT_EQ(cb.otherCollider, b->GetComponent<Collider2D>());
    EXPECT_NEAR(cb.relativeVelocity.x, -6, 0.2);
    EXPECT_EQ(Count(reports, "A:collision B"), 1);
    EXPECT_EQ(Count(reports, "B:collision A"), 1);
}

TEST_F(ContactReports, SecondObjectHearsEvenWhenTheFirstHidHim) {
    Collide();
    // Each hides the other, as the couple does: both must vanish.
    ra->onCollision = [](const Collision2D& c) { c.other->SetActive(false); };
    rb->onCollision = [](const Collision2D& c) { c.other->SetActive(false); };
    Frames(40);
    EXPECT_EQ(ra->collisions.size(), 1u);
    EXPECT_EQ(rb->collisions.size(), 1u);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_FALSE(b->ActiveSelf());
}

TEST_F(ContactReports, ObjectDestroyedByTheFirstHandlerHearsNothing) {
    Collide();
    ra->onCollision = [this](const Collision2D& c) { S().Destroy(c.other); };
    ObjectRef bRef(b);
    Frames(40);
    EXPECT_EQ(ra->collisions.size(), 1u);
    EXPECT_FALSE(bRef); // gone at the end of that frame, and it never heard of the contact
    EXPECT_EQ(Count(reports, "B:collision A"), 0);
}

TEST_F(ContactReports, DisabledBehaviourIsSkippedOthersStillHear) {
    Collide();
    auto* second = Listen(a);
    ra->enabled = false;
    Frames(40);
    EXPECT_TRUE(ra->collisions.empty());
    EXPECT_EQ(second->collisions.size(), 1u);
    EXPECT_EQ(rb->collisions.size(), 1u);
}

class TriggerReports : public PhysicsFixture {
  protected:
    GameObject *area = nullptr, *ball = nullptr;
    Recorder *rArea = nullptr, *rBall = nullptr;
    // A ball crossing a 1-unit-wide trigger area at 3 units/s.
    void Cross() {
        area = Wall("Area", {0, 0}, {1, 4}, true);
        ball = Ball("Ball", {-2, 0}, 0.25f, {3, 0});
        rArea = Listen(area);
        rBall = Listen(ball);
    }
};

TEST_F(TriggerReports, EnterOnceToBothSidesThenStayEveryStep) {
    Cross();
    Frames(120);
    ASSERT_EQ(rArea->entered.size(), 1u);
    ASSERT_EQ(rBall->entered.size(), 1u);
    EXPECT_EQ(rArea->entered[0], ball->GetComponent<Collider2D>()); // the area is told who came in
    EXPECT_EQ(rBall->entered[0], area->GetComponent<Collider2D>()); // the ball is told what it entered
    EXPECT_TRUE(rArea->collisions.empty());
    EXPECT_TRUE(rBall->collisions.empty());
    // Overlap lasts (1 + 2 * 0.25) / 3 s = 0.5 s = 30 steps; stays follow on consecutive steps.
    ASSERT_GE(rArea->stayFrames.size(), 27u);
    EXPECT_LE(rArea->stayFrames.size(), 31u);
    for (size_t i = 1; i < rArea->stayFrames.size(); ++i)
        EXPECT_EQ(rArea->stayFrames[i], rArea->stayFrames[i - 1] + 1);
    EXPECT_EQ(rBall->stayFrames, rArea->stayFrames);
    // The ball went through untouched and the pair is gone once it left.
    EXPECT_NEAR(Body(ball)->Velocity().x, 3, 1e-4);
    EXPECT_EQ(world.TriggerPairCount(), 0u);
}

TEST_F(TriggerReports, HidingOrDestroyingEndsTheStays) {
    Cross();
    Frames(35); // inside the area
    ASSERT_EQ(world.TriggerPairCount(), 1u);
    ball->SetActive(false);
    EXPECT_EQ(world.TriggerPairCount(), 0u);
    size_t stays = rArea->stayed.size();
    Frames(5);
    EXPECT_EQ(rArea->stayed.size(), stays);
    // Shown again inside the area: a fresh entry, then stays again.
    ball->SetActive(true);
    Frames(3);
    EXPECT_EQ(rArea->entered.size(), 2u);
    EXPECT_GT(rArea->stayed.size(), stays);
    // Destroyed inside the area: no report after that, nothing dangling.
    S().Destroy(ball);
    Frames(3);
    EXPECT_EQ(world.TriggerPairCount(), 0u);
    stays = rArea->stayed.size();
    Frames(3);
    EXPECT_EQ(rArea->stayed.size(), stays);
}

TEST_F(TriggerReports, HandlerHidingTheEnteringBodyStillLetsItHear) {
    Cross();
    rArea->onEnter = [](Collider2D* other) { other->gameObject->SetActive(false); };
    Frames(60);
    EXPECT_EQ(rArea->entered.size(), 1u);
    EXPECT_EQ(rBall->entered.size(), 1u);
    EXPECT_TRUE(rArea->stayed.empty());
    EXPECT_EQ(world.TriggerPairCount(), 0u);
}

TEST_F(TriggerReports, TriggerFlagSwitchesAtRunTime) {
    // A ball resting on a solid floor falls through once the floor becomes a
    // trigger, and reports an entry instead of a contact.
    world.SetGravity({0, -9.81f});
    GameObject* floor = Wall("Floor", {0, -1}, {4, 0.2f});
    GameObject* b = Ball("Ball", {0, 0}, 0.25f);
    Recorder* r = Listen(b);
    Frames(60);
    EXPECT_NEAR(b->Position().y, -0.65f, 0.02);
    EXPECT_EQ(r->collisions.size(), 1u);
    floor->GetComponent<Collider2D>()->SetTrigger(true);
    Frames(60);
    EXPECT_LT(b->Position().y, -2);
    EXPECT_EQ(r->entered.size(), 1u);
    EXPECT_EQ(r->collisions.size(), 1u);

    // And back: a trigger that becomes solid stops the next ball.
    floor->GetComponent<Collider2D>()->SetTrigger(false);
    GameObject* c = Ball("Next", {0, 0}, 0.25f);
    Recorder* rc = Listen(c);
    Frames(60);
    EXPECT_NEAR(c->Position().y, -0.65f, 0.02);
    EXPECT_EQ(rc->collisions.size(), 1u);
    EXPECT_TRUE(rc->entered.empty());
}

} // namespace
