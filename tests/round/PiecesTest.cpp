// The five pieces on what each promises: the seesaw tips and carries, the rope's
// length holds, the mover keeps its path and period (and the judge does not wait
// for it), the bouncer throws back, glass breaks under a hit but not a touch.
#include "RoundHarness.h"
#include "platform/Joints.h"
#include "round/Bouncer.h"
#include "round/Glass.h"
#include "round/Mover.h"
#include "round/Rope.h"
#include "round/Seesaw.h"

#include <gtest/gtest.h>

#include <cmath>

using round_test::Game;

namespace {
const char* PIECE_LEVELS = TWINKISS_TESTS_DIR "/fixtures/PieceLevels.xml";

// Bodies released and the round flag up, without the judge's timers.
void Release(Game& g) {
    AddForceCtrl::Instance()->AddForceToEmoj(true);
    JudgeCtrl::Instance()->SetStateOfAllChildObj(true);
    PlayerData::SetIsStarting(true);
    (void)g;
}

GameObject* Nth(Game& g, int i) { return g.Root()->Child(i); }
} // namespace

TEST(Pieces, ASeesawTipsUnderAFaceAndCarriesItDown) {
    Game g(1, PIECE_LEVELS);
    GameObject* plank = Nth(g, 0);
    GameObject* face = Nth(g, 1);
    auto* hinge = plank->GetComponent<HingeJoint2D>();
    ASSERT_TRUE(hinge && hinge->Connected());
    EXPECT_TRUE(plank->GetComponent<Seesaw>()->limited);
    const float faceY = face->Position().y;
    Release(g);
    g.Seconds(2.0);
    // The right end went down to its limit, about the pin, and took the face with it.
    EXPECT_NEAR(hinge->Angle(), -25.0f, 1.5f);
    EXPECT_NEAR(plank->Position().x, 0.0f, 0.01f);
    EXPECT_NEAR(plank->Position().y, 0.0f, 0.01f);
    EXPECT_LT(face->Position().y, faceY - 0.3f);
    EXPECT_GT(face->Position().x, 0.5f); // still on the plank, not through it
}

TEST(Pieces, ARopeHoldsItsLengthWhileTheFaceSwings) {
    // Built while the level before it (a face right under the anchor) is still going away.
    Game g(6, PIECE_LEVELS);
    SetLevelCtrl::Instance()->ShowLevelChosed(2);
    g.Frames(1);
    GameObject* rope = Nth(g, 0);
    GameObject* face = Nth(g, 1);
    ASSERT_EQ(rope->GetComponent<Rope>()->HeldObject(), face);
    const Vec2 anchor{0, 1};
    Release(g);
    float longest = 0;
    for (int i = 0; i < 600; ++i) {
        g.Frames(1);
        longest = std::max(longest, (face->Position().XY() - anchor).Length());
    }
    // Pushed right, the face swings up to the anchor's height and hangs there on a taut rope.
    EXPECT_LT(longest, 1.02f);
    EXPECT_NEAR(face->Position().x, 1.0f, 0.05f);
    EXPECT_NEAR(face->Position().y, 1.0f, 0.1f);
    auto* line = rope->FindChild("Line")->GetComponent<LineRenderer>();
    ASSERT_EQ(line->PositionCount(), 2);
    EXPECT_EQ(line->GetPosition(1), face->Position());
}

TEST(Pieces, AMoverKeepsStillUntilTheRoundThenTravelsItsPathOncePerPeriod) {
    Game g(3, PIECE_LEVELS);
    GameObject* mover = Nth(g, 0);
    g.Seconds(1.0);
    EXPECT_EQ(mover->Position().XY(), Vec2(0, -1.5f));
    EXPECT_NEAR(mover->FindChild("Turn")->Position().x, 2.0f, 1e-4f); // where it turns, shown beforehand
    Release(g);
    g.Seconds(1.0); // half the period: at the far end
    EXPECT_NEAR(mover->Position().x, 2.0f, 0.05f);
    EXPECT_NEAR(mover->Position().y, -1.5f, 1e-3f);
    g.Seconds(0.5);
    EXPECT_NEAR(mover->Position().x, 1.0f, 0.1f);
    g.Seconds(0.5); // a whole period: back home
    EXPECT_NEAR(mover->Position().x, 0.0f, 0.05f);
}

TEST(Pieces, TheJudgeDoesNotWaitForAMover) {
    Game g(3, PIECE_LEVELS);
    g.StartRound();
    EXPECT_EQ(g.RunToVerdict(4.0), "success"); // the couple met; the mover is still going
    EXPECT_FALSE(Nth(g, 0)->GetComponent<Rigidbody2D>()->Velocity() == Vec2{});
}

TEST(Pieces, AFaceCarriedByAMoverRestsForTheJudge) {
    Game g(7, PIECE_LEVELS);
    const float startY = Nth(g, 1)->Position().y;
    g.StartRound();
    // The dull face rides the rising mover and never stops, yet the round ends
    // (lost: it is still dull). Its ride is read before each frame: the frame of
    // the verdict may already rebuild the level.
    float rose = 0;
    std::string verdict;
    for (int i = 0; i < 600 && verdict.empty(); ++i) {
        rose = std::max(rose, Nth(g, 1)->Position().y - startY);
        verdict = g.RunToVerdict(Game::DT);
    }
    EXPECT_EQ(verdict, "failure");
    EXPECT_GT(rose, 0.01f);
}

TEST(Pieces, ABouncerThrowsABallBackNearlyAsHighAsItFellAndSquashes) {
    Game g(4, PIECE_LEVELS);
    GameObject* pad = Nth(g, 0);
    // A plain ball under gravity, dropped from 2 units above the pad's top.
    GameObject* ball = g.GetScene().CreateObject("Ball", g.Root());
    ball->SetPosition({0, 0.85f, 0});
    auto* rb = ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>()->radius = 0.2f;
    ball->GetComponent<CircleCollider2D>()->Rebuild();
    rb->SetLinearDamping(0);
    const float dropTop = ball->Position().y;
    float lowest = dropTop, highAfter = -10, padLowest = 1;
    bool hit = false, sprangBack = false;
    for (int i = 0; i < 200; ++i) {
        g.Frames(1);
        float y = ball->Position().y;
        if (!hit && rb->Velocity().y > 0) hit = true;
        if (!hit) lowest = std::min(lowest, y);
        if (hit) highAfter = std::max(highAfter, y);
        float padY = pad->FindChild("Pad")->LocalScale().y;
        padLowest = std::min(padLowest, padY);
        sprangBack = sprangBack || (padLowest < 0.8f && padY == 1.0f);
    }
    ASSERT_TRUE(hit);
    EXPECT_GT(highAfter - lowest, 0.9f * (dropTop - lowest));
    EXPECT_LT(padLowest, 0.8f);
    EXPECT_GE(pad->GetComponent<Bouncer>()->bounces, 1);
    EXPECT_TRUE(sprangBack);
}

TEST(Pieces, GlassBreaksUnderAHardHitAndStaysWholeUnderATouch) {
    Game g(5, PIECE_LEVELS);
    GameObject* farPane = Nth(g, 0);
    GameObject* runner = Nth(g, 1);
    GameObject* nearPane = Nth(g, 2);
    GameObject* toucher = Nth(g, 3);
    Release(g);
    g.Seconds(2.5);
    EXPECT_FALSE(farPane->ActiveSelf());
    EXPECT_TRUE(farPane->GetComponent<Glass>()->broken);
    EXPECT_GT(runner->Position().x, 2.2f); // went on through, to the block behind
    EXPECT_TRUE(nearPane->ActiveSelf());
    EXPECT_LT(toucher->Position().x, 2.0f); // held back by the whole pane
    EXPECT_TRUE(Log::Contains("created")); // the shards flew
}

TEST(Pieces, SettingsAreReadAndBadValuesStopTheBuildWithTheReason) {
    struct Case {
        const char* prefab;
        const char* settings;
        const char* why; // "" for settings that are taken
    };
    const Case cases[] = {
        {"Rope", "<Length>1.50</Length>", ""},
        {"Rope", "<Length>-1</Length>", "Length -1 is out of range"},
        {"Rope", "<Length>0</Length>", "Length must be above 0"},
        {"Rope", "<Length>nan</Length>", "Length \"nan\" is not a number"},
        {"Rope", "<Lenght>1</Lenght>", "unknown setting <Lenght>"},
        {"Mover", "<Offset>0.00,1.00</Offset><Period>3</Period>", ""},
        {"Mover", "<Period>0</Period>", "Period 0 is out of range"},
        {"Mover", "<Period>NaN</Period>", "is not a number"},
        {"Mover", "<Offset>1.00</Offset>", "Offset \"1.00\" is not two numbers"},
        {"Mover", "<Offset>0,0</Offset>", "would not move"},
        {"Glass", "<Strength>9</Strength>", ""},
        {"Glass", "<Strength>-2</Strength>", "Strength -2 is out of range"},
        {"Seesaw", "<MinAngle>-10</MinAngle><MaxAngle>20</MaxAngle>", ""},
        {"Seesaw", "<MinAngle>10</MinAngle>", "MinAngle 10 is out of range"},
        {"Bouncer", "<Bounce>2</Bounce>", ""}, // takes no settings: extra elements stay unread
    };
    Game g(0, PIECE_LEVELS);
    for (const Case& c : cases) {
        std::string xml = std::string("<LevelData><level1><childsCount>2</childsCount>") +
                          "<childOrderNum0><prefab>EmojSmile 0</prefab><Pos>0,-1,0</Pos><Rote>0,0,0,1</Rote>"
                          "<Scale>1,1,1</Scale></childOrderNum0><childOrderNum1><prefab>" +
                          c.prefab + " 1</prefab><Pos>0,0,0</Pos><Rote>0,0,0,1</Rote><Scale>1,1,1</Scale>" +
                          c.settings + "</childOrderNum1></level1></LevelData>";
        ASSERT_TRUE(XMLFileCtrl::ParseLevelText(xml));
        Log::Clear();
        XMLFileCtrl::Instance()->LoadLevelDataXml(1);
        g.Frames(1);
        bool refused = Log::Contains("the build stops here");
        if (*c.why) {
            EXPECT_TRUE(refused && Log::Contains(c.why)) << c.prefab << " " << c.settings;
        } else {
            EXPECT_FALSE(refused) << c.prefab << " " << c.settings;
        }
    }
    // The values taken are the ones written.
    ASSERT_TRUE(XMLFileCtrl::ParseLevelText(
        "<LevelData><level1><childsCount>2</childsCount><childOrderNum0><prefab>Rope 0</prefab><Pos>0,1,0</Pos>"
        "<Rote>0,0,0,1</Rote><Scale>1,1,1</Scale><Length>1.50</Length></childOrderNum0><childOrderNum1>"
        "<prefab>Mover 1</prefab><Pos>0,-1,0</Pos><Rote>0,0,0,1</Rote><Scale>1,1,1</Scale>"
        "<Offset>0.50,1.00</Offset><Period>3</Period></childOrderNum1></level1></LevelData>"));
    XMLFileCtrl::Instance()->LoadLevelDataXml(1);
    g.Frames(1);
    ASSERT_EQ(g.Root()->ChildCount(), 2);
    EXPECT_EQ(g.Root()->Child(0)->GetComponent<Rope>()->length, 1.5f);
    auto* mover = g.Root()->Child(1)->GetComponent<Mover>();
    EXPECT_EQ(mover->offset, Vec2(0.5f, 1.0f));
    EXPECT_EQ(mover->period, 3.0f);
}
