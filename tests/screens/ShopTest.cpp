// The background shop, the play-field background, the skip offer after five
// tries in a row and the coins offer on the result panel, on the real scene.
#include "GameFixture.h"

#include "platform/Prefs.h"
#include "platform/Render.h"
#include "screens/UIController.h"

namespace {
// Runs the background shop and the two video offers on the launched game, partly by scripted
// clicks and partly by calls on the UI controller. Coins, the background in use and the bought
// ones live in PlayerData and its prefs; the panel and the play field are checked against them. A
// test sets the balance before it opens the shop, then steps through the backgrounds and buys or
// switches. The offer tests depend on the count of tries in a row and on what the scripted ad
// service has available.
UIController& Ui() { return *UIController::Instance(); }

// Launched with the terms accepted, so nothing covers the game.
class ShopFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        LaunchAccepted();
    }
    std::string Background() {
        // A missing object, renderer or sprite gives "none", so a broken scene shows as a failed
        // comparison and not as a crash.
        GameObject* o = Find("backGround");
        auto* r = o ? o->GetComponent<SpriteRenderer>() : nullptr;
        return r && r->sprite ? r->sprite->path : "none";
    }
    // The shop opened as its buttons open it.
    void OpenShop() {
        // The panel is made visible first and then filled; InitPurchasePanel also puts the choice
        // back on the background in use.
        Find("Canvas/PurchasePanel")->SetActive(true);
        Ui().InitPurchasePanel();
    }
};

bool EndsWith(const std::string& s, const std::string& end) {
    // The length is compared first, because s.size() - end.size() is unsigned and would wrap
    // around for a shorter s. For "UI/BG-white" and "BG-white" the comparison starts at 11 - 8 =
    // 3.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
} // namespace

// With 0 coins the button is off in both cases, for different reasons: the white background is
// already in use, and the blue one costs 100.
TEST_F(ShopFixture, AFreshInstallOwnsAndUsesTheWhiteBackgroundOnly) {
    EXPECT_TRUE(EndsWith(Background(), "BG-white")) << Background();
    OpenShop();
    Script(R"(
        expect text CoinsNumText "0"
        expect image SelectBGImage BG-white
        expect text chooseBGBtn "using"
        expect interactable chooseBGBtn false
        click NextBGButton
        expect image SelectBGImage BG-blue
        expect text chooseBGBtn "100"
        expect interactable chooseBGBtn false
        expect state BGChooseNum 1
    )");
}

// One step back from 0 lands on 8 and one step forward from 8 on 0. The last pair, next and then
// previous, shows that the two steps undo each other away from the ends as well.
TEST_F(ShopFixture, PreviousAndNextWrapAroundTheNineBackgrounds) {
    OpenShop();
    Script(R"(
        click LastBGButton
        expect state BGChooseNum 8
        expect image SelectBGImage BG-slash
        expect text chooseBGBtn "200"
        click NextBGButton
        expect state BGChooseNum 0
        expect image SelectBGImage BG-white
        click NextBGButton
        click LastBGButton
        expect state BGChooseNum 0
    )");
    // The previous arrow points left.
    Script("expect image Canvas/PurchasePanel/Card/LastBGButton/LastBGButtonIcon UI/IconPrevious");
}

TEST_F(ShopFixture, ABackgroundIsBuyableWithExactlyItsPriceAndNotWithOneCoinLess) {
    struct Case {
        int bg, coins;
        bool buyable;
    } cases[] = {{1, 100, true}, {1, 99, false}, {7, 200, true}, {7, 199, false}, {8, 250, true}};
    for (auto& c : cases) {
        std::string what = "background " + std::to_string(c.bg) + " with " + std::to_string(c.coins);
        // The wipe puts background 0 in use and forgets earlier purchases. Each case therefore
        // starts from the same place, and the c.bg steps forward below end on exactly that
        // background.
        PlayerData::ClearPlayerData();
        PlayerData::SetCoinsNum(c.coins);
        OpenShop();
        for (int i = 0; i < c.bg; ++i)
            Ui().LastOrNextBGChosen(true);
        // A wrong text here means that the steps landed elsewhere or the price is not shown, and
        // then the checks on buying would say nothing, so the test stops.
        ASSERT_EQ(TextOf("Canvas/PurchasePanel/Card/chooseBGBtn/chooseBGBtnText"),
                  std::to_string(PlayerData::coinCauseByChosen[size_t(c.bg)]))
            << what;
        EXPECT_EQ(Find("Canvas/PurchasePanel/Card/chooseBGBtn")->GetComponent<Button>()->interactable,
                  c.buyable)
            << what;
        // The button is the guard; a call by name past it must not overdraw either.
        Ui().BuyOrChangeBG();
        // Background 8 costs 200, so 250 coins leave 50; 99 coins for background 1 stay 99.
        int left = c.buyable ? c.coins - PlayerData::coinCauseByChosen[size_t(c.bg)] : c.coins;
        EXPECT_EQ(PlayerData::CoinsNum(), left) << what;
        EXPECT_EQ(PlayerData::NowBGNum(), c.buyable ? c.bg : 0) << what;
        // "missing" asks that the key was never written, which is stricter than a stored false.
        Script("frames 1\nexpect pref coinsNum " + std::to_string(left) + "\nexpect pref alreadyBuyBG" +
               std::to_string(c.bg) + (c.buyable ? " true" : " missing"));
        if (c.buyable) {
            EXPECT_EQ(TextOf("Canvas/PurchasePanel/Card/chooseBGBtn/chooseBGBtnText"), "using") << what;
            EXPECT_FALSE(Find("Canvas/PurchasePanel/Card/chooseBGBtn")->GetComponent<Button>()->interactable);
        }
    }
}

TEST_F(ShopFixture, BuyingPaintsTheFieldSwitchingBackCostsNothingAndTheChoiceSurvivesARestart) {
    // Exactly the price of background 1, so the purchase leaves 0. Both later switches then happen
    // with no coins at all, which proves that a bought background is free to use again.
    PlayerData::SetCoinsNum(100);
    OpenShop();
    Script(R"(
        click NextBGButton
        click chooseBGBtn
        expect pref coinsNum 0
        expect pref nowBGNum 1
        expect pref alreadyBuyBG1 true
        expect text chooseBGBtn "using"
        expect interactable chooseBGBtn false
        expect text CoinsNumText "0"
    )");
    EXPECT_TRUE(EndsWith(Background(), "BG-blue")) << Background();
    Script(R"(
        click LastBGButton
        expect text chooseBGBtn "Replace"
        expect interactable chooseBGBtn true
        click chooseBGBtn
        expect pref nowBGNum 0
        expect pref coinsNum 0
        click NextBGButton
        expect text chooseBGBtn "Replace"
        click chooseBGBtn
    )");
    // A new launch paints the stored choice before its first frame is drawn, and the
    // shop opens on it.
    Launch();
    EXPECT_TRUE(EndsWith(Background(), "BG-blue")) << Background();
    OpenShop();
    Script("expect image SelectBGImage BG-blue\nexpect text chooseBGBtn \"using\"");

    // The data wipe paints background 0 again and forgets what was bought.
    PlayerData::ClearPlayerData();
    // There is no launch between the wipe and this check: the field has to be repainted by the
    // wipe itself.
    EXPECT_TRUE(EndsWith(Background(), "BG-white")) << Background();
    OpenShop();
    Script(R"(
        expect pref nowBGNum 0
        expect pref alreadyBuyBG1 missing
        expect text chooseBGBtn "using"
        click NextBGButton
        expect text chooseBGBtn "100"
    )");
}

// The two values are repaired independently. With -50 coins and background 3 only the balance
// changes, to 0; with 40 coins and background 12 the coins stay and the background falls back to
// 0. The case -1 and 9 needs both repairs in one launch.
TEST_F(ShopFixture, ADamagedStoredBalanceOrBackgroundIsPutRight) {
    struct Case {
        int coins, bg;
        int coinsAfter;
    } cases[] = {{-50, 3, 0}, {40, 12, 40}, {40, -1, 40}, {-1, 9, 0}};
    for (auto& c : cases) {
        std::string what = std::to_string(c.coins) + " coins, background " + std::to_string(c.bg);
        Prefs::Store().SetInt("coinsNum", c.coins); // as damaged: the game's setter refuses a count below 0
        PlayerData::SetNowBGNum(c.bg);
        Script("frames 1");
        // The repair belongs to the launch, so the damaged values are stored first and the game is
        // started again on top of them.
        Launch();
        EXPECT_TRUE(Log::Contains("shop: the stored")) << what;
        // Background 3 is the only one in the table within 0 to 8, so a valid number can only mean
        // BG-orange here.
        EXPECT_TRUE(EndsWith(Background(), c.bg >= 0 && c.bg <= 8 ? "BG-orange" : "BG-white")) << what;
        OpenShop();
        Script("expect text CoinsNumText \"" + std::to_string(c.coinsAfter) + "\"\nexpect pref coinsNum " +
               std::to_string(c.coinsAfter));
        EXPECT_GE(PlayerData::CoinsNum(), 0) << what;
        if (c.bg < 0 || c.bg > 8) Script("expect pref nowBGNum 0\nexpect image SelectBGImage BG-white");
        PlayerData::ClearPlayerData();
        // Launch, unlike LaunchAccepted in SetUp, does not accept the terms, so this is set again
        // after the wipe for the next pass.
        PlayerData::SetAcceptPolicy(true);
    }
}

TEST_F(ShopFixture, TheSkipOfferShowsFromTheFifthTryInARowUntilASuccessOrAChosenLevel) {
    Script("click PlayButton\nwait 1");
    for (int i = 1; i <= 4; ++i) {
        // Tries 1 and 3 are failed rounds, tries 2 and 4 are resets. Both kinds must add to the
        // same count for the fifth try to bring up the offer.
        if (i % 2)
            Ui().JudedFailed();
        else
            Script("click ClickButton:Reset");
        Script("wait 1");
        EXPECT_FALSE(Active("AdSkipButton")) << "after " << i << " tries";
    }
    Ui().JudedFailed();
    Script("wait 1\nexpect active AdSkipButton true\nexpect state triedTimes 5");
    // A sixth try keeps the offer up: it shows from five on, not at five alone.
    Script("click ClickButton:Reset\nwait 1\nexpect active AdSkipButton true");
    Ui().JudedSuccess();
    Script("frames 1\nexpect active AdSkipButton false\nexpect state triedTimes 0");
    // Choosing a level on the level menu clears the count too.
    Script("click ClickButton:Next\nwait 1");
    // Five direct calls raise the count as five failed tries would, without waiting for rounds.
    for (int i = 0; i < 5; ++i)
        Ui().ShowOrNotAdSkipBtn(false);
    ASSERT_TRUE(Active("AdSkipButton"));
    Ui().ChoseLevelByBtn(1);
    EXPECT_FALSE(Active("AdSkipButton"));
}

TEST_F(ShopFixture, TheSkipOfferWinsTheLevelWithScoreZeroAndNoNewBest) {
    PlayerData::SetLevelMax(3);
    PlayerData::SetLevelNowPlay(3);
    // The call takes no level and stores under the one being played, so LevelNowPlay has to be 3
    // before it for the score to end up in scoreMax3.
    PlayerData::SaveMaxScoreToData(640);
    Script("click PlayButton\nwait 1\nservice ads rewarded available");
    for (int i = 0; i < 5; ++i)
        Ui().ShowOrNotAdSkipBtn(false);
    // The offer and its count are gone as soon as the video is started, before any reward. The
    // reward then wins level 3 and raises levelMax from 3 to 4, while the score of 0 leaves the
    // best of 640 alone.
    Script(R"(
        click AdSkipButton
        expect active RewardSkipPanel true
        click RewardSkipPanelWatch
        expect active RewardSkipPanel false
        expect active AdSkipButton false
        expect state triedTimes 0
        expect service ads showRewarded 1
        service ads reward
        expect active ScorePanel true
        expect text ScoreGotText "Your Score:0"
        expect text ScoreMaxText "Best Score:640"
        expect pref scoreMax3 640
        expect pref levelMax 4
    )");
}

TEST_F(ShopFixture, TheCoinsOfferAddsTenEachTimeAndMovesOnHalfASecondLater) {
    PlayerData::SetLevelMax(10);
    PlayerData::SetLevelNowPlay(2);
    Script("click PlayButton\nwait 1");
    // Two watched videos bring the balance to 10 and then 20. The third case has no video, so the
    // balance stays at 20, but the game moves on to the next level all the same.
    struct Case {
        bool video;
        int coins;
    } cases[] = {{true, 10}, {true, 20}, {false, 20}};
    for (auto& c : cases) {
        int level = PlayerData::LevelNowPlay();
        Script(c.video ? "service ads rewarded available" : "service ads rewarded unavailable");
        Ui().JudedSuccess();
        Script(R"(
            frames 1
            expect active AdCoinButton true
            click AdCoinButton
            expect active RewardCoinsPanel true
            click RewardCoinsPanelWatch
            expect active RewardCoinsPanel false
        )");
        if (c.video) Script("service ads reward\nservice ads close");
        EXPECT_EQ(PlayerData::CoinsNum(), c.coins);
        // The two waits lie on either side of the half second: at 0.3 the level is unchanged, at
        // 0.6 it is one higher.
        Script("wait 0.3");
        EXPECT_EQ(PlayerData::LevelNowPlay(), level) << "not before half a second";
        Script("wait 0.3\nexpect active ScorePanel false");
        EXPECT_EQ(PlayerData::LevelNowPlay(), level + 1);
        // Replaying the same level offers the same coins again.
        PlayerData::SetLevelNowPlay(level);
    }
    // Three passes over level 2, two of them paid: the record for the level is a mark and does not
    // block a second reward.
    Script("expect pref coinsNum 20\nexpect pref gotCoinsIn2 true");
}

// Two steps and a purchase put background 2 in use and leave 200 of the 300 coins. The shop is
// then closed one step further on, at 3, so finding 2 on reopening from the settings shows that
// mere browsing is not remembered.
TEST_F(ShopFixture, TheShopOpensFromTheStartAndTheSettingsPanelsOnTheBackgroundInUse) {
    PlayerData::SetCoinsNum(300);
    Script(R"(
        click ShopButton
        expect active PurchasePanel true
        click NextBGButton
        click NextBGButton
        click chooseBGBtn
        click NextBGButton
        click ShopCloseButton
        expect active PurchasePanel false
        click StartSetButton
        click SetShopButton
        expect active SetPanel false
        expect active PurchasePanel true
        expect state BGChooseNum 2
        expect text chooseBGBtn "using"
        expect text CoinsNumText "200"
    )");
}
