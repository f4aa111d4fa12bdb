// The replay of a won round: the same line on the same start wins again, the
// result panel comes back as it was, and nothing is counted or stored.
#include "GameFixture.h"


namespace {
class ReplayFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        LaunchAccepted();
    }
    // Level 1 won by a V under the couple that scores 972 (the stored solution is
    // whatever line is best and may change).
    void WinLevel1() {
        Script(R"(
            click PlayButton
            wait 1.1
            draw -1.39,0.54 -1.30,0.50 -1.21,0.46 -1.11,0.41 -1.02,0.37 -0.93,0.33 -0.84,0.29 -0.74,0.24 -0.65,0.20 -0.56,0.16 -0.46,0.11 -0.37,0.07 -0.28,0.03 -0.19,-0.01 -0.09,-0.06 0.00,-0.10 0.09,-0.06 0.19,-0.01 0.28,0.03 0.37,0.07 0.46,0.11 0.56,0.16 0.65,0.20 0.74,0.24 0.84,0.29 0.93,0.33 1.02,0.37 1.11,0.41 1.21,0.46 1.30,0.50
            click StartButton
            wait 6
            expect text ScoreGotText "Your Score:972"
            set pref coinsNum 40
            wait 1
        )");
    }
};
} // namespace

TEST_F(ReplayFixture, TheWonRoundPlaysAgainAndThePanelComesBackWithTheSameScoreAndNothingStored) {
    WinLevel1();
    Script(R"(
        expect state playCount 1
        expect active ReplayButton true
        click ReplayButton
        expect active ScorePanel false
        expect active ReplayPanel true
        wait 1
        expect state IsStarting true
        expect text ScoreNowText "972"
        wait 6
        expect log "Replay: level 1 won again"
        expect active ScorePanel true
        expect active ReplayPanel false
        expect text ScoreGotText "Your Score:972"
        expect pref levelMax 2
        expect pref scoreMax1 972
        expect pref coinsNum 40
        expect state playCount 1
        expect state LevelNowPlay 1
    )");
}

TEST_F(ReplayFixture, ATapOrTheBackActionEndsItAndBringsThePanelBack) {
    WinLevel1();
    for (const char* end : {"click ReplayClose", "back"}) {
        Script(std::string(R"(
            click ReplayButton
            wait 1.5
            expect state IsStarting true
        )") + end + R"(
            expect state IsStarting false
            expect active ScorePanel true
            expect active ReplayPanel false
            expect text ScoreGotText "Your Score:972"
            wait 6
            expect active ScorePanel true
            expect pref levelMax 2
        )");
    }
}

TEST_F(ReplayFixture, AWinByTheSkipVideoHasNoRoundToReplay) {
    Script(R"(
        click PlayButton
        wait 1.1
        service ads rewarded available
        call UIController ShowOrNotAdSkipBtn false
        call UIController ShowOrNotAdSkipBtn false
        call UIController ShowOrNotAdSkipBtn false
        call UIController ShowOrNotAdSkipBtn false
        call UIController ShowOrNotAdSkipBtn false
        click AdSkipButton
        click RewardSkipPanelWatch
        service ads reward
        frames 1
        expect active ScorePanel true
        expect active ReplayButton false
        call Replay ReplayWonRound
        expect active ScorePanel true
        expect log "Replay: there is no won round to play again now"
    )");
}
