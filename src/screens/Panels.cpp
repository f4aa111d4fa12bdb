// The menu dispatcher, the terms-and-privacy acceptance, the personal-data and
// game-data panels, the web links and the restore status line.
#include "audio/AudioCtrl.h"
#include "platform/Lang.h"
#include "drawing/DrawLineCtrl.h"
#include "platform/Browser.h"
#include "platform/Log.h"
#include "progress/PlayerData.h"
#include "screens/SocialController.h"
#include "screens/UIController.h"
#include "services/DataPrivacyDirector.h"
#include "services/PopUpCotroller.h"
#include "services/Purchaser.h"

namespace {
constexpr const char* TERMS_PATH = "/en/terms/termsofuse.html";
constexpr const char* PRIVACY_PATH = "/en/privacy/index.html";
constexpr float RESTORE_TEXT_SECONDS = 15;
} // namespace

// Flips the panel's own active flag, so the result depends on the state before the call: a second
// call undoes the first. Callers that need a definite state use SetShown instead. A missing panel
// is logged under the name in what and left alone.
void UIController::FlipPanel(GameObject* panel, const char* what) {
    if (!panel) {
        Log::Error(std::string("UIController: the ") + what + " is missing");
        return;
    }
    panel->SetActive(!panel->ActiveSelf());
}

// Dispatches on an exact, case-sensitive name. The click sound comes first, so it plays even for a
// name that matches no branch. "Policy", "PrivacyData" and "Purchase" toggle their panels, so the
// same name both opens and closes them.
void UIController::ShowPlayerCheckPanel(std::string panel) {
    AudioCtrl::Instance()->PlayClipOnce(1);
    if (panel == "Policy") {
        FlipPanel(policyPanel, "policy panel");
    } else if (panel == "PrivacyData") {
        PrivacyDataPanelCtrl();
    } else if (panel == "Set") {
        SetPanelCtrl();
    } else if (panel == "Purchase") {
        FlipPanel(purchasePanel, "background shop");
        ChangeBGChoseSprite(true); // every opening starts at the background in use
    } else if (panel == "RateUs") {
        PopUpCotroller::Instance()->StartEventRatePopUp(true);
    } else if (panel == "Social") {
        SocialController::Instance()->StartRoutine("PostMediaScreenshot");
    } else if (panel == "AdsClear") {
        if (Purchaser* p = Purchaser::mInstance.Get())
            p->BuyItem(Purchaser::PRODUCT_REMOVE_ADS);
        else
            Log::Warning("UIController: there is no purchase handler; ads cannot be removed now");
    } else if (panel == "Awaking") {
        SetShown(policyPanel, false, "policy panel");
        PrivacyDataPanelCtrl();
        SetShown(setPanel, false, "settings panel");
        SetShown(purchasePanel, false, "background shop");
    }
}

// Must be called with the policy panel closed, because the dispatcher flips it: with the panel
// already open and the terms not accepted, this call would hide it.
void UIController::PolicyQuest() {
    if (PlayerData::AcceptPolicy()) return;
    // Asked again (after the data was deleted): the switch starts off, as at the first start.
    if (policyToggle) policyToggle->SetIsOn(false);
    ShowPlayerCheckPanel("Policy");
}

// Relies on the policy panel being open, since the flip is what closes it here.
void UIController::AcceptPolicyChange() {
    PlayerData::SetAcceptPolicy(true);
    ShowPlayerCheckPanel("Policy");
}

void UIController::ToggleValueChanged(Toggle* toggle) { PolicyToggleChanged(toggle->IsOn()); }

void UIController::PolicyToggleChanged(bool accept) {
    if (acceptPolicyBtn)
        acceptPolicyBtn->interactable = accept;
    else
        Log::Error("UIController: the accept button is missing");
    if (acceptPollicyBtnText) acceptPollicyBtnText->color = accept ? NORMAL_TEXT_COLOR : DISABLED_TEXT_COLOR;
}

// Tests the whole parent chain, so a panel that is active under a hidden parent does not count as
// shown. BackAction drops the back press while this is true.
bool UIController::PolicyPanelShown() const { return policyPanel && policyPanel->ActiveInHierarchy(); }

// Clears an old restore result, then flips the panel. The game-data panel is hidden only when this
// flip opened the personal-data panel, so each opening starts without it.
void UIController::PrivacyDataPanelCtrl() {
    ChangeRestoreBtnState(true);
    FlipPanel(privacyDataPanel, "personal-data panel");
    if (privacyDataPanel && privacyDataPanel->ActiveSelf()) SetShown(GameDataPanel, false, "game-data panel");
}

void UIController::GameDataPanelCtrl() { FlipPanel(GameDataPanel, "game-data panel"); }

void UIController::DeleteLocalData() {
    // A round or a level change on its way belongs to the progress being deleted.
    StopRound();
    CancelLevelChanges();
    PlayerData::ClearPlayerData();
    ShowPlayerCheckPanel("PrivacyData");
    // The game starts over as at a first start: level 1 rebuilt without a line or a
    // ghost of one, the start panel over it, nothing else open, and the terms asked for.
    DrawLineCtrl::Instance()->ShowOldLineWhenFail(false);
    ShowOrNotAdSkipBtn(true);
    SetShown(setPanel, false, "settings panel");
    SetShown(purchasePanel, false, "background shop");
    SetShown(rewardCoinsPanel, false, "coins offer panel");
    SetShown(rewardSkipPanel, false, "skip offer panel");
    ShowStartPanel();
    ResetGameLevel();
    PolicyQuest();
}

std::string UIController::PolicyPageUrl(bool isTerms) {
    return std::string(TWINKISS_WEB_HOST) + (isTerms ? TERMS_PATH : PRIVACY_PATH);
}

void UIController::URLBtnClicked(bool isTerms) { Services::Browser().Open(PolicyPageUrl(isTerms)); }

void UIController::AnalyticsDataBtnClicked() {
    if (DataPrivacyDirector* d = DataPrivacyDirector::Instance.Get())
        d->OpenDataPrivacyUrl();
    else
        Log::Warning("UIController: there is no data privacy director; the analytics page cannot open");
}

void UIController::ShowLeadBoard() {
    // There is no leaderboard view: the button that would call this stays hidden.
}

void UIController::ChangeRestoreStateTextState(bool success) {
    if (!restoreStateText) {
        Log::Error("UIController: the restore status line is missing");
        return;
    }
    restoreStateText->SetText(success ? Tr("Restore successful.") : Tr("Restore failed,please try again later."));
    restoreStateText->color = success ? RESTORE_TEXT_SUCCESS : RESTORE_TEXT_FAIL;
    restoreStateText->gameObject->SetActive(true);
    if (IsInvoking("ChangeRestoreStateTextActive")) CancelInvoke("ChangeRestoreStateTextActive");
    Invoke("ChangeRestoreStateTextActive", RESTORE_TEXT_SECONDS);
}

void UIController::ChangeRestoreStateTextActive() {
    if (restoreStateText) restoreStateText->gameObject->SetActive(false);
}

// Only true has an effect, hiding the status line; a pending timed hide is left to run and then
// finds it already hidden.
void UIController::ChangeRestoreBtnState(bool notRestore) {
    if (notRestore) ChangeRestoreStateTextActive();
}
