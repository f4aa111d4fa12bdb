// The result panel: its texts, the stored best score and the animator flags.
#include "GameFixture.h"

#include "levels/LevelInfo.h"
#include "platform/Animation.h"
#include "screens/UIController.h"

namespace {
// Opens and closes the result panel directly on the UI controller, without playing a round. Win
// sets the level and the live score and opens the panel; the tests then read its texts, the stored
// best scores and the animator flags. The controller and PlayerData are shared state, so the steps
// of a test build on each other: a best stored by one Win decides what the next Win on that level
// counts as.
UIController& Ui() { return *UIController::Instance(); }

// A won round on `level` with the live score `score`.
void Win(int level, int score) {
    PlayerData::SetLevelMax(85);
    PlayerData::SetLevelNowPlay(level);
    // The call that opens the panel takes no score, so the live score has to be set before it.
    Ui().ChangeScoreText(float(score));
    Ui().ScorePanelActiveControll(true);
}
bool Flag(const char* name) { return Ui().scorePanelAnimator->GetBool(name); }
} // namespace

// The best score moves only when it is beaten: 873 is recorded, a second 873 and then 512 leave it
// alone, and 990 replaces it. GotNewMaxScore follows the same rule, so it must go back to false on
// the equal score and not keep its value from the first win.
TEST_F(GameFixture, FirstWinRecordsTheBestAndASecondEqualScoreDoesNot) {
    Win(3, 873);
    Script(R"(
        expect active ScorePanel true
        expect state panelOpen true
        expect text levelInScoreText "level 3"
        expect text ScoreGotText "Your Score:873"
        expect text ScoreMaxText "Best Score:873"
        expect pref scoreMax3 873
    )");
    EXPECT_TRUE(Flag("Staying"));
    EXPECT_TRUE(Flag("GotNewMaxScore"));
    Ui().ScorePanelActiveControll(false);
    EXPECT_FALSE(Flag("Staying"));
    EXPECT_FALSE(Ui().panelOpen);

    Win(3, 873);
    EXPECT_FALSE(Flag("GotNewMaxScore"));
    Win(3, 512);
    Script(R"(
        expect text ScoreGotText "Your Score:512"
        expect text ScoreMaxText "Best Score:873"
        expect pref scoreMax3 873
    )");
    // Steps after the first also run when the panel is already open.
    Win(3, 990);
    EXPECT_TRUE(Flag("GotNewMaxScore"));
    Script("expect pref scoreMax3 990\nexpect text ScoreMaxText \"Best Score:990\"");
}

TEST_F(GameFixture, NewBestAnimationPlaysOnlyForANewBest) {
    Win(4, 700);
    // Time has to pass before the state is read, because the animator gets from its flags to
    // NewBest or Stay while frames run.
    Wait(0.6);
    EXPECT_EQ(Ui().scorePanelAnimator->CurrentState(), "NewBest");
    Ui().ScorePanelActiveControll(false);
    Win(4, 600);
    Wait(0.6);
    EXPECT_EQ(Ui().scorePanelAnimator->CurrentState(), "Stay");
}

TEST_F(GameFixture, HiddenLevelCuesAndZeroScores) {
    struct Case {
        // Level 85 raises the first cue even with score 0, while level 8 raises the second on
        // exactly 888; the neighbours 887 and 889 rule out a comparison by range.
        int level, score;
        bool cue86, cue88;
    } cases[] = {{85, 0, true, false}, {8, 888, false, true}, {8, 887, false, false}, {8, 889, false, false}};
    for (auto c : cases) {
        // Both flags are static and would keep a true from the case before, so they are cleared
        // before each win.
        PlayerData::hideStatePart86 = PlayerData::hideStatePart88 = false;
        Win(c.level, c.score);
        EXPECT_EQ(PlayerData::hideStatePart86, c.cue86) << c.level << " " << c.score;
        EXPECT_EQ(PlayerData::hideStatePart88, c.cue88) << c.level << " " << c.score;
        Ui().ScorePanelActiveControll(false);
    }
    // A skipped level scores 0: nothing is stored, no new best.
    Win(20, 0);
    EXPECT_FALSE(Flag("GotNewMaxScore"));
    Script("expect pref scoreMax20 missing\nexpect text ScoreMaxText \"Best Score:0\"");
}

// Level 87 lies above the LevelMax of 85 that Win sets, and its best still goes under its own
// number.
TEST_F(GameFixture, ABestOnAHiddenLevelIsStoredUnderThatLevel) {
    Win(87, 640);
    Script("expect pref scoreMax87 640");
}

TEST_F(GameFixture, ClosingAHiddenPanelChangesNothing) {
    EXPECT_FALSE(Active("ScorePanel"));
    // panelOpen is shared with the level menu. A close call on a result panel that is not showing
    // must leave it true, or the menu would be open while the flag says that nothing is.
    Ui().panelOpen = true; // as with the level menu open
    Ui().ScorePanelActiveControll(false);
    EXPECT_TRUE(Ui().panelOpen);
    EXPECT_FALSE(Active("ScorePanel"));
}

TEST_F(GameFixture, OpeningTheResultPanelClosesTheLevelMenu) {
    Ui().menuPanel->SetActive(true);
    Win(2, 900);
    EXPECT_FALSE(Active("MenuPanel"));
}


TEST_F(GameFixture, NextStarTextSaysWhatTheNextStarNeedsAndHidesAtThree) {
    // Only level 3 gets a par here. With par 970 the second star needs 820 and the third 970, and
    // the cases sit on both sides of each edge: 819 still asks for 820, 820 already asks for 970,
    // and 970 hides the text.
    LevelInfo::ParseText(R"(<LevelInfo><level n="3" par="970"/><level n="4"/></LevelInfo>)");
    struct Case {
        int level, score;
        const char* next; // nullptr: hidden
    } cases[] = {{3, 700, "2 stars at 820"}, {3, 819, "2 stars at 820"}, {3, 820, "3 stars at 970"},
                 {3, 969, "3 stars at 970"}, {3, 970, nullptr},         {3, 1000, nullptr},
                 {4, 500, nullptr}}; // a level without a par gives three stars
    for (auto c : cases) {
        Win(c.level, c.score);
        if (c.next)
            Script(std::string("expect active NextStarText true\nexpect text NextStarText \"") + c.next + "\"");
        else
            Script("expect active NextStarText false");
        Ui().ScorePanelActiveControll(false);
    }
    // The parsed levels are held statically, so they are dropped here to keep them from the tests
    // that follow.
    LevelInfo::Reset();
}

TEST_F(GameFixture, TheScoreCountsUpOnALabelOfItsOwnWhileScoreGotTextHoldsTheFinalText) {
    Win(3, 873);
    Script(R"(
        expect text ScoreGotText "Your Score:873"
        expect active ScoreCountText true
        wait 0.3
        expect text ScoreGotText "Your Score:873"
    )");
    // At 0.3 seconds the count must be under way, so the label shows neither the starting 0 nor
    // the final 873. Another 1.5 seconds are enough for it to finish and hide.
    const std::string midway = Find("ScoreCountText")->GetComponent<Text>()->GetText();
    EXPECT_NE(midway, "Your Score:873");
    EXPECT_NE(midway, "Your Score:0");
    Script(R"(
        wait 1.5
        expect active ScoreCountText false
        expect text ScoreGotText "Your Score:873"
    )");
}
