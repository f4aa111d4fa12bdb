// The menu dispatcher, the acceptance panel, the personal-data and game-data
// panels, deleting the local data, the web links and the restore status line.
#include "GameFixture.h"

#include "audio/AudioCtrl.h"
#include "drawing/DrawLineCtrl.h"
#include "platform/Audio.h"
#include "platform/Browser.h"
#include "platform/Overlay.h"
#include "platform/Prefs.h"
#include "screens/UIController.h"
#include "services/Purchaser.h"

namespace {
UIController& Ui() { return *UIController::Instance(); }

// The count is cumulative, so callers compare it with an earlier reading. With no audio it is -1
// each time, which makes a before + 1 check fail.
int ClicksPlayed() {
    auto* a = AudioCtrl::Existing();
    return a && a->SoundAudio ? a->SoundAudio->OneShotsFired() : -1;
}

// Exact float equality, alpha included. This suits colours assigned from a constant; a colour
// reached by fading could miss by a rounding step.
bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class FirstStart : public GameFixture {
  protected:
    // The flag is set before the base SetUp, which brings the game up. Set afterwards, it would
    // come too late for the policy panel to appear at the start.
    void SetUp() override {
        policyAccepted = false;
        GameFixture::SetUp();
    }
};
} // namespace

TEST_F(FirstStart, PolicyPanelBlocksPlayUntilTheSwitchIsOnAndAccepted) {
    UIController& ui = Ui();
    EXPECT_TRUE(Active("PolicyPanel"));
    EXPECT_FALSE(Active("DataPanel")) << "the start-up flip leaves the personal-data panel hidden";
    EXPECT_FALSE(Active("SetPanel"));
    // The button's state and its text colour are checked apart, since both must change together
    // when the switch is flipped.
    EXPECT_FALSE(ui.acceptPolicyBtn->interactable);
    EXPECT_TRUE(SameColor(ui.acceptPollicyBtnText->color, UIController::DISABLED_TEXT_COLOR));
    // Nothing beneath it plays: no button, no line.
    Script(R"(
        expect pref acceptPolicy false
        click AcceptToggle
        expect interactable AcceptButton true
        click AcceptToggle
        expect interactable AcceptButton false
    )");
    EXPECT_TRUE(SameColor(ui.acceptPollicyBtnText->color, UIController::DISABLED_TEXT_COLOR));
    // Run is used instead of Script because this click is meant to fail: a nonzero code says the
    // step was refused.
    EXPECT_NE(driver->Run("click PlayButton"), 0);
    // The return code is ignored on purpose. What counts is that no edge was added, whether or not
    // the driver accepted the strokes.
    driver->Run("draw -2,-1 -1,-1 0,-1 1,-1");
    EXPECT_TRUE(DrawLineCtrl::Instance()->listEdge.empty()) << "a line was drawn under the policy panel";

    Script(R"(
        click AcceptToggle
        expect interactable AcceptButton true
        click AcceptButton
        expect active PolicyPanel false
        expect pref acceptPolicy true
    )");
    EXPECT_TRUE(SameColor(ui.acceptPollicyBtnText->color, UIController::NORMAL_TEXT_COLOR));
    // The same strokes as before now leave edges, so the earlier empty list was due to the panel
    // and not to the points.
    Script("draw -2,-1 -1,-1 0,-1 1,-1");
    EXPECT_FALSE(DrawLineCtrl::Instance()->listEdge.empty());

    // The next start on the same data asks no more.
    Launch();
    EXPECT_FALSE(Active("PolicyPanel"));
    EXPECT_TRUE(PlayerData::AcceptPolicy());
}

TEST_F(GameFixture, DispatcherKeysAndTheClickEachOnePlays) {
    // The store has to be ready before the AdsClear step further down, which expects a purchase
    // call to reach it.
    Script("service store init ok");
    struct Case {
        const char* key;
        const char* shows; // what is shown afterwards (or nullptr)
    } cases[] = {{"Policy", "PolicyPanel"},
                 {"PrivacyData", "DataPanel"},
                 {"Set", "SetPanel"},
                 {"Purchase", "PurchasePanel"},
                 {"", nullptr},
                 {"policy", nullptr},
                 {"Unknown", nullptr}};
    for (auto c : cases) {
        int before = ClicksPlayed();
        Ui().ShowPlayerCheckPanel(c.key);
        // Counted before the second call, so that exactly one click is measured for one press.
        EXPECT_EQ(ClicksPlayed(), before + 1) << c.key;
        if (c.shows) {
            EXPECT_TRUE(Active(c.shows)) << c.key;
            // The same key closes the panel again, which leaves the screen clear for the next case
            // and for the check after the loop.
            Ui().ShowPlayerCheckPanel(c.key);
            EXPECT_FALSE(Active(c.shows)) << c.key << " flips back";
        }
    }
    for (const char* panel : {"PolicyPanel", "DataPanel", "SetPanel", "PurchasePanel"})
        EXPECT_FALSE(Active(panel)) << "an empty or unknown key opened " << panel;

    Script(R"(
        call UIController ShowPlayerCheckPanel AdsClear
        expect service store purchase 1 "com.twinkiss.removeads"
        call UIController ShowPlayerCheckPanel RateUs
        expect service rate show 1 "Like this game?"
        call UIController ShowPlayerCheckPanel Social
        frames 1
        expect service sharing sheet 1 "Twinkiss Share"
    )");

    // "Awaking" flips the personal-data panel: hidden before, it ends shown.
    Ui().ShowPlayerCheckPanel("Set");
    Ui().ShowPlayerCheckPanel("Awaking");
    EXPECT_TRUE(Active("DataPanel"));
    EXPECT_FALSE(Active("SetPanel"));
    EXPECT_FALSE(Active("PolicyPanel"));
}

TEST_F(GameFixture, PersonalDataPanelHidesTheGameDataPanelAndTheRestoreLine) {
    // The second time, the data panel is closed while the game-data card is still open on it.
    // Reopening the data panel below must not bring the card back with it.
    Script(R"(
        click StartSetButton
        click PrivacyButton
        expect active DataPanel true
        click GameDataButton
        expect active GameDataPanel true
        click GameDataCloseButton
        expect active GameDataPanel false
        click GameDataButton
        click DataCloseButton
        expect active DataPanel false
    )");
    // The restore line is switched on while the settings are still showing, so it is the opening
    // of the data panel that has to hide it.
    Ui().ChangeRestoreStateTextState(true);
    EXPECT_TRUE(Active("RestoreStateText"));
    Script(R"(
        click PrivacyButton
        expect active DataPanel true
        expect active GameDataPanel false
        expect active RestoreStateText false
    )");
}

TEST_F(GameFixture, DeletingLocalDataStartsOverAndAsksForThePolicyAgain) {
    std::vector<int> repainted;
    // The game's own callback is kept and called from the replacement, so the background is still
    // repainted while the test records each call.
    auto previous = PlayerData::onBackgroundReset;
    PlayerData::onBackgroundReset = [&](int n) {
        repainted.push_back(n);
        if (previous) previous(n);
    };
    // Every value is moved off its default first, so that a reset which skipped one of them would
    // be noticed.
    PlayerData::SetCoinsNum(50);
    PlayerData::SetNowBGNum(3);
    PlayerData::SetClearedAds(true);
    PlayerData::SetHasRatedGame(true);
    PlayerData::SetLevelMax(12);
    Ui().policyToggle->SetIsOn(true); // as the player left it when accepting
    // Two kinds of result are checked: coins and the highest level go back to 0 and 1, while the
    // clearedAds key is gone from the store altogether.
    Script(R"(
        click StartSetButton
        click PrivacyButton
        click GameDataButton
        click DeleteButton
        expect active DataPanel false
        expect active PolicyPanel true
        expect pref acceptPolicy false
        expect pref coinsNum 0
        expect pref levelMax 1
        expect pref clearedAds missing
    )");
    // The replacement refers to local variables of this test, so it has to be taken out before
    // they go out of scope.
    PlayerData::onBackgroundReset = previous;
    // The repaint must come exactly once and with background 0; a second call would make the list
    // longer and fail.
    EXPECT_EQ(repainted, std::vector<int>{0});
    // The terms are asked for as at the first start: the switch is off again.
    Script("expect toggle AcceptToggle false\nexpect interactable AcceptButton false");
    EXPECT_EQ(PlayerData::NowBGNum(), 0);
    EXPECT_FALSE(PlayerData::ClearedAds()) << "interstitials must be shown again";
    EXPECT_FALSE(PlayerData::HasRatedGame());
}

TEST_F(GameFixture, WebLinksOpenTheMakersPagesAndABrowserFailureChangesNothing) {
    ScriptedService& browser = *Services::FindScripted("browser");
    Ui().URLBtnClicked(true);
    // An assertion, since the lines below read the argument of this call.
    ASSERT_EQ(browser.Calls("open"), 1);
    EXPECT_EQ(browser.LastArgument("open"), UIController::PolicyPageUrl(true));
    EXPECT_TRUE(IsWebAddress(browser.LastArgument("open")));
    EXPECT_NE(browser.LastArgument("open").find("/en/terms/termsofuse.html"), std::string::npos);
    // Taken before the browser is made to fail and compared at the end, so neither the failed link
    // nor opening the panels may change a stored value.
    auto stored = Prefs::Store().All();
    // The open count is 2 because a failed attempt is counted too; the first call was the terms
    // page above. The button leads to the privacy page, the one URLBtnClicked picks for false.
    Script(R"(
        service browser fails
        click StartSetButton
        click PrivacyButton
        click DataPrivacyButton
        expect log "no browser could be started"
        expect active DataPanel true
        expect service browser open 2 "/en/privacy/index.html"
    )");
    EXPECT_EQ(browser.LastArgument("open"), UIController::PolicyPageUrl(false));
    EXPECT_EQ(Prefs::Store().All(), stored);
}

TEST_F(GameFixture, RestoreLineShowsEachOutcomeFor15SecondsAfterTheLast) {
    UIController& ui = Ui();
    Script("click StartSetButton");
    ui.ChangeRestoreStateTextState(true);
    EXPECT_EQ(TextOf("RestoreStateText"), "Restore successful.");
    EXPECT_TRUE(SameColor(ui.restoreStateText->color, UIController::RESTORE_TEXT_SUCCESS));
    // The success line would hide itself at 15 s. The failure arrives at 10 s and restarts the
    // count, so the line must still be there at 24.9 s and be gone by 25.1 s.
    Wait(10);
    ui.ChangeRestoreStateTextState(false);
    EXPECT_EQ(TextOf("RestoreStateText"), "Restore failed,please try again later.");
    EXPECT_TRUE(SameColor(ui.restoreStateText->color, UIController::RESTORE_TEXT_FAIL));
    Wait(14.9);
    EXPECT_TRUE(Active("RestoreStateText")) << "the first outcome's hide was not cancelled";
    Wait(0.2);
    EXPECT_FALSE(Active("RestoreStateText"));
    // Opening the settings panel hides it at once.
    ui.ChangeRestoreStateTextState(true);
    Script("click SetCloseButton\nclick StartSetButton\nexpect active RestoreStateText false");
}

TEST_F(GameFixture, BackClosesTheTopmostPanelOrDialogThenGoesHome) {
    // On the start panel there is nothing to go back to.
    Script("back\nwait 0.6\nexpect active StartGamePanel true\nexpect state overlayShown false");
    // Panels close one at a time from the top: the game-data card, the data panel, the settings.
    Script(R"(
        click StartSetButton
        click PrivacyButton
        click GameDataButton
        back
        expect active GameDataPanel false
        expect active DataPanel true
        back
        expect active DataPanel false
        expect active SetPanel true
        back
        expect active SetPanel false
        expect active StartGamePanel true
    )");
    // A dialog goes before any panel, and says it was dismissed.
    bool dismissed = false;
    Script("click StartSetButton");
    // The last argument is called when the dialog is dismissed without a choice. It writes to a
    // local variable, so the dialog must be closed before the test ends.
    Overlay::ShowModal("TestDialog", "Title", "Text", {{"OK", {}}}, [&] { dismissed = true; });
    EXPECT_TRUE(Overlay::AnyOpen());
    Script("back");
    EXPECT_TRUE(dismissed);
    EXPECT_FALSE(Overlay::AnyOpen());
    // One back action closes one thing: the dialog took the first, and the settings panel beneath
    // it needs a second.
    Script("expect active SetPanel true\nback\nexpect active SetPanel false");
    // The shop's panels close by their own close controls.
    Script(R"(
        call UIController ShowPlayerCheckPanel Purchase
        expect active PurchasePanel true
        back
        expect active PurchasePanel false
        call UIController RewardCoinsPanelActiveSet
        expect active RewardCoinsPanel true
        back
        expect active RewardCoinsPanel false
    )");
    // In a level with nothing open, back is "Home".
    Script("click PlayButton\nwait 1.1\nexpect active StartGamePanel false\nback\nwait 0.6");
    // The 0.6 s wait in the script covers the half-second delay before "Home" shows the start
    // panel.
    EXPECT_TRUE(Active("StartGamePanel"));
}

// The terms cannot be skipped with the back action: the panel stays up, and no "Home" is started
// behind it, which would have shown the overlay.
TEST_F(FirstStart, BackLeavesTheAcceptancePanelUp) {
    Script("back\nwait 0.6\nexpect active PolicyPanel true\nexpect state overlayShown false");
}
