/*
 * Offers the current level's hint and sells it for coins or a video. Update runs Refresh each
 * frame, which fits the button and the open card to Offered(), the video's availability and the
 * coins held. The purchase methods ask Offered() again themselves, so a call that does not come
 * from the card meets the same conditions. A coin purchase is recorded here, while the video route
 * hands the level to ShowRewardedVideoScript.
 */
#include "screens/HintOffer.h"

#include "audio/AudioCtrl.h"
#include "levels/HintLines.h"
#include "levels/SharedLevel.h"
#include "platform/Ads.h"
#include "platform/Log.h"
#include "progress/PlayerData.h"
#include "round/Round.h"
#include "services/ShowRewardedVideoScript.h"

TWINKISS_COMPONENT(HintOffer);

void HintOffer::Awake() { SingleModeWhenAwake(); }

void HintOffer::Load(const nlohmann::json& data, LoadContext& ctx) {
    // `field` refers to a member of this object, not to a local, so the callback can still write
    // to it if the path is resolved after Load has returned.
    auto object = [&](const char* key, ObjectRef& field) {
        if (auto it = data.find(key); it != data.end() && it->is_string())
            ctx.ResolveObject(*it, [&field](GameObject* o) { field = o; });
        else
            Log::Error(ctx.source + ": HintOffer." + key + " should be an object path");
    };
    object("button", button);
    object("panel", panel);
    object("videoButton", videoButton);
    // Unlike the three objects above, a missing coinsButton logs nothing; Refresh then skips the
    // coins part of the card.
    if (auto it = data.find("coinsButton"); it != data.end() && it->is_string())
        ctx.ResolveObject(*it, [this](GameObject* o) {
            coinsButton = o->GetComponent<Button>();
            if (!coinsButton) Log::Error("HintOffer: " + o->Path() + " has no Button");
        });
}

void HintOffer::Dump(nlohmann::json& out) const {
    out["offered"] = Offered();
    out["panelOpen"] = panel.Get() && panel->ActiveSelf();
}

// All the conditions are read afresh on each call, so buying the hint or changing level withdraws
// the offer by the next Refresh. With HINT_TRIES at 3, two tries are not enough and the third is.
bool HintOffer::Offered() {
    const int level = PlayerData::LevelNowPlay();
    return !SharedLevel::Active() && PlayerData::triedTimes >= HINT_TRIES && HintLines::Has(level) &&
           !PlayerData::HintBought(level);
}

bool HintOffer::CardOpen() {
    HintOffer* offer = Existing();
    return offer && offer->panel.Get() && offer->panel->ActiveSelf();
}

void HintOffer::Update() { Refresh(); }

void HintOffer::Refresh() {
    const bool offered = Offered();
    if (GameObject* b = button.Get()) {
        if (b->ActiveSelf() != offered) b->SetActive(offered);
        // A round on its way is the player's answer already: the card waits for its verdict.
        if (auto* pressable = b->GetComponent<Button>()) pressable->interactable = !Round::Current().Running();
    }
    GameObject* p = panel.Get();
    if (!p || !p->ActiveSelf()) return;
    // Returning here also keeps the card's buttons from being updated for a level that has no
    // offer.
    if (!offered) return ClosePanel(); // bought, or the level changed under the card
    const bool video = Services::Ads().IsRewardedVideoAvailable();
    if (GameObject* v = videoButton.Get(); v && v->ActiveSelf() != video) v->SetActive(video);
    if (Button* coins = coinsButton.Get()) {
        coins->interactable = PlayerData::CoinsNum() >= HINT_COINS;
        // Alone on the card, the coins button takes the middle; beside the video, its half.
        if (auto* rect = coins->gameObject->GetComponent<RectTransform>()) {
            // The scene's x is remembered once, before the first move. Read later, it could be the
            // 0 set below, and the button would not find its way back beside the video.
            if (coinsX == UNSET) coinsX = rect->anchoredPosition.x;
            rect->anchoredPosition.x = video ? coinsX : 0;
        }
    }
}

void HintOffer::HintPanelActiveSet() {
    GameObject* p = panel.Get();
    if (!p) {
        Log::Error("HintOffer: the hint card is missing");
        return;
    }
    AudioCtrl::Instance()->PlayClipOnce(1);
    // Closing comes before the offer check, so an open card can be closed even when the offer has
    // ended or a round is running.
    if (p->ActiveSelf()) return ClosePanel();
    if (!Offered() || Round::Current().Running()) {
        Log::Info("HintOffer: no hint is offered on level " + std::to_string(PlayerData::LevelNowPlay()) + " now");
        return;
    }
    p->SetActive(true);
    // Fits the buttons to the coins and the video at once, so the card does not wait for the next
    // Update with old states.
    Refresh();
}

void HintOffer::ClosePanel() {
    if (GameObject* p = panel.Get()) p->SetActive(false);
}

void HintOffer::BuyHintWithCoins() {
    const int level = PlayerData::LevelNowPlay();
    if (!Offered()) {
        Log::Info("HintOffer: no hint to buy on level " + std::to_string(level));
        return;
    }
    // With 30 coins the purchase goes through and leaves 0; with 29 it stops here and nothing is
    // written.
    if (PlayerData::CoinsNum() < HINT_COINS) {
        Log::Warning("HintOffer: " + std::to_string(PlayerData::CoinsNum()) + " coins do not buy a hint at " +
                     std::to_string(HINT_COINS));
        return;
    }
    PlayerData::SetCoinsNum(PlayerData::CoinsNum() - HINT_COINS);
    // Once this is saved Offered() turns false for the level, so a second press cannot take the
    // coins again.
    PlayerData::SaveHintBought(level);
    Log::Info("hint: level " + std::to_string(level) + " for " + std::to_string(HINT_COINS) + " coins, " +
              std::to_string(PlayerData::CoinsNum()) + " left");
    ClosePanel();
}

void HintOffer::BuyHintWithVideo() {
    const int level = PlayerData::LevelNowPlay();
    if (!Offered()) {
        Log::Info("HintOffer: no hint to buy on level " + std::to_string(level));
        return;
    }
    ClosePanel();
    // The level is passed along as it was at the press, so the request names the level the card
    // was offered for. No coins are taken on this path.
    ShowRewardedVideoScript::Instance()->ShowRewardedVideoForHint(level);
}
