// Whole rounds on small levels: the rules of the emoji bodies, the machines and
// the judge's verdicts, played headless through the real physics.
#include "RoundHarness.h"
#include "round/ParticleCtrl.h"

#include <gtest/gtest.h>

using round_test::CountLines;
using round_test::Game;

namespace {

TEST(RoundScenario, TheCoupleMeetsAndTheRoundIsWon) {
    Game g(1);
    GameObject* boy = g.Body("EmojBoyRight");
    GameObject* girl = g.Body("EmojGirlLeft");
    // The meeting may destroy both bodies, and a raw pointer would then dangle. An ObjectRef turns
    // false instead, so the checks below accept a body that is either destroyed or hidden.
    ObjectRef boyRef(boy), girlRef(girl);
    g.StartRound();
    EXPECT_TRUE(PlayerData::IsStarting());
    EXPECT_EQ(g.RunToVerdict(6), "success");
    EXPECT_TRUE(!boyRef || !boyRef->ActiveSelf());
    EXPECT_TRUE(!girlRef || !girlRef->ActiveSelf());
    // Two bodies take part in the meeting, yet the effect must start once and not once for each of
    // them.
    EXPECT_EQ(CountLines("i= 1 length= 1.5"), 1); // one couple effect
    EXPECT_EQ(CountLines("i= 2"), 0);
    // Success reaches the game flow one second later; the round runs on meanwhile.
    EXPECT_TRUE(Inspect::Get("successPending")->get<bool>());
    EXPECT_TRUE(PlayerData::IsStarting());
    // The two waits bracket the delay: at 0.9 seconds nothing is delivered yet, at 1.1 it must be.
    g.Seconds(0.9);
    EXPECT_FALSE(Log::Contains("Judge: success delivered"));
    g.Seconds(0.2);
    EXPECT_TRUE(Log::Contains("Judge: success delivered"));
    EXPECT_FALSE(PlayerData::IsStarting());
    EXPECT_FALSE(Log::Contains("Judge: failure"));
}

TEST(RoundScenario, ACryingEmojiTakesTheBoyAndTheRoundIsLostAtRest) {
    Game g(2);
    ObjectRef boy(g.Body("EmojBoyRight")), cry(g.Body("EmojCryLeft")), girl(g.Body("EmojGirl"));
    g.StartRound();
    // Stops well short of the verdict so that the bodies can be inspected while the round is still
    // going.
    g.Seconds(0.8);
    EXPECT_TRUE(!boy || !boy->ActiveSelf());
    EXPECT_TRUE(!cry || !cry->ActiveSelf());
    EXPECT_TRUE(girl && girl->ActiveSelf());
    EXPECT_EQ(CountLines("i= 1 length= 1.5"), 1); // the crying effect
    EXPECT_EQ(g.RunToVerdict(6), "failure");
    // Tells the two ways of losing apart: this round ends because the girl is left over at rest,
    // not because a body went out of view.
    EXPECT_FALSE(Log::Contains("left the screen"));
    EXPECT_FALSE(PlayerData::IsStarting());
}

TEST(RoundScenario, ADullFaceTurnsSmiling) {
    Game g(3);
    GameObject* dull = g.Body("EmojDull");
    auto* anim = dull->GetComponent<Animator>();
    EXPECT_EQ(anim->GetInteger("startEmojAnim"), 0);
    g.StartRound();
    // Ends on the frame the tag changes, or after 120 frames (2 seconds), so a face that never
    // turns fails the check below instead of hanging the test.
    for (int i = 0; i < 120 && dull->Tag() == "EmojDull"; ++i)
        g.Frames(1);
    EXPECT_EQ(dull->Tag(), "EmojSmile");
    // The animator's number moves with the tag: 0 while dull, 1 for smiling, and 2 for angry in
    // the next test.
    EXPECT_EQ(anim->GetInteger("startEmojAnim"), 1);
    EXPECT_TRUE(Log::Contains("length= 1.5"));
    // Both rest against the wall, smiling: the round is won.
    EXPECT_EQ(g.RunToVerdict(8), "success");
}

TEST(RoundScenario, ADullFaceTurnsAngry) {
    Game g(4);
    GameObject* dull = g.Body("EmojDull");
    g.StartRound();
    for (int i = 0; i < 120 && dull->Tag() == "EmojDull"; ++i)
        g.Frames(1);
    EXPECT_EQ(dull->Tag(), "EmojAngry");
    EXPECT_EQ(dull->GetComponent<Animator>()->GetInteger("startEmojAnim"), 2);
    EXPECT_TRUE(Log::Contains("length= 1"));
}

// Each game lives in its own scope because games share the controller instances and the current
// round; the first must be torn down before the second is built.
TEST(RoundScenario, AnAngryEmojiLeavingIsOnlyRemoved) {
    {
        Game g(5); // a smiling one stays on its block
        ObjectRef angry(g.Body("EmojAngryRight"));
        g.StartRound();
        EXPECT_EQ(g.RunToVerdict(8), "success");
        EXPECT_FALSE(angry);
        EXPECT_FALSE(Log::Contains("left the screen"));
        EXPECT_TRUE(g.Body("EmojSmile")->ActiveSelf());
    }
    {
        Game g(6); // the last one leaving wins at once
        g.StartRound();
        EXPECT_EQ(g.RunToVerdict(4), "success");
        // An early clock shows that the win came with the exit itself and not after a wait for
        // bodies to settle.
        EXPECT_LT(Time::Now(), 2.0);
    }
}

TEST(RoundScenario, ASmilingEmojiLeavingLoses) {
    Game g(7);
    g.StartRound();
    EXPECT_EQ(g.RunToVerdict(4), "failure");
    EXPECT_TRUE(Log::Contains("OutScreen: EmojSmileRight (EmojSmile) left the screen"));
    // Destruction can finish after the frame of the verdict, so one more frame runs before the
    // lookup by name.
    g.Frames(1);
    EXPECT_EQ(g.Body("EmojSmileRight"), nullptr); // destroyed
}

TEST(RoundScenario, LeavingOutsideARoundGivesNoVerdict) {
    Game g(7);
    GameObject* smile = g.Body("EmojSmileRight");
    g.Frames(2);
    // The camera shows 2.5 units up and down, which at 1920x1080 is about 4.4 to each side, so x =
    // 20 is far out of view. The body is still removed, but with no round running the judge stays
    // silent.
    smile->SetPosition({20, 0, 0});
    g.Frames(2);
    EXPECT_EQ(g.Body("EmojSmileRight"), nullptr);
    EXPECT_FALSE(Log::Contains("Judge:"));
}

TEST(RoundScenario, AForceMachineRedirectsAndTurnsTheArrow) {
    Game g(8);
    GameObject* boy = g.Body("EmojBoy");
    auto* force = boy->GetComponent<ConstantForce2D>();
    auto* arrow = boy->Child(0)->GetComponent<SpriteRenderer>();
    EXPECT_EQ(arrow->sprite->path, "Sprites/Arrow/ArrowDown");
    g.StartRound();
    EXPECT_EQ(force->force, Vec2(0, -6));
    for (int i = 0; i < 120 && force->force == Vec2(0, -6); ++i)
        g.Frames(1);
    // The machine's push replaces the old one; adding them would give (6, -6).
    EXPECT_EQ(force->force, Vec2(6, 0));
    ASSERT_TRUE(arrow->sprite);
    EXPECT_EQ(arrow->sprite->path, "Sprites/Arrow/ArrowRight");
    g.Seconds(0.5);
    EXPECT_GT(boy->GetComponent<Rigidbody2D>()->Velocity().x, 0.5f);
    auto pushes = *Inspect::Get("pushes");
    bool found = false;
    // A missing entry leaves found false and an outdated force sets it false, so both cases fail
    // the check.
    for (auto& p : pushes)
        if (p["name"] == "EmojBoy") found = p["force"][0].get<float>() == 6.0f;
    EXPECT_TRUE(found);
}

TEST(RoundScenario, ATeleportMovesTheBodyToTheExitOfItsChannel) {
    Game g(9);
    GameObject* boy = g.Body("EmojBoy");
    auto* rb = boy->GetComponent<Rigidbody2D>();
    g.StartRound();
    Vec2 before{}, after{};
    bool moved = false;
    for (int i = 0; i < 120 && !moved; ++i) {
        // Read ahead of each frame, so when the loop ends this holds the speed from just before
        // the jump.
        before = rb->Velocity();
        g.Frames(1);
        if (boy->Position().x > 1.0f) {
            moved = true;
            after = rb->Velocity();
        }
    }
    ASSERT_TRUE(moved);
    EXPECT_NEAR(boy->Position().x, 2.0f, 0.01f); // channel B's exit, not A's
    EXPECT_LT(boy->Position().y, 1.21f);
    // The speed it had: only one frame's push apart.
    EXPECT_NEAR(after.x, before.x, 0.05f);
    // A push of 6 over one frame of 1/60 second adds 0.1 for a body of mass 1; the other 0.05 is
    // slack.
    EXPECT_NEAR(after.y, before.y, 6.0f / 60 + 0.05f);
    EXPECT_LT(after.y, -1.0f);
}

TEST(RoundScenario, ADrawnLineCatchesAFallingEmoji) {
    {
        Game g(10); // without a line the boy falls off the screen
        g.StartRound();
        EXPECT_EQ(g.RunToVerdict(4), "failure");
        EXPECT_TRUE(Log::Contains("left the screen"));
    }
    Game g(10);
    g.Draw({{-1.5f, -0.6f}, {-1.5f, -0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {1.5f, -0.5f}});
    EXPECT_EQ(g.Line()->LengthOfLinePoints, 13); // the long first move laid down a point each 0.1
    GameObject* boy = g.Body("EmojBoy");
    g.StartRound();
    EXPECT_EQ(g.RunToVerdict(6), "failure"); // the boy alone never wins, but he is caught
    EXPECT_FALSE(Log::Contains("left the screen"));
    EXPECT_TRUE(boy->ActiveSelf());
    // The resting height adds up from the line at -0.5, 0.25 to the boy's centre and the line's
    // own edge radius.
    EXPECT_NEAR(boy->Position().y, -0.5f + 0.25f + DrawLineCtrl::RADIUS_EDGE, 0.03f);
}

TEST(RoundScenario, VerdictsAreLoggedOncePerRound) {
    Game g(1);
    g.StartRound();
    g.Seconds(4);
    // The text of the delivery also contains "Judge: success", so a correct round counts two here;
    // the next check counts the delivery by itself.
    EXPECT_EQ(CountLines("Judge: success"), 2); // the verdict and its delivery
    EXPECT_EQ(CountLines("Judge: success delivered"), 1);
}

} // namespace
