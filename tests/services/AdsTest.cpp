// Ads on the real scene: the start-up of the service, the interstitial draw on
// "Home" and "Next", loading with its retry delays, rewarded videos and their
// rewards, with the scripted service; and the desktop cards a player sees.
#include "../screens/GameFixture.h"

#include "platform/Ads.h"
#include "platform/Random.h"
#include "platform/desktop/DesktopAds.h"
#include "platform/scripted/ScriptedAds.h"
#include "screens/UIController.h"
#include "services/MyAppStart.h"
#include "services/ShowInterstitialScript.h"
#include "services/ShowRewardedVideoScript.h"

#include <cmath>

namespace {
// Checks how the game asks for ads and what it does with the answers. Requests go through the
// interstitial and rewarded video controllers, and script lines make the scripted service load,
// fail, reward or close; its call counts and the log are then compared. AdsFixture launches with
// that service, while DesktopAdsFixture switches to the desktop ads and watches the cards on
// screen. Two things carry through a test: whether an ad is loaded, which decides if a request
// shows it or only starts a load, and the retry delay.
UIController& Ui() { return *UIController::Instance(); }

// The result is used without a check, so this is for tests launched with the scripted services.
// DesktopAdsFixture turns them off, and its tests do not call it.
ScriptedService& Scripted() { return *Services::FindScripted("ads"); }

// The interstitial controller's state as the driver's dump shows it.
nlohmann::json InterstitialState() {
    nlohmann::json out;
    ShowInterstitialScript::Instance()->Dump(out);
    return out;
}

class AdsFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        LaunchAccepted();
    }
};

// A seed whose first draw between 1 and 99 is r.
uint64_t SeedDrawing(int r) {
    // Seeds are tried one by one until the first draw is r. The search has already used up that
    // draw, so a caller must seed again with the result. An r outside the range would never be
    // found and the loop would not end.
    for (uint64_t seed = 1;; ++seed) {
        Random::Seed(seed);
        if (Random::Range(UIController::RANDOM_ADS_START, UIController::RANDOM_ADS_END) == r) return seed;
    }
}
} // namespace

TEST_F(AdsFixture, TheServiceStartsOnceWithTheKeySettingAndLoadsNothing) {
    Script(R"(
        expect service ads appStarted 1
        expect service ads clientSideRewards 1 "true"
        expect service ads validateIntegration 1
        expect service ads setUserId 1 "uniqueUserId"
        expect service ads loadInterstitial 0
        expect service ads showInterstitial 0
        expect service ads showRewarded 0
    )");
    // Starting a second time would show as 2 here; the counts belong to one launch, as the cases
    // below rely on.
    EXPECT_EQ(Scripted().Calls("init"), 1);
    EXPECT_TRUE(MyAppStart::ValidAppKey(Scripted().LastArgument("init")));

    struct Case {
        const char* key;
        int inits;
    } cases[] = {{"0badc0de", 1}, {"0BADC0DE", 1}, {"0badc0d", 0}, {"0badc0dex", 0}, {"0badc0dg", 0}};
    for (auto& c : cases) {
        // The setting is taken over at launch, so each case changes it and launches again.
        configure = [&](AppOptions& o) { o.serviceSettings["ads.app-key"] = c.key; };
        Launch();
        EXPECT_EQ(Scripted().Calls("init"), c.inits) << c.key;
        if (c.inits) {
            EXPECT_EQ(Scripted().LastArgument("init"), c.key);
        }
        EXPECT_EQ(Log::Contains("not 8 hexadecimal digits"), c.inits == 0) << c.key;
        EXPECT_FALSE(Log::Contains(c.key)) << "the key is not logged";
    }
}

TEST_F(AdsFixture, HomeAndNextDrawForAnInterstitialAtTheirThresholds) {
    struct Case {
        const char* btn;
        int level, r;
        bool cleared, onStartPanel;
        // Each button is tried on both sides of its threshold: Home asks for an ad at 50 and not
        // at 51, Next at 25 and not at 26. On level 5 Next does not even draw, and neither button
        // does so once ads are cleared or on the start panel, although r is 1 there and would win
        // any draw.
        int drawn, shown; // "random= " lines, interstitials asked for
    } cases[] = {
        {"Home", 1, 50, false, false, 1, 1}, {"Home", 1, 51, false, false, 1, 0},
        {"Next", 6, 25, false, false, 1, 1}, {"Next", 6, 26, false, false, 1, 0},
        {"Next", 5, 1, false, false, 0, 0},  {"Home", 6, 1, true, false, 0, 0},
        {"Next", 6, 1, true, false, 0, 0},   {"Home", 6, 1, false, true, 0, 0},
        {"Next", 6, 1, false, true, 0, 0},
    };
    PlayerData::SetLevelMax(20);
    for (auto& c : cases) {
        std::string what = std::string(c.btn) + " level " + std::to_string(c.level) + " r " +
                           std::to_string(c.r) + (c.cleared ? " cleared" : "") +
                           (c.onStartPanel ? " start panel" : "");
        // A new launch for each case empties the log and the call counts; otherwise a "random= "
        // line from an earlier case would fail those that expect none.
        Launch();
        PlayerData::SetClearedAds(c.cleared);
        PlayerData::SetLevelNowPlay(c.level);
        Script("service ads interstitial ready");
        if (!c.onStartPanel) Script("click PlayButton\nwait 1");
        ASSERT_EQ(Active("StartGamePanel"), c.onStartPanel) << what;
        // Seeded right before the click, so that the draw made by the button is the first one and
        // gives c.r.
        Random::Seed(SeedDrawing(c.r));
        Ui().ClickButton(c.btn);
        EXPECT_EQ(Log::Contains("random= " + std::to_string(c.r)), c.drawn == 1) << what;
        // The line above looks for the wanted number, this one for a draw of any number, so a case
        // without a draw cannot pass just because another number came up.
        EXPECT_EQ(Log::Contains("random= "), c.drawn == 1) << what;
        Wait(0.55);
        EXPECT_EQ(Scripted().Calls("showInterstitial"), c.shown) << what;
        // The screen change happens whether or not an ad is up.
        if (std::string(c.btn) == "Home")
            EXPECT_EQ(Active("StartGamePanel"), !c.onStartPanel) << what;
        else
            EXPECT_EQ(PlayerData::LevelNowPlay(), c.level + 1) << what;
    }
}

// An ad that becomes ready a moment later must not pop up by itself in the middle of play: the
// request that found nothing is forgotten, and only a new one shows the ad.
TEST_F(AdsFixture, TheFirstRequestWithNothingReadyStartsALoadAndIsDropped) {
    ShowInterstitialScript::Instance()->ShowInterstitialAds();
    Script(R"(
        frames 1
        expect service ads loadInterstitial 1
        expect service ads showInterstitial 0
        expect log "none is ready"
        service ads interstitial ready
        wait 1
        expect log "interstitial: ready"
        expect service ads showInterstitial 0
    )");
    // The next request shows the one that is ready, and a new load follows its showing.
    ShowInterstitialScript::Instance()->ShowInterstitialAds();
    // loadInterstitial is at 2 before the close command, so the next ad is loaded while this one
    // is still on show.
    Script(R"(
        frames 1
        expect service ads showInterstitial 1
        expect service ads loadInterstitial 2
        service ads close
        expect log "interstitial: closed"
    )");
}

TEST_F(AdsFixture, FailedLoadsAreRetriedAfterGrowingDelaysThatASuccessResets) {
    // Retry times, in game seconds, read at a tenth of a second.
    auto loadTimes = [&](int loads) {
        // Runs the game in steps of 0.1 s and notes the time of each new load, counted from the
        // call. Loads made before it are left out, because seen starts at the present count.
        std::vector<double> at;
        double t = 0;
        int seen = Scripted().Calls("loadInterstitial");
        // The eight retries take 1 + 2 + 4 + 8 + 16 + 32 + 60 + 60 = 183 seconds, so 400 leaves
        // room and still ends the loop if the retries stop.
        while (int(at.size()) < loads && t < 400) {
            app->GetEngine().RunFrames(1, 0.1);
            t += 0.1;
            for (int now = Scripted().Calls("loadInterstitial"); seen < now; ++seen)
                at.push_back(t);
        }
        return at;
    };
    Script("service ads interstitial failing");
    ShowInterstitialScript::Instance()->ShowInterstitialAds();
    ASSERT_EQ(Scripted().Calls("loadInterstitial"), 1);
    std::vector<double> at = loadTimes(8);
    ASSERT_EQ(at.size(), 8u);
    // The gaps after the first one of 1 second. Doubling 32 would give 64, but the delay is held
    // at 60, and the second 60 shows that it stays there.
    const double expected[] = {2, 4, 8, 16, 32, 60, 60};
    double prev = 0;
    for (size_t i = 0; i < at.size(); ++i) {
        double gap = at[i] - prev;
        double want = i == 0 ? 1 : expected[i - 1];
        // Each failure reaches the game one frame after the load.
        EXPECT_GE(gap, want - 0.01) << "retry " << i + 1;
        // The upper margin takes in the step of 0.1 s at which times are read and the extra frame
        // before a failure arrives; the lower one only covers rounding in the sums of 0.1.
        EXPECT_LE(gap, want + 0.25) << "retry " << i + 1;
        prev = at[i];
    }
    EXPECT_EQ(InterstitialState()["retryDelay"], 60) << "the delay stops growing at a minute";

    // A load that succeeds starts the delays over: the next failure is retried after 1 s.
    Script("service ads interstitial unready");
    ASSERT_EQ(loadTimes(1).size(), 1u); // the pending retry: a load that waits
    Script("service ads interstitial ready\nframes 1");
    EXPECT_EQ(InterstitialState()["retryDelay"], 1) << "a load that succeeds starts the delays over";
    Script("service ads interstitial failing");
    // A load is asked for directly, as no retry is pending after the success. It fails, and the
    // retry that follows comes after about 1 second and not after 60.
    ShowInterstitialScript::Instance()->LoadInterstitialAds();
    std::vector<double> retry = loadTimes(1);
    ASSERT_EQ(retry.size(), 1u);
    EXPECT_GE(retry[0], 0.99);
    EXPECT_LE(retry[0], 1.25);
}

// Level 3 comes twice, so coins are paid again although gotCoinsIn3 is already set. Level 90 pays
// the same 10 but leaves no record. The balance is counted on from whatever it was at the start.
TEST_F(AdsFixture, ACoinsVideoGrantsTenCoinsOnEveryLevelAndRecordsRegularOnes) {
    Script("service ads rewarded available");
    struct Case {
        int level;
        const char* recorded;
    } cases[] = {{3, "true"}, {3, "true"}, {90, "missing"}};
    int coins = PlayerData::CoinsNum();
    for (auto& c : cases) {
        ShowRewardedVideoScript::Instance()->ShowRewardedVideoButtonClicked(true, c.level);
        Script("frames 1\nservice ads reward\nservice ads close");
        coins += 10;
        EXPECT_EQ(PlayerData::CoinsNum(), coins) << c.level;
        Script("expect pref gotCoinsIn" + std::to_string(c.level) + " " + c.recorded);
    }
    Script("expect pref coinsNum " + std::to_string(coins));

    // With none available nothing is shown and nothing granted.
    Script("service ads rewarded unavailable");
    ShowRewardedVideoScript::Instance()->ShowRewardedVideoButtonClicked(true, 4);
    // showRewarded is still 3 from the loop above, so the fourth request never reached the
    // service.
    Script("frames 1\nexpect service ads showRewarded 3\nexpect log \"none is available\"");
    EXPECT_EQ(PlayerData::CoinsNum(), coins);
}

TEST_F(AdsFixture, ASkipVideoWinsTheCurrentLevelWithScoreZero) {
    PlayerData::SetLevelMax(7);
    PlayerData::SetLevelNowPlay(4);
    PlayerData::SaveMaxScoreToData(700);
    Script("click PlayButton\nwait 1\nservice ads rewarded available");
    // false asks for a skip and not for coins. Level 4 lies below the LevelMax of 7, so winning it
    // leaves progress at 7, and the score of 0 does not touch the best of 700.
    ShowRewardedVideoScript::Instance()->ShowRewardedVideoButtonClicked(false, 4);
    Script(R"(
        frames 1
        service ads reward
        expect active ScorePanel true
        expect text ScoreGotText "Your Score:0"
        expect text ScoreMaxText "Best Score:700"
        expect pref scoreMax4 700
    )");
    EXPECT_EQ(PlayerData::LevelMax(), 7);

    // Finished after the player has moved on: the level current then counts as won.
    Script("service ads close\nclick ClickButton:Next\nwait 1");
    ShowRewardedVideoScript::Instance()->ShowRewardedVideoButtonClicked(false, 5);
    // The level changes between the request for 5 and the reward. The win goes to level 7, the one
    // current when the reward arrives, and so LevelMax goes from 7 to 8.
    PlayerData::SetLevelNowPlay(7);
    Script("frames 1\nservice ads reward");
    EXPECT_EQ(PlayerData::LevelMax(), 8);
    Script("expect text levelInScoreText \"level 7\"");
}

// A reward is only worth something if a request says what it is for. With none made there is
// nothing to choose between coins and a skip, so balance, panel and LevelMax all stay as they
// were.
TEST_F(AdsFixture, ARewardWithNoVideoAskedForInThisLaunchGrantsNothing) {
    PlayerData::SetCoinsNum(30);
    Script(R"(
        click PlayButton
        wait 1
        service ads reward
        wait 1.5
        expect active ScorePanel false
        expect pref coinsNum 30
        expect log "no video was asked for"
    )");
    EXPECT_EQ(PlayerData::LevelMax(), 1);
}

TEST_F(AdsFixture, ServiceCommandsReportMisuse) {
    struct Case {
        const char* line;
        // Code 2 is for a line that cannot be carried out: an unknown word, service or count, or
        // closing when no ad is up. Code 1 is for an expectation that can be read but does not
        // hold, such as appStarted 2 when it was called once.
        int code;
    } cases[] = {
        {"service ads interstitial sometimes", 2},
        {"service ads close", 2}, // nothing is on show
        {"service nosuch reward", 2},
        {"expect service nosuch init 1", 2},
        {"expect service ads init many", 2},
        {"expect service ads appStarted 2", 1},
        {"expect service ads setUserId 1 \"someoneElse\"", 1},
    };
    for (auto& c : cases)
        EXPECT_EQ(driver->Run(c.line), c.code) << c.line;
}

namespace {
// The window's ad service, run headless.
class DesktopAdsFixture : public AdsFixture {
  protected:
    void SetUp() override {
        // Set before the base SetUp, because that is where the game is launched and the options
        // are used.
        configure = [](AppOptions& o) {
            o.scriptedServices = false;
            o.serviceSettings["ads.load-delay"] = "0.5";
        };
        AdsFixture::SetUp();
    }
};
} // namespace

// The first request only starts a load, which takes 0.5 s, and the second one shows the ad. Close
// is still off after 2.5 seconds and on after 2.5 + 0.6 = 3.1, on either side of the three.
TEST_F(DesktopAdsFixture, TheHouseAdClosesOnlyAfterThreeSeconds) {
    ShowInterstitialScript::Instance()->ShowInterstitialAds();
    Script("wait 0.6\nexpect log \"interstitial: ready\"");
    ShowInterstitialScript::Instance()->ShowInterstitialAds();
    Script(R"(
        frames 1
        expect active AdOverlay true
        expect text AdOverlay/Card/Title "Twinkiss"
        expect interactable AdOverlay/Card/Close false
        expect text AdOverlay/Card/Close "Close in 3"
        wait 2.5
        expect interactable AdOverlay/Card/Close false
        wait 0.6
        expect interactable AdOverlay/Card/Close true
        expect text AdOverlay/Card/Close "Close"
        click AdOverlay/Card/Close
        frames 1
        expect active AdOverlay false
        expect log "interstitial: closed"
    )");
}

TEST_F(DesktopAdsFixture, TheVideoRewardsOnlyWhenItsCountdownRunsOut) {
    int coins = PlayerData::CoinsNum();
    Script("wait 0.6\nexpect log \"rewarded video: available\"");
    ShowRewardedVideoScript::Instance()->ShowRewardedVideoButtonClicked(true, 2);
    Script("frames 1");
    // The card counts down by itself: a window with no input does not sleep under it.
    EXPECT_EQ(Services::NextTickIn(), 0);
    // The raw string has a delimiter of its own because the text "Close (no reward)" ends in a
    // bracket and a quote, which would close a plain one. The card is closed after 2 of its 5
    // seconds, and the balance below must not have moved.
    Script(R"S(
        expect text AdOverlay/Card/Countdown "5"
        expect text AdOverlay/Card/Close "Close (no reward)"
        wait 2
        click AdOverlay/Card/Close
        frames 1
        expect active AdOverlay false
    )S");
    EXPECT_EQ(PlayerData::CoinsNum(), coins);
    // A video closed early is used up as well; the next one is available only after its own load
    // of 0.5 s.
    EXPECT_FALSE(Services::Ads().IsRewardedVideoAvailable());
    // The next video loads, and this one is watched to the end.
    Script("wait 0.6");
    ShowRewardedVideoScript::Instance()->ShowRewardedVideoButtonClicked(true, 2);
    // At 4.9 seconds the countdown still shows 1, and at 5.1 the reward is earned.
    Script(R"(
        wait 4.9
        expect text AdOverlay/Card/Countdown "1"
        wait 0.2
        expect text AdOverlay/Card/Countdown "Reward earned!"
        click AdOverlay/Card/Close
    )");
    EXPECT_EQ(PlayerData::CoinsNum(), coins + 10);
}

TEST_F(DesktopAdsFixture, FailingLoadsAreSeenAsFailures) {
    // Takes the place of the settings made in SetUp, so the switch away from the scripted services
    // has to be repeated, and a second launch puts it into effect.
    configure = [](AppOptions& o) {
        o.scriptedServices = false;
        o.serviceSettings["ads.load-delay"] = "0.2";
        o.serviceSettings["ads.fail"] = "all";
    };
    Launch();
    ShowInterstitialScript::Instance()->ShowInterstitialAds();
    // The first load fails after about 0.2 s and is retried a second later, at 1.2. That one fails
    // at about 1.4 and announces the doubled delay of 2 s, just within the wait of 1.5.
    Script(R"(
        wait 1.5
        expect log "interstitial: load failed (code 1"
        expect log "retrying in 2 s"
        expect log "no rewarded video to load"
    )");
    ShowRewardedVideoScript::Instance()->ShowRewardedVideoButtonClicked(true, 2);
    Script("frames 1\nexpect active AdOverlay false\nexpect log \"none is available\"");
}
