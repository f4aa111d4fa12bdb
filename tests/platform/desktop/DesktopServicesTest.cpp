// The desktop services a player uses in the window, on the real game: the
// purchase card and the restore from this machine's purchases, sharing into the
// pictures folder, the rating card, the analytics page that the desktop lacks.
#include "../../screens/GameFixture.h"

#include "drawing/DrawLineCtrl.h"
#include "platform/Overlay.h"
#include "platform/Prefs.h"
#include "screens/UIController.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <fstream>

namespace {
UIController& Ui() { return *UIController::Instance(); }

class DesktopServices : public GameFixture {
  protected:
    void SetUp() override {
        configure = [](AppOptions& o) { o.scriptedServices = false; };
        GameFixture::SetUp();
    }
    void TearDown() override {
        unsetenv("XDG_PICTURES_DIR");
        GameFixture::TearDown();
    }
};
} // namespace

TEST_F(DesktopServices, ThePurchaseCardBuysOrCancelsAndRestoreBringsThePurchaseBack) {
    Script(R"(
        frames 1
        click StartSetButton
        click AdsClearButton
        expect active PurchaseDialog true
        click PurchaseDialog/Card/Choice1
        expect active PurchaseDialog false
        expect log "PurchaseFailureReason: UserCancelled"
    )");
    EXPECT_FALSE(PlayerData::ClearedAds());
    // The back action cancels the card too.
    Script("click AdsClearButton\nback\nexpect active PurchaseDialog false\nexpect active SetPanel true");
    // While the card is up nothing beneath it plays.
    Script("click AdsClearButton");
    Script("draw -2,-1 -1,-1 0,-1 1,-1");
    EXPECT_TRUE(DrawLineCtrl::Instance()->listEdge.empty()) << "a line was drawn under the purchase card";
    Script("click PurchaseDialog/Card/Choice0\nframes 1\nexpect pref clearedAds true");
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/desktop-store.json"));

    // Deleting the game's data keeps this machine's purchases: restore brings the ad removal back.
    // (The game starts over on the start panel, whose settings button opens them again.)
    Script("click PrivacyButton\nclick GameDataButton\nclick DeleteButton");
    EXPECT_FALSE(PlayerData::ClearedAds());
    Script(R"(
        click AcceptToggle
        click AcceptButton
        click StartSetButton
        click RestoreButton
        frames 1
        expect pref clearedAds true
        expect text RestoreStateText "Restore successful."
    )");
    // A purchases file that cannot be read is a failed restore and changes nothing.
    std::ofstream(dataDir + "/desktop-store.json") << "{not json";
    Script("click PrivacyButton\nclick GameDataButton\nclick DeleteButton");
    Script("click AcceptToggle\nclick AcceptButton\nclick StartSetButton\nclick RestoreButton\nframes 1");
    Script("expect text RestoreStateText \"Restore failed,please try again later.\"");
    EXPECT_FALSE(PlayerData::ClearedAds());
}

TEST_F(DesktopServices, SharingSavesThePictureAndWarnsWhenItCannot) {
    setenv("XDG_PICTURES_DIR", dataDir.c_str(), 1);
    Script("frames 1\nclick StartSetButton\nclick ShareButton\nframes 1");
    std::vector<std::filesystem::path> saved;
    for (auto& e : std::filesystem::directory_iterator(dataDir + "/Twinkiss"))
        saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].extension(), ".png");
    EXPECT_GT(std::filesystem::file_size(saved[0]), 1000u);
    EXPECT_TRUE(Active("OverlayNotice"));
    EXPECT_NE(TextOf("OverlayNotice/Strip/Text").find(saved[0].string()), std::string::npos);
    EXPECT_FALSE(Overlay::AnyOpen()) << "a notice must not block play";
    // Headless there is no clipboard: a warning, and the picture is still saved.
    EXPECT_TRUE(Log::Contains("the clipboard refused the share text"));
    Wait(6);
    EXPECT_FALSE(Active("OverlayNotice"));

    // A pictures folder that cannot be made: a warning, nothing stored changes, the game goes on.
    std::ofstream(dataDir + "/plain-file") << "x";
    setenv("XDG_PICTURES_DIR", (dataDir + "/plain-file").c_str(), 1);
    auto stored = Prefs::Store().All();
    Script("click StartSetButton\nclick ShareButton\nframes 1");
    EXPECT_TRUE(Log::Contains("the picture could not be saved in " + dataDir + "/plain-file/Twinkiss"));
    EXPECT_EQ(Prefs::Store().All(), stored);
    Script("click PlayButton\nwait 1.1\nexpect active StartGamePanel false");
}

TEST_F(DesktopServices, TheRatingCardAndTheAnalyticsPageTheDesktopLacks) {
    Script(R"(
        frames 1
        click StartSetButton
        click RateButton
        expect text RatingDialog/Card/Choice0 "Rate app"
        expect text RatingDialog/Card/Choice1 "Later"
        expect text RatingDialog/Card/Choice2 "No, thanks"
        click RatingDialog/Card/Choice1
        expect log "REMIND button pressed"
        click RateButton
        back
        expect active RatingDialog false
        expect active SetPanel true
        click RateButton
        click RatingDialog/Card/Choice2
        expect log "DECLINED button pressed"
        expect pref hasRatedGame1.0.0 true
        click PrivacyButton
        click AnalyticsButton
        frames 1
        expect log "Failed to get data privacy url: there is no analytics service on the desktop"
    )");
}

TEST_F(DesktopServices, ABrowserThatCannotStartIsSaidSoWithACardShowingTheAddress) {
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    const std::string bin = dataDir + "/bin";
    std::filesystem::create_directories(bin);
    const std::string url = UIController::PolicyPageUrl(true);
    struct Case {
        const char* xdgOpen; // the script put in its place, or none at all
        bool opened;
    } cases[] = {{nullptr, false}, {"exit 3", false}, {"exit 0", true}};
    for (auto c : cases) {
        std::filesystem::remove(bin + "/xdg-open");
        if (c.xdgOpen) {
            std::ofstream(bin + "/xdg-open") << "#!/bin/sh\n" << c.xdgOpen << "\n";
            std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        }
        setenv("PATH", bin.c_str(), 1);
        Log::Clear();
        Ui().URLBtnClicked(true);
        setenv("PATH", path.c_str(), 1);
        // Its answer comes when xdg-open ends.
        for (int frame = 0; frame < 200 && !Log::Contains("Browser: opened") && !Log::Contains("no browser");
             ++frame)
            std::this_thread::sleep_for(std::chrono::milliseconds(10)), Wait(1.0 / 60);
        const std::string what = c.xdgOpen ? c.xdgOpen : "no xdg-open";
        EXPECT_EQ(Log::Contains("Browser: opened " + url), c.opened) << what;
        EXPECT_EQ(Log::Contains("no browser could be started for " + url), !c.opened) << what;
        GameObject* card = Find("BrowserFailed");
        EXPECT_EQ(card && card->ActiveInHierarchy(), !c.opened) << what;
        if (!c.opened) {
            EXPECT_NE(TextOf("BrowserFailed/Card/Body").find(url), std::string::npos) << what;
        }
        Overlay::CloseTopmost();
        Wait(0.05);
    }
}
