// The controllers that use the device's services, on the real game with the
// scripted services: the remove-ads purchase and restore, sharing, the rating
// prompt, the leaderboard notice and the analytics page.
#include "../screens/GameFixture.h"

#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/scripted/ScriptedServices.h"
#include "screens/UIController.h"
#include "services/DataPrivacyDirector.h"
#include "services/PopUpCotroller.h"
#include "services/Purchaser.h"

#include <regex>

namespace {
UIController& Ui() { return *UIController::Instance(); }

// A null from the lookup and a service of another type both leave d null, so either one ends the
// test with the asked name instead of a crash on a null reference.
template <class T> T& Double(const char* name) {
    auto* d = dynamic_cast<T*>(Services::FindScripted(name));
    if (!d) throw std::runtime_error(std::string("no scripted service ") + name);
    return *d;
}
ScriptedStore& Store() { return Double<ScriptedStore>("store"); }
ScriptedSharing& Sharing() { return Double<ScriptedSharing>("sharing"); }

const std::string REMOVE_ADS = "com.twinkiss.removeads";

using ServiceFixture = GameFixture;
} // namespace

// The id and the Google Play id have to be the same string, and a missing store entry makes at()
// throw.
TEST_F(ServiceFixture, TheStoreIsSetUpWithTheOneNonConsumableProduct) {
    Script("expect service store init 1 \"com.twinkiss.removeads\"");
    // This stops the test on a wrong count, because the next line takes a reference into the list.
    ASSERT_EQ(Store().config.products.size(), 1u);
    const ProductDefinition& p = Store().config.products[0];
    EXPECT_EQ(p.id, REMOVE_ADS);
    EXPECT_EQ(p.type, ProductType::NonConsumable);
    EXPECT_EQ(p.storeIds.at("GooglePlay"), REMOVE_ADS);
    EXPECT_EQ(Purchaser::mInstance.Get(), Scene::Current().FindObjectOfType<Purchaser>());
}

// Runs one launch for a store that has not answered and one for each of three init failures. In
// all of them the buy and restore buttons must leave the service uncalled, the restore text hidden
// and the preferences as they were.
TEST_F(ServiceFixture, BuyingOrRestoringBeforeTheStoreIsReadyOnlyWarns) {
    struct Case {
        const char* init; // nullptr: still waiting
        const char* line;
        LogLevel level;
    } cases[] = {
        {nullptr, nullptr, LogLevel::Info},
        {"unavailable", "Billing disabled!", LogLevel::Info},
        {"noproducts", "No products available for purchase!", LogLevel::Info},
        {"unknownapp", "Is your App correctly uploaded on the relevant publisher console?", LogLevel::Error}};
    for (auto c : cases) {
        // Relaunching keeps one case's init outcome from carrying over into the next.
        Launch();
        if (c.init) {
            Script(std::string("service store init ") + c.init);
            EXPECT_TRUE(Log::Contains("Purchasing failed to initialise.")) << c.init;
            // Text and level must match on the same log line, so "unknownapp" fails here if its
            // message is logged as Info instead of Error.
            bool found = false;
            for (auto& l : Log::Lines())
                found |= l.text == c.line && l.level == c.level;
            EXPECT_TRUE(found) << c.line;
        }
        // Taken after init and before the clicks, so the comparison below covers every stored
        // preference and not just the ads flag.
        auto stored = Prefs::Store().All();
        Script("click StartSetButton\nclick AdsClearButton\nclick RestoreButton\n"
               "expect service store purchase 0\nexpect service store restore 0");
        EXPECT_FALSE(Active("RestoreStateText"));
        EXPECT_EQ(Prefs::Store().All(), stored);
    }
}

// Follows the ads flag through a foreign product, the real one, a repeated notice, a failure, a
// data wipe and a second purchase. Finishing a transaction is separate from granting it: the
// foreign product gets Complete as well, yet leaves the ads in place.
TEST_F(ServiceFixture, ACompletedPurchaseRemovesAdsOnceAndEveryTransactionIsFinished) {
    Script(R"(
        service store init ok
        click StartSetButton
        click AdsClearButton
        expect service store purchase 1 "com.twinkiss.removeads"
        service store complete com.other.product
    )");
    EXPECT_FALSE(PlayerData::ClearedAds()) << "another product removed the ads";
    EXPECT_EQ(Store().lastResult, PurchaseProcessingResult::Complete);
    Script("service store complete com.twinkiss.removeads");
    EXPECT_EQ(Store().lastResult, PurchaseProcessingResult::Complete);
    Script("expect pref clearedAds true\nexpect log \"ProcessPurchase: PASS. Product: "
           "'com.twinkiss.removeads'\"");
    EXPECT_FALSE(Log::Contains("scripted-receipt")) << "the receipt was logged";
    // A second notice for the same product changes nothing and is still finished.
    size_t removedLines = 0;
    // Cleared so that the Complete checked below has to come from the second notice and cannot be
    // left over from the first.
    Store().lastResult.reset();
    Script("service store complete com.twinkiss.removeads");
    for (auto& l : Log::Lines())
        removedLines += l.text == "Ads removed";
    // The count runs over the log of both notices: the first wrote the line, so a total of 1 means
    // the second added none.
    EXPECT_EQ(removedLines, 1u);
    EXPECT_EQ(Store().lastResult, PurchaseProcessingResult::Complete);
    // A failed purchase is logged and changes nothing.
    Script("service store fail com.twinkiss.removeads UserCancelled");
    EXPECT_TRUE(Log::Contains("PurchaseFailureReason: UserCancelled"));
    EXPECT_TRUE(PlayerData::ClearedAds());
    // Leaving a level draws no interstitial while the ads are removed ...
    auto adDraws = [] {
        int n = 0;
        for (auto& l : Log::Lines())
            n += l.text.rfind("random= ", 0) == 0;
        return n;
    };
    Script("click SetCloseButton\nclick PlayButton\nwait 1.1\nclick HomeButton\nwait 1.1\nclick "
           "PlayButton\nwait 1.1");
    EXPECT_EQ(adDraws(), 0);
    // ... and draws them again once the local data is deleted, until a new completed purchase
    // (the game starts over on the start panel, which leaves without a draw).
    Ui().DeleteLocalData();
    EXPECT_FALSE(PlayerData::ClearedAds());
    // The first press leaves the start panel without a draw and the second one draws, which makes
    // the single line expected below.
    for (int press = 0; press < 2; ++press) {
        Ui().ClickButton("Home");
        Wait(1.1);
    }
    EXPECT_EQ(adDraws(), 1);
    Script("service store complete com.twinkiss.removeads\nexpect pref clearedAds true");
}

// The second outcome must restart the 15 seconds. Counted from the first, the line would vanish 5
// seconds after the second; instead it is still there at 10 + 14.9 = 24.9 seconds and gone at
// 25.1. Restore is pressed twice because each scripted outcome uses up one request.
TEST_F(ServiceFixture, TwoRestoreOutcomesTenSecondsApartKeepTheLineUntil15SecondsAfterTheSecond) {
    Script(R"(
        service store init ok
        click StartSetButton
        click RestoreButton
        click RestoreButton
        expect service store restore 2
        service store restore true
        expect text RestoreStateText "Restore successful."
        wait 10
        service store restore false
        expect text RestoreStateText "Restore failed,please try again later."
    )");
    // One restore has succeeded by now, but that outcome changes just the text; it is a completed
    // purchase notice that sets the flag.
    EXPECT_FALSE(PlayerData::ClearedAds()) << "a restore by itself removed the ads";
    Wait(14.9);
    EXPECT_TRUE(Active("RestoreStateText"));
    Wait(0.2);
    EXPECT_FALSE(Active("RestoreStateText"));
    // Both requests have been answered, so the driver refuses a third outcome with code 2.
    EXPECT_EQ(driver->Run("service store restore true"), 2) << "an answer nobody asked for was taken";
}

// texShot decides what is shared: while it is null the current screen is captured, and once a
// round has started its picture is sent, however far the screen has moved on.
TEST_F(ServiceFixture, SharingBeforeARoundCapturesTheScreenAfterwardsTheRoundStartPicture) {
    // Before any round: the settings panel flips and the screen as it is now is shared.
    Script("click StartSetButton");
    EXPECT_EQ(Ui().texShot, nullptr);
    Script("click ShareButton\nframes 1\nexpect active SetPanel false");
    ASSERT_EQ(Sharing().Calls("sheet"), 1);
    // The fields are joined by " | ". The last one is empty here, while the FaceBook share below
    // fills it with facebook.katana.
    EXPECT_EQ(Sharing().LastArgument("sheet"),
              "Twinkiss Share | I'm playing a fun mini game: \"Twinkiss\". Come on! Let's play together! " +
                  std::string(StorePageUrl()) + " | ");
    EXPECT_TRUE(std::regex_match(Sharing().lastPicture.name, std::regex("[0-9]{18}\\.png")));
    EXPECT_EQ(Sharing().lastPicture.width, 1920);
    auto before = Sharing().lastPicture.bytes;

    // A round starts: that moment's picture is what every later share sends.
    Script("click PlayButton\nwait 1.1\ndraw -2,-1 -1,-1.2 0,-1.4\nclick StartButton\nframes 1");
    ASSERT_NE(Ui().texShot, nullptr);
    // Encoded the same way as a shared picture, so the bytes can be compared directly.
    auto atStart = EncodePng(RenderSystem::Current()->Develop(*Ui().texShot));
    EXPECT_NE(atStart, before);
    Wait(2);
    Ui().ClickButton("Home");
    Wait(1.1);
    // Without this difference the comparisons below would also pass if the current screen were
    // shared by mistake.
    EXPECT_NE(EncodePng(RenderSystem::Current()->Capture()), atStart) << "the screen has not changed since";
    Ui().SocialSharing("FaceBook");
    Script("frames 1");
    Script("expect service sharing sheet 2 \" | facebook.katana\"");
    EXPECT_EQ(Sharing().lastPicture.bytes, atStart);
    EXPECT_FALSE(Active("SetPanel")) << "a share with a picture flipped the settings panel";
    Ui().SocialSharing("INS");
    Script("frames 1");
    Script("expect service sharing instagram 1 \"Let's play together!\"");
    EXPECT_EQ(Sharing().lastPicture.bytes, atStart);
    // The keys are case-sensitive.
    for (const char* key : {"facebook", "ins", ""})
        Ui().SocialSharing(key);
    // Gives a wrongly started share time to reach the service before the unchanged counts are
    // checked.
    Script("frames 2");
    Script("expect service sharing sheet 2\nexpect service sharing instagram 1");
}

TEST_F(ServiceFixture, ScreenshotFilesAreNamedByTheSecondAndFourRandomDigits) {
    // Four by two pixels at three bytes each, 24 bytes in all.
    RenderSystem::Picture picture{4, 2, std::vector<uint8_t>(4 * 2 * 3, 200)};
    // A fixed seed makes the random digits repeatable, so whether the two names differ does not
    // hang on luck.
    Random::Seed(11);
    ASSERT_TRUE(Ui().SaveScreenShot(picture));
    ASSERT_TRUE(Ui().SaveScreenShot(picture));
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dataDir))
        if (e.path().extension() == ".png") names.push_back(e.path().filename());
    ASSERT_EQ(names.size(), 2u) << "two saves in one second got one name";
    for (auto& n : names) {
        ASSERT_TRUE(std::regex_match(n, std::regex("[0-9]{18}\\.png"))) << n;
        // Characters 14 to 17 are the random part, after 14 digits of time. "0042" reads as 42,
        // and 9999 itself must not occur.
        EXPECT_LT(std::stoi(n.substr(14, 4)), 9999) << n;
    }
    // Twelve digits reach down to the minute; the seconds are left out because the clock may tick
    // between the saves.
    EXPECT_EQ(names[0].substr(0, 12), names[1].substr(0, 12)); // same minute at least
}

// Twenty successes stay quiet and the 21st asks. Closing keeps the count, so the very next success
// asks again, while "later" sets it to 0 and another 21 are needed. Declining is saved as a
// preference and outlasts the launch.
TEST_F(ServiceFixture, TheRatingPromptComesFromThe21stSuccessAndLaterStartsTheCountAgain) {
    // Reports successes straight to the controller, with no level played.
    auto succeed = [&](int times) {
        for (int i = 0; i < times; ++i)
            Ui().JudedSuccess();
    };
    succeed(20);
    Script("expect service rate show 0");
    succeed(1);
    Script("expect service rate show 1 \"Like this game? | If you enjoy playing Twinkiss, please take a "
           "moment to "
           "rate it. Thanks for your support! | " +
           std::string(StorePageUrl()) + "\"");
    // Closing without a choice: the next success asks again.
    Script("service rate close");
    succeed(1);
    Script("expect service rate show 2\nservice rate later\nexpect log \"REMIND button pressed\"");
    EXPECT_EQ(PlayerData::GetPlayCount(), 0);
    succeed(20);
    Script("expect service rate show 2");
    succeed(1);
    Script("expect service rate show 3");
    // "No, thanks" is for good, in this launch and the next; the menu entry still asks.
    Script(
        "service rate declined\nexpect log \"DECLINED button pressed\"\nexpect pref hasRatedGame1.0.0 true");
    succeed(5);
    Script("expect service rate show 3");
    Launch();
    // The count of shown dialogs starts at 0 in the new launch, and 25 successes are past the
    // threshold, so the silence must come from the saved refusal.
    succeed(25);
    Script("expect service rate show 0");
    Ui().ShowPlayerCheckPanel("RateUs");
    Script("expect service rate show 1\nservice rate rated\nexpect log \"RATED button pressed\"");
    EXPECT_EQ(driver->Run("service rate rated"), 2) << "an answer to a dialog that is not open was taken";
}

// A failed load shows nothing, and a successful one shows board, score and rank. The "leaderboard
// 2" update is kept for the game's own board id.
TEST_F(ServiceFixture, LeaderboardNoticesShowThePlayersEntry) {
    Script(R"(
        expect service leaderboard subscribe 1
        service leaderboard loaded false com.zentil.twinkiss.totalscore 1 1
        expect service message show 0
        service leaderboard loaded true com.other.board 4200 17
        expect service message show 1 "Leadrboard Info Loadedcom.other.board | Score: 4200"
        expect log "double score representation: 4200"
        expect log "long score representation: 4200"
        expect active LeadBoardButton false
    )");
    // The script's expectation is met by part of the text, so the whole message, with the rank on
    // its second line, is compared here.
    EXPECT_EQ(Services::FindScripted("message")->LastArgument("show"),
              "Leadrboard Info Loadedcom.other.board | Score: 4200\nRank:17");
    EXPECT_FALSE(Log::Contains("Updating leaderboard 2 score")) << "a foreign board was taken for ours";
    Script(R"(
        service leaderboard loaded true com.zentil.twinkiss.totalscore 88000 3
        expect service message show 2 "Score: 88000"
        expect log "Updating leaderboard 2 score"
    )");
    // "many" is not a number, so the driver refuses the line with code 2.
    EXPECT_EQ(driver->Run("service leaderboard loaded true id many 3"), 2);
}

// urlOpened links the two halves: opening the page sets it, and the next return to the app
// refreshes the opt-out and clears it. After the failed fetch it stays false, so that focus
// refreshes nothing. The browser gets the full address, but the log gets it without the query.
TEST_F(ServiceFixture, TheAnalyticsPageOpensOnceAndTheOptOutIsRefreshedOnReturn) {
    Script(R"(
        click StartSetButton
        click PrivacyButton
        click AnalyticsButton
        expect service analytics fetchDataUrl 1
        service analytics fail offline
        expect log "Failed to get data privacy url: offline"
        expect service browser open 0
        service app focus
        expect service analytics refreshOptOut 0
        click AnalyticsButton
        service analytics url https://privacy.example.com/player?token=SECRET42
        expect log "Received data privacy URL: https://privacy.example.com/player"
        expect service browser open 1 "https://privacy.example.com/player?token=SECRET42"
        service app focus
        expect service analytics refreshOptOut 1
        service app focus
        expect service analytics refreshOptOut 1
    )");
    EXPECT_FALSE(Log::Contains("SECRET42")) << "the page's access token was logged";
    EXPECT_FALSE(DataPrivacyDirector::Instance->urlOpened);
    // An address that is not a web page is not handed to the browser.
    Script(R"(
        click AnalyticsButton
        service analytics url file:///etc/passwd
        expect service browser open 1
    )");
    // The refused address must leave the flag down too, or the next focus would refresh for a page
    // that never opened.
    EXPECT_FALSE(DataPrivacyDirector::Instance->urlOpened);
}
