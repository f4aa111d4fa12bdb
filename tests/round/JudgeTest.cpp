// The judge's rest check, its decision and the delivery of verdicts.
#include "RoundHarness.h"

#include <gtest/gtest.h>

using round_test::CountLines;
using round_test::Game;

namespace {

// Name and tag are passed separately because the judge looks at both. No body or collider is added
// here, so such a child rests unless the test moves it.
GameObject* AddChild(Game& g, const std::string& name, const std::string& tag, bool active = true) {
    GameObject* o = g.GetScene().CreateObject(name, g.Root());
    o->SetTag(tag);
    o->SetActive(active);
    return o;
}

// A resting smiling face: the level has an emoji, and nothing stands in the way of a win.
void AddSmile(Game& g) { AddChild(g, "EmojSmile", "EmojSmile"); }

// Samples come every 0.1 s from 0.3 s on, and a verdict needs two that agree. 23 frames end before
// the sample at 0.4 s; 27 frames, 0.45 s, end after it.
TEST(Judge, ARestingLevelIsWonAtTheSecondSampleButNotBefore) {
    Game g(13);
    AddSmile(g);
    JudgeCtrl::Instance()->StartJudging(true);
    EXPECT_TRUE(Inspect::Get("judgePending")->get<bool>());
    g.Frames(23); // 0.383 s: the first sample, at 0.3 s, only records the positions
    EXPECT_FALSE(Log::Contains("Judge:"));
    g.Frames(4);
    EXPECT_TRUE(Log::Contains("Judge: success"));
    // The verdict ends the judging by itself, without a call to StartJudging(false).
    EXPECT_FALSE(Inspect::Get("judgePending")->get<bool>());
}

TEST(Judge, ALevelWithoutEmojiIsNeverWon) {
    // Empty, or walls only: nothing to solve, so no free win and no best score.
    for (bool withWall : {false, true}) {
        Game g(13);
        if (withWall) AddChild(g, "Wall", "MachineWall");
        JudgeCtrl::Instance()->StartJudging(true);
        // Far longer than the 0.4 s a resting level needs, so a late success would show up too.
        g.Seconds(2.5);
        EXPECT_FALSE(Log::Contains("Judge: success")) << withWall;
        EXPECT_TRUE(Log::Contains("Judge: failure")) << withWall;
        EXPECT_TRUE(Log::Contains("has no emoji; a level with nothing to solve is not won")) << withWall;
    }
}

// One extra child beside the smiling face, and whether its presence turns the win into a failure.
struct DecisionCase {
    const char* name;
    const char* tag;
    bool active;
    bool fails;
};

// The extra child spoils the win when it is active, its name contains "Emoj" and its tag is not
// EmojSmile. So a Block tagged EmojDull does no harm, while MyEmojBlock with an empty tag does.
TEST(Judge, WhoSpoilsTheVerdict) {
    const DecisionCase cases[] = {
        {"EmojDull", "EmojDull", true, true},    {"EmojAngry", "EmojAngry", true, true},
        {"EmojCry", "EmojCry", true, true},      {"EmojBoy", "EmojBoy", true, true},
        {"EmojGirl", "EmojGirl", true, true},    {"EmojDull", "EmojDull", false, false},
        {"EmojSmile", "EmojSmile", true, false}, {"EmojSomething", "EmojSmile", true, false},
        {"Block", "EmojDull", true, false},      {"Wall", "", true, false},
        {"MyEmojBlock", "", true, true}, // the name decides, whatever the tag
    };
    for (const auto& c : cases) {
        Game g(13);
        // Without this face each case would fail for lack of an emoji, and the table would prove
        // nothing.
        AddSmile(g);
        AddChild(g, c.name, c.tag, c.active);
        JudgeCtrl::Instance()->StartJudging(true);
        // No verdict within the second gives an empty string, which matches neither expected word.
        std::string verdict = g.RunToVerdict(1.0);
        EXPECT_EQ(verdict, c.fails ? "failure" : "success") << c.name << " / " << c.tag << " / " << c.active;
    }
}

// Only the tag decides here whose movement counts: the child is called Mover in both passes, and
// both an emoji tag and MachineChange hold the verdict back.
TEST(Judge, MovementHoldsTheVerdictBack) {
    for (const char* tag : {"EmojSmile", "MachineChange"}) {
        Game g(13);
        AddSmile(g);
        GameObject* o = AddChild(g, "Mover", tag);
        JudgeCtrl::Instance()->StartJudging(true);
        for (int i = 0; i < 60; ++i) {
            o->SetPosition({0.01f * float(i), 0, 0}); // 0.06 per sample: moving
            g.Frames(1);
        }
        EXPECT_FALSE(Log::Contains("Judge:")) << tag;
        // Once the child stands still, one sample may still differ from the last moving position.
        // Half a second leaves room for the ones after it.
        g.Seconds(0.5);
        EXPECT_TRUE(Log::Contains("Judge: success")) << tag;
    }
    // Walls and the like never hold it back.
    Game g(13);
    AddSmile(g);
    GameObject* wall = AddChild(g, "Wall", "MachineWall");
    JudgeCtrl::Instance()->StartJudging(true);
    // 30 frames are 0.5 s, which includes the sample at 0.4 s, so the win comes while the wall is
    // still moving.
    for (int i = 0; i < 30; ++i) {
        wall->SetPosition({0.01f * float(i), 0, 0});
        g.Frames(1);
    }
    EXPECT_TRUE(Log::Contains("Judge: success"));
}

TEST(Judge, RestThreshold) {
    for (float step : {0.0009f, 0.0011f}) {
        Game g(13);
        AddSmile(g);
        GameObject* o = AddChild(g, "Mover", "EmojSmile");
        JudgeCtrl::Instance()->StartJudging(true);
        // Move by `step` between two samples (every 6 frames at 60 frames a second).
        for (int i = 0; i < 60; ++i) {
            // A sixth of the step per frame makes one whole step per sample. The position is
            // computed from i instead of being summed up, so rounding errors do not pile up near
            // the limit.
            o->SetPosition({step * float(i) / 6.0f, 0, 0});
            g.Frames(1);
        }
        // The limit lies at 0.001 per sample: 0.0009 counts as rest and wins, 0.0011 counts as
        // movement and holds the verdict back for the whole second.
        EXPECT_EQ(Log::Contains("Judge: success"), step < 0.001f) << step;
    }
}

TEST(Judge, ASampleWithAChangedChildCountOnlyRecords) {
    Game g(13);
    AddSmile(g);
    JudgeCtrl::Instance()->StartJudging(true);
    g.Frames(16); // 0.27 s: one child appears before the first sample
    AddChild(g, "Wall", "");
    // Now at frame 20, or 0.333 s, so just one sample has run. The six frames below lead to 0.433
    // s, past the sample at 0.4 s.
    g.Frames(4); // sample at 0.3 s: count changed, no verdict
    EXPECT_FALSE(Log::Contains("Judge:"));
    g.Frames(6); // next sample: same count, everything rests
    EXPECT_TRUE(Log::Contains("Judge: success"));
}

TEST(Judge, APendingSuccessIsWithdrawnByAFailure) {
    Game g(13);
    JudgeCtrl* judge = JudgeCtrl::Instance();
    // The verdict is sent directly, without StartJudging, so the running state has to be set by
    // hand for its end to be visible.
    PlayerData::SetIsStarting(true);
    judge->SendMessageAfterJudged(true);
    EXPECT_TRUE(Inspect::Get("successPending")->get<bool>());
    // Half of the one second that a success waits before delivery.
    g.Seconds(0.5);
    judge->SendMessageAfterJudged(false);
    EXPECT_FALSE(Inspect::Get("successPending")->get<bool>());
    // A failure takes effect within the call; only a success is delayed.
    EXPECT_FALSE(PlayerData::IsStarting());
    g.Seconds(1.5);
    EXPECT_FALSE(Log::Contains("Judge: success delivered"));
    EXPECT_TRUE(Log::Contains("Judge: pending success withdrawn"));
}

TEST(Judge, APendingSuccessIsWithdrawnWhenJudgingStops) {
    Game g(13);
    AddSmile(g);
    JudgeCtrl* judge = JudgeCtrl::Instance();
    judge->StartJudging(true);
    g.Seconds(0.45);
    // An assertion, because without a waiting success the checks below would pass without testing
    // the withdrawal.
    ASSERT_TRUE(Inspect::Get("successPending")->get<bool>());
    judge->StartJudging(false);
    g.Seconds(1.5);
    EXPECT_FALSE(Log::Contains("Judge: success delivered"));
    EXPECT_FALSE(PlayerData::IsStarting());
}

TEST(Judge, ASecondSuccessWhilePendingIsDeliveredOnce) {
    Game g(13);
    JudgeCtrl* judge = JudgeCtrl::Instance();
    PlayerData::SetIsStarting(true);
    judge->SendMessageAfterJudged(true);
    g.Seconds(0.5);
    judge->SendMessageAfterJudged(true);
    // Two seconds after the first success. A second delivery of its own would be due at 1.5 s and
    // would be counted here.
    g.Seconds(1.5);
    EXPECT_EQ(CountLines("Judge: success delivered"), 1);
}

// No frame runs between the calls and the checks: the moving parameter, the running state and the
// pending judgement all change within StartJudging.
TEST(Judge, StartingAndStoppingSwitchTheMovingFaces) {
    Game g(1);
    auto* anim = g.Body("EmojBoyRight")->GetComponent<Animator>();
    JudgeCtrl::Instance()->StartJudging(true);
    EXPECT_TRUE(anim->GetBool("moving"));
    EXPECT_TRUE(PlayerData::IsStarting());
    JudgeCtrl::Instance()->StartJudging(false);
    EXPECT_FALSE(anim->GetBool("moving"));
    EXPECT_FALSE(PlayerData::IsStarting());
    EXPECT_FALSE(Inspect::Get("judgePending")->get<bool>());
}

} // namespace
