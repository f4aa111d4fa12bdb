// The level menu on the real scene: pages and locks, choosing a level, the five
// hidden levels and their riddles, the back action and the stars.
#include "GameFixture.h"

#include "audio/AudioCtrl.h"
#include "drawing/DrawLineCtrl.h"
#include "levels/LevelInfo.h"
#include "platform/Audio.h"
#include "platform/Prefs.h"
#include "platform/Time.h"
#include "screens/Stars.h"
#include "screens/UIController.h"

namespace {
UIController& Ui() { return *UIController::Instance(); }

int ClicksPlayed() {
    auto* a = AudioCtrl::Existing();
    return a && a->SoundAudio ? a->SoundAudio->OneShotsFired() : -1;
}

std::string Btn(int i) { return "\"Button (" + std::to_string(i) + ")\""; }
std::string LockOf(int i) {
    return "\"MenuPanel/Card/LevelGrid/Button (" + std::to_string(i) + ")/SilverLock\"";
}
std::string GoldOf(int i) {
    return "\"MenuPanel/Card/LevelGrid/Button (" + std::to_string(i) + ")/GoldLock\"";
}

// From the start panel into the level, then the menu from the level's bar.
const char* OPEN_FROM_LEVEL = R"~(
    click PlayButton
    wait 1.1
    click MenuButton
    wait 0.4
    expect active MenuPanel true
    expect state panelOpen true
)~";

class LevelMenu : public GameFixture {
  protected:
    void TearDown() override {
        LevelInfo::Reset();
        GameFixture::TearDown();
    }
    // Press hidden level L (86..90) on page 3 of an open menu.
    void PressHidden(int level) { Script("click " + Btn(level - 61)); }
    bool HintShown() { return Active("HideMessageText"); }
};

TEST_F(LevelMenu, PagesLocksAndIgnoredPressesAtLevelForty) {
    Script("set pref levelMax 40");
    Script(OPEN_FROM_LEVEL);
    Script(R"~(
        expect active Button(31-60)Lock false
        expect active Button(61-90)Lock true
        expect state LevelAdd 0
        click Button(31-60)
        expect state LevelAdd 30
        expect text "Button (0)" "31"
        expect text "Button (29)" "60"
    )~");
    for (int i : {0, 9})
        Script("expect active " + LockOf(i) + " false");
    for (int i : {10, 29})
        Script("expect active " + LockOf(i) + " true");
    EXPECT_EQ(Ui().levelTypeSecondImage->color, Ui().threeClicked);
    EXPECT_EQ(Ui().levelTypeFirstImage->color, Ui().threeUnClicked);
    int clicks = ClicksPlayed();
    // Level 41 is locked and page 3 does not open: nothing changes but a soft knock each.
    Script("click " + Btn(10) + "\nclick Button(61-90)");
    Script(R"~(
        expect active MenuPanel true
        expect state LevelAdd 30
        expect text "Button (0)" "31"
        expect text LevelNowText "Level:1"
        expect active HideMessageText false
    )~");
    EXPECT_EQ(ClicksPlayed(), clicks + 2);
}

TEST_F(LevelMenu, OpensOnThePageOfTheLevelPlayed) {
    struct Case {
        int level, add;
    } cases[] = {{1, 0}, {30, 0}, {31, 30}, {47, 30}, {60, 30}, {61, 60}, {85, 60}};
    for (auto c : cases) {
        // A launch resumes at the highest unlocked level.
        Script("set pref levelMax " + std::to_string(c.level));
        Launch();
        Script(OPEN_FROM_LEVEL);
        Script("expect state LevelAdd " + std::to_string(c.add));
        Script("expect text " + Btn(0) + " \"" + std::to_string(c.add + 1) + "\"");
    }
}

TEST_F(LevelMenu, AChosenLevelPlaysAtOnceWithTheLineCleared) {
    Script("set pref levelMax 47");
    Script(OPEN_FROM_LEVEL);
    Script("click MenuCloseButton\nwait 0.8\nexpect active MenuPanel false");
    Script("draw -2,-1 -1.5,-0.8 -1,-0.6 -0.5,-0.4 0,-0.2");
    ASSERT_NE(TextOf("ScoreNowText"), "1000");
    int clicks = ClicksPlayed();
    Script(R"~(
        click MenuButton
        wait 0.4
        click Button(31-60)
        click "Button (16)"
        expect text LevelNowText "Level:47"
        expect text ScoreNowText "1000"
        expect state LevelNowPlay 47
        expect state panelOpen false
        expect state overlayShown false
        expect active MenuPanel true
        wait 0.75
        expect active MenuPanel false
        expect active StartGamePanel false
    )~");
    EXPECT_EQ(ClicksPlayed(), clicks + 1);
    EXPECT_TRUE(DrawLineCtrl::Instance()->listEdge.empty());
    // The menu reopens on the chosen level's page.
    Script("click MenuButton\nwait 0.4\nexpect state LevelAdd 30");
}

TEST_F(LevelMenu, ClosingByButtonOrBackAndASecondCloseDuringTheAnimation) {
    Script(OPEN_FROM_LEVEL);
    // The back action closes the menu with its animation.
    Script(R"~(
        back
        expect state panelOpen false
        wait 0.6
        expect active MenuPanel true
        wait 0.2
        expect active MenuPanel false
    )~");
    Script("click MenuButton\nwait 0.4\nexpect active MenuPanel true");
    // Pressing close again while it slides away must not bring it back.
    Script(R"~(
        click MenuCloseButton
        back
        click MenuCloseButton
        wait 1.6
        expect active MenuPanel false
        expect state panelOpen false
    )~");
    // Reopened during the closing animation, it stays open.
    Script(R"~(
        click MenuButton
        wait 0.4
        back
        wait 0.2
        call UIController MenuPanelActiveControll true
        wait 1
        expect active MenuPanel true
        expect state panelOpen true
    )~");
    // Hidden at once by "Home" while it slides away: the back action no longer sees a menu.
    Script(R"~(
        back
        wait 0.3
        call UIController PlayGame
        expect active MenuPanel false
        expect state panelOpen true
        back
        expect state panelOpen true
        wait 0.8
        expect active MenuPanel false
        call UIController PlayGame
        wait 0.1
        click MenuButton
        wait 0.4
    )~");
    // From the start panel's own button too; closing leaves the start panel as it was.
    Script("back\nwait 0.8\nclick HomeButton\nwait 1.1\nexpect active StartGamePanel true");
    Script("click LevelsButton\nwait 0.4\nexpect active MenuPanel true\nback\nwait 0.8");
    Script("expect active MenuPanel false\nexpect active StartGamePanel true");
}

TEST_F(LevelMenu, HiddenLevelsAreLockedBelowLevelEightyFive) {
    Script("set pref levelMax 84");
    Launch();
    Script(OPEN_FROM_LEVEL);
    Script("expect state LevelAdd 60");
    int clicks = ClicksPlayed();
    for (int level = 86; level <= 90; ++level) {
        int b = level - 61;
        Script("expect active " + LockOf(b) + " true\nexpect active " + GoldOf(b) + " true");
        PressHidden(level);
    }
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(ClicksPlayed(), clicks + 5); // the locked knock, no click
    EXPECT_EQ(PlayerData::LevelNowPlay(), 84);
    // The gold locks belong to page 3 only.
    Script("click Button(1-30)");
    for (int b = 25; b < 30; ++b)
        Script("expect active " + GoldOf(b) + " false");
}

TEST_F(LevelMenu, QuietOpensEightySevenAndTheHintTimerRestartsOnEachPress) {
    Script("set pref levelMax 85");
    Launch();
    Script(OPEN_FROM_LEVEL);
    PressHidden(87);
    Script("expect text HideMessageText \"Quiet!\"\nexpect log \"btnNum87\"");
    Wait(2);
    PressHidden(87);
    Wait(2.5); // 4.5 s after the first press, 2.5 s after the second
    EXPECT_TRUE(HintShown());
    Wait(0.6);
    EXPECT_FALSE(HintShown());
    Script("expect pref hideLevelLocking87 missing\nexpect text LevelNowText \"Level:85\"");
    // Music and sound off, as a player does it in the settings.
    Script(R"~(
        back
        wait 0.8
        click SetButton
        click BGMButton
        click SoundButton
        click SetCloseButton
        click MenuButton
        wait 0.4
    )~");
    ASSERT_TRUE(AudioCtrl::Instance()->IsAllAudioInSilence());
    PressHidden(87);
    Script(R"~(
        expect pref hideLevelLocking87 1
        expect text LevelNowText "Level:87"
        expect text ScoreNowText "1000"
        expect active HideMessageText false
    )~");
}

TEST_F(LevelMenu, EachRiddleFailsWithItsHintAndOpensWithItsCue) {
    Script("set pref levelMax 85");
    Launch();
    struct Case {
        int level;
        const char* hint;
        const char* cue; // script lines that meet the riddle, from a level with the menu closed
    } cases[] = {
        {86, "The front is empty",
         "call UIController ChangeScoreText 0\ncall UIController JudedSuccess\nclick ScoreResetButton\nwait "
         "1.1"},
        {88, "eight eight eight eight",
         "call LevelRoot ShowLevelChosed 8\ncall UIController ChangeScoreText 888\n"
         "call UIController JudedSuccess\nclick ScoreResetButton\nwait 1.1"},
        {89, "Upside down",
         "click MenuButton\nwait 0.4\nclick Button(61-90)\nclick \"Button (7)\"\nwait 0.8"},
    };
    Script("click PlayButton\nwait 1.1");
    for (auto c : cases) {
        SCOPED_TRACE(c.level);
        Script("click MenuButton\nwait 0.4\nclick Button(61-90)");
        PressHidden(c.level);
        Script("expect text HideMessageText \"" + std::string(c.hint) + "\"");
        EXPECT_EQ(PlayerData::ReadHideLevelLockingState(c.level), 0);
        Script("back\nwait 0.8");
        Script(c.cue);
        Script("click MenuButton\nwait 0.4\nclick Button(61-90)");
        PressHidden(c.level);
        Script("expect pref hideLevelLocking" + std::to_string(c.level) + " 1");
        Script("expect text LevelNowText \"Level:" + std::to_string(c.level) + "\"");
        Script("wait 0.8\nexpect active MenuPanel false");
    }
    EXPECT_TRUE(Log::Contains("86statepart= True"));
    EXPECT_TRUE(Log::Contains("86statepart= False"));
}

TEST_F(LevelMenu, TheLastOpensAfterTheOtherFourAcrossLaunchesAndCuesDoNotLast) {
    Script("set pref levelMax 85");
    Launch();
    // Launch one: 89 opens (level 68 played), the cue of 88 is earned but not used.
    Script(R"~(
        click PlayButton
        wait 1.1
        call LevelRoot ShowLevelChosed 8
        call UIController ChangeScoreText 888
        call UIController JudedSuccess
        click ScoreResetButton
        wait 1.1
        call LevelRoot ShowLevelChosed 68
        click MenuButton
        wait 0.4
        click "Button (28)"
        expect pref hideLevelLocking89 1
        wait 0.8
        click MenuButton
        wait 0.4
        click "Button (29)"
        expect text HideMessageText "The last"
    )~");
    EXPECT_TRUE(PlayerData::hideStatePart88);
    Launch();
    // Launch two: the cues are gone, the opened level is still open and shows no lock.
    Script(OPEN_FROM_LEVEL);
    EXPECT_FALSE(PlayerData::hideStatePart88);
    Script("expect active " + LockOf(28) + " false\nexpect active " + GoldOf(28) + " false");
    Script("expect active " + LockOf(27) + " true\nexpect active " + GoldOf(27) + " true");
    PressHidden(88);
    Script("expect text HideMessageText \"eight eight eight eight\"");
    // The other three, in another order, then the last.
    Script("set pref hideLevelLocking88 1\nset pref hideLevelLocking86 1\nset pref hideLevelLocking87 1");
    Launch();
    Script(OPEN_FROM_LEVEL);
    for (int b = 25; b < 29; ++b)
        Script("expect active " + LockOf(b) + " false\nexpect active " + GoldOf(b) + " false");
    PressHidden(90);
    Script("expect pref hideLevelLocking90 1\nexpect text LevelNowText \"Level:90\"");
    // An opened hidden level plays straight away from then on.
    Script("wait 0.8\nclick MenuButton\nwait 0.4");
    PressHidden(86);
    Script("expect text LevelNowText \"Level:86\"\nexpect active HideMessageText false");
}

TEST_F(LevelMenu, BadStoredLockStatesAndMissingButtonsDoNotBreakTheMenu) {
    Script("set pref levelMax 85\nset pref hideLevelLocking86 1\nset pref hideLevelLocking88 1");
    Script("set pref hideLevelLocking89 1");
    // Stored by an older or broken build: 7 reads as open, -2 as locked.
    Prefs::Store().SetInt("hideLevelLocking87", 7);
    Prefs::Store().SetInt("hideLevelLocking90", -2);
    Wait(0.05);
    Launch();
    Script("expect state hideLevelLocking [1,1,1,1,0]");
    Script(OPEN_FROM_LEVEL);
    Script("expect active " + LockOf(26) + " false\nexpect active " + LockOf(29) + " true");
    // Four open, each counted once: the last opens.
    PressHidden(90);
    Script("expect pref hideLevelLocking90 1");
    // Buttons that do not exist are ignored with a warning.
    Script("wait 0.8\nclick MenuButton\nwait 0.4");
    const std::string level = std::to_string(PlayerData::LevelNowPlay());
    for (int bad : {0, 31, -4, 1000})
        Script("call UIController ChoseLevelByBtn " + std::to_string(bad));
    Script("expect active MenuPanel true\nexpect active HideMessageText false\nexpect state LevelNowPlay " + level +
           "\nexpect state IsStarting false");
    // Pages outside 1..3 change neither colours nor numbers.
    Script("call UIController ChoseLevelsForThree 0\ncall UIController ChoseLevelsForThree 4");
    Script("expect state LevelAdd 60\nexpect text " + Btn(0) + " \"61\"");
}

TEST_F(LevelMenu, AClickOnALevelButtonStillSlidingInWaitsUntilItIsInPlace) {
    Script("set pref levelMax 5\nclick PlayButton\nwait 1.1\nclick MenuButton\nframes 1");
    // The card comes up from below the screen, where no finger reaches it.
    double before = Time::Now();
    Script("click ChoseLevelByBtn:3");
    EXPECT_GE(Time::Now() - before, 0.3);
    EXPECT_EQ(PlayerData::LevelNowPlay(), 3);
}

TEST_F(LevelMenu, SetPrefGoesThroughTheGameAndRefusesWhatTheGameIgnores) {
    Script("set pref levelMax 61\nset pref scoreMax7 640\nset pref isSoundOpen false");
    EXPECT_EQ(PlayerData::LevelMax(), 61);
    EXPECT_EQ(PlayerData::AllowThreeBtn(), 3);
    EXPECT_EQ(PlayerData::ReadMaxScoreOfLevel(7), 640);
    struct Case {
        const char* line;
        int code;
    } cases[] = {{"set pref levelMax 86", 1},          {"set pref levelMax x", 2},
                 {"set pref noSuchKey 1", 2},          {"set pref scoreMax91 5", 2},
                 {"set pref scoreMax07 5", 2},         {"set pref isBGMOpen maybe", 2},
                 {"set pref hideLevelLocking85 1", 2}, {"set pref levelMax", 2}};
    for (auto c : cases)
        EXPECT_EQ(driver->Run(c.line), c.code) << c.line;
    EXPECT_EQ(PlayerData::LevelMax(), 61);
    Wait(0.05);
    Launch();
    EXPECT_EQ(PlayerData::LevelNowPlay(), 61);
    EXPECT_FALSE(PlayerData::IsSoundOpen());
}

TEST(StarsByInk, ThresholdsAgainstThePar) {
    struct Case {
        int score, par, stars;
    } cases[] = {{950, 950, 3}, {1000, 950, 3}, {949, 950, 2}, {800, 950, 2}, {799, 950, 1},
                 {0, 950, 0},   {1, 100, 2},    {0, 0, 0},     {420, -1, 3},  {0, -1, 0}};
    for (auto c : cases)
        EXPECT_EQ(Stars::ForScore(c.score, c.par), c.stars) << c.score << " against " << c.par;
}

TEST_F(LevelMenu, StarsOnTheResultPanelAndOnTheMenuFollowTheScores) {
    ASSERT_TRUE(LevelInfo::ParseText(
        R"~(<LevelInfo><level n="1" par="900"/><level n="2" par="900"/><level n="3" par="900"/></LevelInfo>)~"));
    auto earned = [&](const std::string& path) {
        GameObject* o = Find(path);
        Image* img = o ? o->GetComponent<Image>() : nullptr;
        return img && img->color.a > 0.9f;
    };
    auto resultStars = [&] {
        int n = 0;
        for (const char* s : {"StarLeft", "StarMid", "StarRight"})
            n += earned(std::string("/Canvas/ScorePanel/Card/") + s);
        return n;
    };
    Script("set pref levelMax 20\nclick PlayButton\nwait 1.1");
    struct Win {
        int level, score, stars;
    } wins[] = {{1, 900, 3}, {2, 899, 2}, {3, 750, 2}, {3, 749, 1}, {4, 120, 3} /* no par */,
                {5, 0, 0} /* skipped */};
    for (auto w : wins) {
        Script("call LevelRoot ShowLevelChosed " + std::to_string(w.level));
        // The level text follows a level built by a script's call too.
        EXPECT_EQ(TextOf("LevelNowText"), "Level:" + std::to_string(w.level));
        // The stars fly in one by one: read them once they have landed.
        Script("call UIController ChangeScoreText " + std::to_string(w.score) +
               "\ncall UIController JudedSuccess\nwait 1.5");
        EXPECT_EQ(resultStars(), w.stars) << "level " << w.level << " score " << w.score;
        // The stars start from the first place.
        EXPECT_EQ(earned("/Canvas/ScorePanel/Card/StarLeft"), w.stars > 0);
        Script("click ScoreResetButton\nwait 1.1");
    }
    // The menu shows each level's best: 3 keeps 750 (2 stars), never won or skipped levels show none.
    Script("click MenuButton\nwait 0.4\nclick Button(1-30)");
    int expected[] = {3, 2, 2, 3, 0, 0};
    for (int i = 0; i < 6; ++i) {
        std::string row = "/Canvas/MenuPanel/Card/LevelGrid/Button (" + std::to_string(i) + ")/Stars";
        EXPECT_EQ(Active(row), expected[i] > 0) << "level " << i + 1;
        int n = 0;
        for (int s = 0; s < 3; ++s)
            n += earned(row + "/Star" + std::to_string(s));
        if (expected[i] > 0) {
            EXPECT_EQ(n, expected[i]) << "level " << i + 1;
        }
    }
    // A stored best of a locked level is not shown over its lock.
    Script("set pref scoreMax25 990\ncall UIController MenuPanelActiveControll true");
    EXPECT_FALSE(Active("/Canvas/MenuPanel/Card/LevelGrid/Button (24)/Stars"));
}
} // namespace
