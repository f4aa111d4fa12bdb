// The hint offer after three tries in a row, its two ways to pay, and the bought
// hint line kept for its level across launches, on the real scene.
#include "GameFixture.h"

#include "levels/HintLines.h"

namespace {
class HintFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        LaunchAccepted();
        Script("click PlayButton\nwait 1.1");
    }
    // A round started with no line: the couple falls off the screen.
    void LoseARound() { Script("click StartButton\nwait 4"); }
};
} // namespace

TEST_F(HintFixture, ThreeLostRoundsOfferTheHintThirtyCoinsBuyItAndItStaysForTheLevel) {
    Script("set pref coinsNum 50");
    for (int lost = 1; lost <= 2; ++lost) {
        LoseARound();
        EXPECT_FALSE(Active("HintButton")) << "after " << lost << " lost rounds";
    }
    LoseARound();
    Script(R"(
        expect state triedTimes 3
        expect active HintButton true
        expect active HintLine false
        click HintButton
        expect active HintPanel true
        expect interactable HintCoinsButton true
        click HintCoinsButton
        expect active HintPanel false
        expect pref coinsNum 20
        expect pref hintBought1 true
        expect active HintLine true
        expect active HintButton false
    )");
    // The line is the first third of level 1's stored solution.
    EXPECT_EQ(Find("HintLine")->GetComponent<LineRenderer>()->PositionCount(), int(HintLines::Of(1).size()));

    // A win puts it away; playing the level again brings it back.
    Script(R"(
        call UIController JudedSuccess
        frames 1
        expect active HintLine false
        click ScoreResetButton
        wait 1.1
        expect active HintLine true
    )");

    // Another launch on the same data (it resumes on level 2, opened by the win):
    // level 1 shows its hint by itself, for nothing; level 2 has none bought.
    Launch();
    Script(R"(
        click PlayButton
        wait 1.1
        expect state LevelNowPlay 2
        expect active HintLine false
        call LevelRoot ShowLevelChosed 1
        frames 1
        expect active HintLine true
        expect active HintButton false
        expect pref coinsNum 20
    )");
}

TEST_F(HintFixture, TenCoinsDoNotBuyAHintButAWatchedVideoDoes) {
    Script("set pref coinsNum 10");
    for (int i = 0; i < 3; ++i)
        LoseARound();
    Script(R"(
        click HintButton
        draw -2,-1 -1,-1.2 0,-1.4 1,-1.5
        expect state linePoints []
        expect interactable HintCoinsButton false
        expect active HintVideoButton false
        service ads rewarded available
        frames 1
        expect active HintVideoButton true
        click HintVideoButton
        expect active HintPanel false
        expect service ads showRewarded 1
        expect active HintLine false
        service ads reward
        frames 1
        expect active HintLine true
        expect pref hintBought1 true
        expect pref coinsNum 10
    )");
    // A call past the button cannot overdraw either.
    Script("call HintOffer BuyHintWithCoins\nexpect pref coinsNum 10");
}

TEST(HintLinesText, BadEntriesAreLeftOutWithAWarningAndTheRestIsKept) {
    Log::Clear();
    EXPECT_FALSE(HintLines::ParseText(R"(<HintLines>
        <line level="2" points="0,0 1,1 2,0.5"/>
        <line level="91" points="0,0 1,1"/>
        <line level="3" points="0,0 one,1"/>
        <line level="4" points="0,0"/>
    </HintLines>)"));
    EXPECT_EQ(HintLines::Of(2).size(), 3u);
    for (int level : {3, 4, 91})
        EXPECT_TRUE(HintLines::Of(level).empty()) << level;
    EXPECT_TRUE(Log::Contains("the line of level \"91\""));
    HintLines::Reset();
}
