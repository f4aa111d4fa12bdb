#pragma once
// The hint offer: after three tries in a row on a level that has a hint line, the
// top bar's hint button opens a card that sells the hint for 30 coins or a rewarded
// video. A bought hint is the player's for that level for good (HintLine draws it).
#include "core/Singleton.h"
#include "platform/UI.h"

class HintOffer : public Singleton<HintOffer> {
  public:
    TWINKISS_SINGLETON_NAME(HintOffer)

    static constexpr int HINT_COINS = 30;
    // The same count of tries in a row as the skip offer's, which waits for five.
    static constexpr int HINT_TRIES = 3;

    void Awake() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    // The hint can be offered on the level being played: it has a hint line, it is
    // one of the ninety, the player does not own its hint yet and has tried enough.
    static bool Offered();
    // The hint's card is on the screen.
    static bool CardOpen();
    // Opens a closed card, closes an open one (its close button, the hint button).
    void HintPanelActiveSet();
    // 30 coins for the level's hint (the button is the guard; a call past it still
    // cannot overdraw), and the video that gives it.
    void BuyHintWithCoins();
    void BuyHintWithVideo();

    TWINKISS_METHODS(HintOffer, "HintPanelActiveSet", &HintOffer::HintPanelActiveSet, "BuyHintWithCoins",
                     &HintOffer::BuyHintWithCoins, "BuyHintWithVideo", &HintOffer::BuyHintWithVideo)

  private:
    void Refresh();
    void ClosePanel();
    ObjectRef button, panel;
    Ref<Button> coinsButton;
    ObjectRef videoButton;
    static constexpr float UNSET = -1e9f;
    float coinsX = UNSET; // the coins button's place beside the video's, as the scene has it
};
