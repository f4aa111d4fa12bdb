// The replay of a won round: the same line on the same start wins again, the
// result panel comes back as it was, and nothing is counted or stored.
#include "GameFixture.h"

#include "platform/Resources.h"

namespace {
class ReplayFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        LaunchAccepted();
    }
    // Level 1 won by its stored solution, as CI plays it.
    void WinLevel1() {
        auto solution = Resources::ReadText(TWINKISS_TESTS_DIR "/solutions/level1.txt");
        ASSERT_TRUE(solution);
        Script(*solution + "\nset pref coinsNum 40\nwait 1");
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
