// The background shop and the two reward offers of UIController: coins for a
// video on the result panel, and skipping a level after five tries in a row.
#include "levels/SharedLevel.h"
#include "platform/Lang.h"
#include "platform/Log.h"
#include "progress/PlayerData.h"
#include "screens/PurchaseCtrl.h"
#include "screens/UIController.h"
#include "services/ShowRewardedVideoScript.h"

namespace {
// A damaged store may hold a balance below 0 or a background number outside the
// catalogue: both are put right, with a warning, before the shop uses them.
void RepairStoredShopValues() {
    if (int coins = PlayerData::CoinsNum(); coins < 0) {
        Log::Warning("shop: the stored coin balance " + std::to_string(coins) +
                     " is below 0; it is set to 0");
        PlayerData::SetCoinsNum(0);
    }
    if (int bg = PlayerData::NowBGNum(); bg < PlayerData::MIN_BG_NUM || bg > PlayerData::MAX_BG_NUM) {
        Log::Warning("shop: the stored background " + std::to_string(bg) +
                     " is not in the catalogue; background 0 "
                     "is used");
        PlayerData::SetNowBGNum(0);
    }
}

int Price(int bg) { return PlayerData::coinCauseByChosen[size_t(bg)]; }

} // namespace

void UIController::InitPurchasePanel() { ChangeBGChoseSprite(true); }

void UIController::ChangeBGChoseSprite(bool init) {
    RepairStoredShopValues();
    SetLabel(coinsNumText, std::to_string(PlayerData::CoinsNum()), "coin balance");
    if (init) PlayerData::BGChooseNum = PlayerData::NowBGNum();
    int chosen = PlayerData::BGChooseNum;
    if (chosen < PlayerData::MIN_BG_NUM || chosen > PlayerData::MAX_BG_NUM) return; // nothing to show for it
    if (selectBGImage)
        selectBGImage->sprite = PlayerData::SpriteBG(chosen);
    else
        Log::Error("UIController: the shop's preview picture is missing");
    if (!chooseBGBtn) {
        Log::Error("UIController: the shop's buy button is missing");
        return;
    }
    if (PlayerData::ReadAlreadyBuyBG()) {
        bool inUse = chosen == PlayerData::NowBGNum();
        SetLabel(chooseBGBtnText, inUse ? Tr("using") : Tr("Replace"), "buy button");
        chooseBGBtn->interactable = !inUse;
    } else {
        SetLabel(chooseBGBtnText, std::to_string(Price(chosen)), "buy button");
        chooseBGBtn->interactable = PlayerData::CoinsNum() >= Price(chosen);
    }
}

void UIController::LastOrNextBGChosen(bool addNum) {
    PlayerData::ChangeBGChoseNum(addNum);
    ChangeBGChoseSprite(false);
}

void UIController::BuyOrChangeBG() {
    int chosen = PlayerData::BGChooseNum;
    if (chosen < PlayerData::MIN_BG_NUM || chosen > PlayerData::MAX_BG_NUM) return;
    if (!PlayerData::ReadAlreadyBuyBG()) {
        // The button is the guard; a call by name that gets past it still cannot overdraw.
        if (PlayerData::CoinsNum() < Price(chosen)) {
            Log::Warning("shop: " + std::to_string(PlayerData::CoinsNum()) + " coins do not buy background " +
                         std::to_string(chosen) + " at " + std::to_string(Price(chosen)));
            return;
        }
        PlayerData::SetCoinsNum(PlayerData::CoinsNum() - Price(chosen));
        PlayerData::SetNowBGNum(chosen);
        PlayerData::SaveAlreadyBuyBG();
    } else {
        PlayerData::SetNowBGNum(chosen);
    }
    PurchaseCtrl::Instance()->ChangeBackGroundSprite(PlayerData::NowBGNum());
    ChangeBGChoseSprite(false);
}

void UIController::ShowOrNotAdSkipBtn(bool zero) {
    PlayerData::triedTimes = zero ? 0 : PlayerData::triedTimes + 1;
    // A shared level is not one of the ninety: nothing to skip to.
    SetShown(skipAdBtnObj, PlayerData::triedTimes >= PlayerData::TRIED_TIMES_MIN && !SharedLevel::Active(),
             "skip offer button");
}

// Coins are the ninety levels' business: a shared level's result panel offers none.
void UIController::ShowOrNotRewardAdBtn() { SetShown(rewordAdBtnObj, !SharedLevel::Active(), "coins offer button"); }

void UIController::RewardCoinsPanelActiveSet() { FlipOfferPanel(rewardCoinsPanel, "coins offer panel"); }

void UIController::RewardSkipPanelActiveSet() { FlipOfferPanel(rewardSkipPanel, "skip offer panel"); }

void UIController::FlipOfferPanel(GameObject* panel, const char* what) {
    FlipPanel(panel, what);
    if (!panel) return;
    if (panel->ActiveSelf()) {
        // The round would go on under the offer and be judged lost behind it.
        if (PlayerData::IsStarting()) {
            StopRound();
            roundStoppedByOffer = true;
        }
        return;
    }
    bool otherOfferOpen = Shown(rewardCoinsPanel) || Shown(rewardSkipPanel);
    if (roundStoppedByOffer && !otherOfferOpen) {
        // As after "Reset": the level afresh, ready to draw (a skip's win, if a video
        // plays, comes on top of it).
        roundStoppedByOffer = false;
        ResetGameLevel();
    }
}

void UIController::RewardCoinsWatchVideoBtnClicked() {
    RewardCoinsPanelActiveSet();
    ShowRewardedVideoScript::Instance()->ShowRewardedVideoButtonClicked(true, PlayerData::LevelNowPlay());
    // On to the next level whether or not a video plays (once, however many ways ask).
    ScheduleLevelChange("NextGameLevel");
}

void UIController::RewardSkipWatchVideoBtnClicked() {
    ShowOrNotAdSkipBtn(true);
    RewardSkipPanelActiveSet();
    ShowRewardedVideoScript::Instance()->ShowRewardedVideoButtonClicked(false, PlayerData::LevelNowPlay());
}
