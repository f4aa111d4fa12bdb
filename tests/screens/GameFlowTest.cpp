// The play flow on the real scene: start panel, the three action buttons, the
// run, both verdicts and the transition overlay.
#include "GameFixture.h"

#include "audio/AudioCtrl.h"
#include "drawing/DrawLineCtrl.h"
#include "levels/LevelInfo.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "screens/LevelHint.h"
#include "screens/UIController.h"

namespace {
// Drives the running game with script lines and direct calls on UIController, then reads back
// labels, panels, stored progress and the log. A button that changes the level shows the overlay
// at once, swaps the level about half a second later and has the overlay gone after about a
// second, so the waits are placed just before and just after those moments. Each test gets its own
// launch on a new data folder. Loops that play several cases wait for the overlay to go before the
// next one, because a press during a pending change does nothing but click.
UIController& Ui() { return *UIController::Instance(); }

// Tests compare this count before and after a press. With no sound source it stays at -1, so a
// check for "one more" fails instead of passing by accident.
int ClicksPlayed() {
    auto* a = AudioCtrl::Existing();
    return a && a->SoundAudio ? a->SoundAudio->OneShotsFired() : -1;
}
} // namespace

TEST_F(GameFixture, SceneWiresEveryTableObjectAndHidesWhatItShould) {
    UIController& ui = Ui();
    EXPECT_NE(ui.startGamePanel, nullptr);
    EXPECT_NE(ui.levelText, nullptr);
    EXPECT_NE(ui.scoreText, nullptr);
    EXPECT_NE(ui.scoreSlider, nullptr);
    EXPECT_NE(ui.scorePanelAnimator, nullptr);
    EXPECT_NE(ui.chooseBGBtnText, nullptr);
    EXPECT_NE(ui.restoreText, nullptr);
    EXPECT_NE(ui.acceptPollicyBtnText, nullptr);
    EXPECT_NE(ui.levelTypeSecondLock, nullptr);
    EXPECT_NE(ui.levelTypeThirdLock, nullptr);
    for (int i = 0; i < 30; ++i) {
        EXPECT_NE(ui.levelChoseBtnsText[size_t(i)], nullptr) << i;
        EXPECT_NE(ui.levelChoseBtnsSilverLock[size_t(i)], nullptr) << i;
    }
    for (auto* gold : ui.levelChoseBtnsGoldLock)
        EXPECT_NE(gold, nullptr);
    // Launch clears the log before it builds the app, so a match here can only come from this
    // launch.
    EXPECT_FALSE(Log::Contains("UIController:")) << "a wiring error was logged";
    for (const char* hidden : {"RewardCoinsPanel", "RewardSkipPanel", "LeadBoardButton", "AdSkipButton",
                               "MenuPanel", "ScorePanel", "AdCoinButton", "AnimImage"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    Script(R"(
        expect active StartGamePanel true
        expect text LevelNowText "Level:1"
        expect text ScoreNowText "1000"
        expect slider ScoreSlider 1000
        expect state panelOpen false
        expect state overlayShown false
    )");
}

TEST_F(GameFixture, HomeFromTheStartPanelPlaysTheLevelBehindTheOverlay) {
    // 873.4 marks the old level: while the label reads "873" nothing has been rebuilt, and "1000"
    // shows the new board. The swap must fall between 0.4 and 0.55 seconds after the click.
    Ui().ChangeScoreText(873.4f);
    Script(R"(
        click PlayButton
        expect state overlayShown true
        wait 0.4
        expect active StartGamePanel true
        expect text ScoreNowText "873"
        wait 0.15
        expect active StartGamePanel false
        expect text ScoreNowText "1000"
        expect state panelOpen false
        wait 0.5
        expect state overlayShown false
    )");
    // From the level, "Home" brings the start panel back over it.
    Script(R"(
        click HomeButton
        wait 0.55
        expect active StartGamePanel true
        expect state panelOpen true
        expect active LeadBoardButton false
    )");
}

TEST_F(GameFixture, NextGoesStraightToTheNextLevelWithoutTheAdPath) {
    struct Case {
        int level, expected;
    } cases[] = {{5, 6}, {6, 7}, {85, 85}, {88, 88}};
    PlayerData::SetLevelMax(85);
    for (auto c : cases) {
        PlayerData::SetLevelNowPlay(c.level);
        Ui().ClickButton("Next");
        // Still short of the half second, so the old level must be in place; the next 0.1 s
        // crosses the swap.
        Wait(0.45);
        EXPECT_EQ(PlayerData::LevelNowPlay(), c.level) << "too early on level " << c.level;
        Wait(0.1);
        EXPECT_EQ(PlayerData::LevelNowPlay(), c.expected) << c.level;
        EXPECT_EQ(TextOf("LevelNowText"), "Level:" + std::to_string(c.expected));
        Wait(0.6);
        EXPECT_FALSE(Ui().OverlayShown());
    }
}

TEST_F(GameFixture, SuccessUnlocksOnlyTheLevelAfterTheOneWon) {
    struct Case {
        int level, levelMax, expected;
    } cases[] = {{84, 84, 85}, {10, 40, 40}, {85, 85, 85}, {1, 1, 2}};
    for (auto c : cases) {
        PlayerData::SetLevelMax(c.levelMax);
        PlayerData::SetLevelNowPlay(c.level);
        Ui().JudedSuccess();
        EXPECT_EQ(PlayerData::LevelMax(), c.expected) << c.level;
        Script("expect pref levelMax " + std::to_string(c.expected) + "\nexpect state panelOpen true");
        EXPECT_TRUE(Active("ScorePanel"));
        EXPECT_EQ(TextOf("ScoreNowText"), "1000");
        // Closes the result panel and, with the wait below, lets the overlay finish, so the next
        // case starts from a settled board.
        Ui().ClickButton("Reset");
        Wait(1.1);
        EXPECT_FALSE(Active("ScorePanel"));
        EXPECT_FALSE(Ui().panelOpen);
    }
}

TEST_F(GameFixture, FailureKeepsTheGhostLineAndRebuildsAfterHalfASecond) {
    Script(R"(
        click PlayButton
        wait 1.1
        draw -2,-1 -1.5,-0.8 -1,-0.6 -0.5,-0.4 0,-0.2 0.5,0
    )");
    auto* line = DrawLineCtrl::Instance();
    // Stops the test if the stroke left too few edges, since the ghost line checks below would
    // then mean nothing.
    ASSERT_GE(line->listEdge.size(), 3u);
    std::string drawn = TextOf("ScoreNowText");
    EXPECT_NE(drawn, "1000");
    Ui().JudedFailed();
    EXPECT_TRUE(Ui().OverlayShown());
    Wait(0.45);
    EXPECT_EQ(TextOf("ScoreNowText"), drawn);
    // The drawn line becomes the ghost only at the rebuild: none is tagged at 0.45 s, exactly one
    // at 0.55 s, when the live line is empty again.
    EXPECT_TRUE(Scene::Current().FindGameObjectsWithTag("OldLine").empty());
    Wait(0.1);
    Script(R"(
        expect active ScorePanel false
        expect state panelOpen false
        expect text ScoreNowText "1000"
        expect count OldLine 1
    )");
    EXPECT_TRUE(line->listEdge.empty());
    Wait(0.5);
    EXPECT_FALSE(Ui().OverlayShown());
}

TEST_F(GameFixture, StartGameLevelTwiceStartsOneRun) {
    Script("click PlayButton\nwait 1.1");
    int before = ClicksPlayed();
    Script("click StartButton");
    EXPECT_TRUE(PlayerData::IsStarting());
    EXPECT_EQ(ClicksPlayed(), before + 1);
    // Calls the method directly because the button itself is off during a run; the method has to
    // refuse a second start by itself.
    Ui().StartGameLevel();
    EXPECT_EQ(ClicksPlayed(), before + 1) << "the second press played the click again";
    EXPECT_TRUE(PlayerData::IsStarting());
    // "Home" during a run stops the judge before rebuilding.
    Script("click HomeButton\nwait 0.55");
    EXPECT_FALSE(PlayerData::IsStarting());
}

TEST_F(GameFixture, OtherButtonTextsOnlyClickAndFlipTheOverlay) {
    int before = ClicksPlayed();
    // "Menu" stands for a text with no level change behind it: the overlay comes and goes, and the
    // start panel stays open.
    Ui().ClickButton("Menu");
    EXPECT_EQ(ClicksPlayed(), before + 1);
    EXPECT_TRUE(Ui().OverlayShown());
    Wait(1.05);
    EXPECT_FALSE(Ui().OverlayShown());
    EXPECT_TRUE(Active("StartGamePanel"));
    // A second click while the first one's change is on its way only clicks: one
    // overlay, one level on.
    PlayerData::SetLevelMax(20);
    PlayerData::SetLevelNowPlay(3);
    Ui().ClickButton("Next");
    Wait(0.2);
    before = ClicksPlayed();
    Ui().ClickButton("Next");
    EXPECT_EQ(ClicksPlayed(), before + 1);
    EXPECT_TRUE(Ui().OverlayShown());
    // This is 0.95 s after the first press and 0.75 s after the second. Had the second press
    // started its own change, it would have landed by now and the level would be 5.
    Wait(0.75);
    EXPECT_EQ(PlayerData::LevelNowPlay(), 4);
    Wait(0.5);
    EXPECT_FALSE(Ui().OverlayShown());
}

TEST_F(GameFixture, LiveScoreTextRoundsAndTheSliderKeepsTheExactValue) {
    struct Case {
        float score;
        // The label rounds to the nearest whole number, so 873.5 gives "874" and 0.49 gives "0",
        // while the slider keeps the fraction.
        const char* text;
    } cases[] = {{873.4f, "873"}, {873.5f, "874"}, {0, "0"}, {1000, "1000"}, {0.49f, "0"}};
    for (auto c : cases) {
        Ui().ChangeScoreText(c.score);
        EXPECT_EQ(TextOf("ScoreNowText"), c.text);
        EXPECT_FLOAT_EQ(Ui().scoreSlider->Value(), c.score);
    }
    // The "0" expected next is the text left by the last case, 0.49; a NaN must leave it alone and
    // log a warning.
    Ui().ChangeScoreText(std::nanf(""));
    EXPECT_EQ(TextOf("ScoreNowText"), "0") << "a bad score replaced the text";
    EXPECT_TRUE(Log::Contains("not a number"));
}

TEST_F(GameFixture, SettingsPanelFlipsAndHidesTheRestoreLine) {
    Script(R"(
        click StartSetButton
        expect active SetPanel true
        expect active RestoreStateText false
        click SetCloseButton
        expect active SetPanel false
    )");
}

TEST_F(GameFixture, TheStartButtonIsOffFromTheStartToTheVerdict) {
    Script("click PlayButton\nwait 1.1");
    // Each way a round ends gives the button back: failure, success, "Reset".
    for (const char* end :
         {"call JudgeCtrl SendMessageAfterJudged false\nframes 1",
          "call JudgeCtrl SendMessageAfterJudged true\nwait 1.05", "click ResetButton\nwait 0.6"}) {
        // Names the ending in any failure message, as all three rounds run the same checks.
        SCOPED_TRACE(end);
        Script(R"(
            expect interactable StartButton true
            draw -2,-1 -1.5,-0.8 -1,-0.6 -0.5,-0.4
            click StartButton
            frames 1
            expect interactable StartButton false
            wait 1
            expect interactable StartButton false
        )");
        Script(end);
        Script("expect interactable StartButton true");
        // The overlay goes, the result panel closes: ready for the next round.
        Script(Active("ScorePanel") ? "click ScoreResetButton\nwait 1.1" : "wait 1.1");
    }
}

TEST_F(GameFixture, TheHintWaitsForTheFirstLineAndComesBackOnAnEmptyBoard) {
    // Level 1 gets a hint and level 2 none, so the later switch to level 2 must clear the text,
    // not keep "Try me".
    LevelInfo::ParseText(R"(<LevelInfo><level n="1" hint="Try me"/><level n="2" par="900"/></LevelInfo>)");
    PlayerData::SetLevelNowPlay(1);
    Script(R"(
        click PlayButton
        wait 1.1
        expect text HintText "Try me"
        draw -2,-1 -1.5,-0.8 -1,-0.6 -0.5,-0.4
        expect text HintText ""
        click StartButton
        frames 2
        expect text HintText ""
        call JudgeCtrl SendMessageAfterJudged false
        wait 0.6
        expect text HintText "Try me"
        call LevelRoot ShowLevelChosed 2
        frames 1
        expect text HintText ""
    )");
    // Level 2's faces start high: the hint goes to the bottom; with a face down
    // there it moves out of the way.
    EXPECT_FLOAT_EQ(LevelHint::FreeHeight(), 0.074f);
    GameObject* face = Find("LevelRoot")->Children().front();
    face->SetPosition({0, -2.1f, 0});
    const float moved = LevelHint::FreeHeight();
    EXPECT_GT(moved, 0.074f);
    // Turns the face's screen height in pixels into a fraction of the 1080-pixel screen, the unit
    // FreeHeight uses. The gap of 0.1 demanded below is therefore 108 pixels.
    const float faceY = Camera::Main()->WorldToScreenPoint(face->Position()).y / 1080;
    EXPECT_GT(std::fabs(moved - faceY), 0.1f) << "the hint would cover the face";
    // The parsed table is shared by the whole process and the fixture's TearDown does not reset
    // it, so it is put back here for the tests that follow.
    LevelInfo::Reset();
}
