// The round as its one owner runs it: the score as a number, the start, the
// verdicts as the screens hear them, and the rebuilds.
#include "RoundHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using round_test::Game;

namespace {

// What the screens would hear, listened to for the life of one test.
struct Heard {
    // Values are kept in the order they arrive, so back() is the latest and the size tells how
    // often listeners were called.
    std::vector<float> scores;
    std::vector<bool> verdicts;
    std::vector<int> levels;
    int ids[3];
    // The callbacks capture this, so a Heard must stay where it was built and must not be copied.
    Heard() {
        Round& r = Round::Current();
        ids[0] = r.scoreChanged.Connect([this](float s) { scores.push_back(s); });
        ids[1] = r.judged.Connect([this](bool won) { verdicts.push_back(won); });
        ids[2] = r.levelLoaded.Connect([this](int level) { levels.push_back(level); });
    }
    // Round::Current() is shared from one game to the next, so callbacks left connected would
    // write into a dead object. The tests declare Heard after Game, which makes it disconnect
    // first.
    ~Heard() {
        Round& r = Round::Current();
        r.scoreChanged.Disconnect(ids[0]);
        r.judged.Disconnect(ids[1]);
        r.levelLoaded.Disconnect(ids[2]);
    }
};

TEST(Round, TheLineSetsTheScoreAndABadScoreChangesNothing) {
    Game g(10);
    Heard heard;
    g.Draw({{-1.5f, -0.5f}, {-1.0f, -0.5f}, {-0.5f, -0.5f}, {0.0f, -0.5f}, {0.5f, -0.5f}});
    ASSERT_FALSE(heard.scores.empty()) << "drawing told nobody the score";
    EXPECT_FLOAT_EQ(Round::Current().Score(), g.Line()->score);
    EXPECT_LT(Round::Current().Score(), Round::MAX_SCORE);

    struct Case {
        float score;
        int points;
    } cases[] = {{873.4f, 873}, {873.5f, 874}, {0.49f, 0}, {1000, 1000}};
    // Listeners get the score unrounded, while Points() rounds to the nearest whole number: 873.4
    // gives 873 and 873.5 gives 874.
    for (auto c : cases) {
        Round::Current().SetScore(c.score);
        EXPECT_EQ(Round::Current().Points(), c.points) << c.score;
        EXPECT_FLOAT_EQ(heard.scores.back(), c.score);
    }
    size_t told = heard.scores.size();
    Log::Clear();
    Round::Current().SetScore(std::nanf(""));
    // Still the 1000 left by the last case above, so the refused value did not replace the score.
    EXPECT_EQ(Round::Current().Points(), 1000);
    EXPECT_EQ(heard.scores.size(), told) << "a score that is not a number was passed on";
    EXPECT_TRUE(Log::Contains("not a number"));
}

TEST(Round, StartsOnlyOnALevelWithAnEmojiAndOnlyOnce) {
    {
        Game empty(13);
        EXPECT_FALSE(Round::Current().Start());
        EXPECT_FALSE(Round::Current().Running());
    }
    Game g(1);
    EXPECT_TRUE(Round::Current().CanStart());
    EXPECT_TRUE(Round::Current().Start());
    EXPECT_TRUE(Round::Current().Running());
    EXPECT_FALSE(Round::Current().Start()) << "a second start while the round runs";
    Round::Current().Stop();
    // Stopping must also cancel the judge's repeating check, which could otherwise decide a round
    // that is over.
    EXPECT_FALSE(JudgeCtrl::Instance()->IsInvoking("isAllEmojStatic")) << "the judge still watches";
}

TEST(Round, AFailureIsHeardAtOnceAndASuccessASecondAfterTheDecision) {
    {
        Game g(2); // a crying emoji takes the boy
        Heard heard;
        g.StartRound();
        EXPECT_EQ(g.RunToVerdict(6), "failure");
        // Comparing the whole list also catches a verdict announced twice.
        EXPECT_EQ(heard.verdicts, std::vector<bool>{false});
        EXPECT_FALSE(Round::Current().Running());
    }
    Game g(1); // the couple meets
    Heard heard;
    g.StartRound();
    EXPECT_EQ(g.RunToVerdict(6), "success");
    // RunToVerdict returns on the decision, which comes before the signal for a win, so nothing
    // may be heard yet.
    EXPECT_TRUE(heard.verdicts.empty()) << "the win is delivered a second later";
    g.Seconds(1.1);
    EXPECT_EQ(heard.verdicts, std::vector<bool>{true});
    EXPECT_FALSE(Round::Current().Running());
}

TEST(Round, EachRebuildClearsTheLineAndMakesTheScoreWhole) {
    Game g(10);
    Heard heard;
    auto drawLine = [&] { g.Draw({{-1.5f, -0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}}); };

    drawLine();
    // The round is left running on purpose, so that Load has to end it.
    g.StartRound();
    Round::Current().Load(10);
    EXPECT_FALSE(Round::Current().Running());
    EXPECT_EQ(g.Line()->LengthOfLinePoints, 0);
    EXPECT_FALSE(g.Line()->oldLine) << "a level loaded afresh has no ghost";
    EXPECT_EQ(Round::Current().Points(), 1000);
    EXPECT_EQ(heard.levels.back(), 10);

    drawLine();
    Round::Current().RebuildAfterFailure();
    EXPECT_EQ(g.Line()->LengthOfLinePoints, 0);
    EXPECT_TRUE(g.Line()->oldLine) << "the lost line stays as a ghost";
    EXPECT_EQ(Round::Current().Points(), 1000);

    // The highest open level is set to the one being played, so the win has a next level to open:
    // 10 becomes 11.
    PlayerData::SetLevelMax(10);
    drawLine();
    Round::Current().AfterWin();
    EXPECT_FALSE(g.Line()->oldLine);
    EXPECT_EQ(PlayerData::LevelMax(), 11) << "a win opens the next level";
    // AfterWin opened level 11; moving on to it is left to this call.
    Round::Current().Next();
    EXPECT_EQ(Round::Current().Level(), 11);
    EXPECT_EQ(heard.levels.back(), 11);
}

TEST(Round, AListenerGoesWithItsObject) {
    Game g(13);
    GameObject* screen = g.GetScene().CreateObject("Screen");
    int heard = 0;
    // Connected with an owner instead of a kept id, so the connection ends with the object and
    // needs no Disconnect.
    Round::Current().scoreChanged.Connect(screen, [&](float) { ++heard; });
    Round::Current().SetScore(500);
    EXPECT_EQ(heard, 1);
    g.GetScene().Destroy(screen);
    // Lets the destruction take effect before the next score is sent; the captured counter must
    // then stay at 1.
    g.Frames(1);
    Round::Current().SetScore(400);
    EXPECT_EQ(heard, 1);
}

} // namespace
