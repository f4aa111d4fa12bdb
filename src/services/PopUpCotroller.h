#pragma once
// The rating prompt: after more than MIN_PLAY_TIMES successes in this launch (or
// from the menu at any time) the rating dialog opens; the answer is kept.
#include "core/Singleton.h"
#include "platform/Lang.h"
#include "platform/RatingDialog.h"

#include <string>

class PopUpCotroller : public Singleton<PopUpCotroller> {
  public:
    TWINKISS_SINGLETON_NAME(PopUpCotroller)

    static constexpr int MIN_PLAY_TIMES = 20;
    static constexpr const char* RATE_TITLE = TrLater("Like this game?");
    static constexpr const char* RATE_BODY =
        TrLater("If you enjoy playing Twinkiss, please take a moment to rate it. Thanks for your support!");
    std::string rateUrl; // the store page (a setting)

    void Awake() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void StartEventRatePopUp(bool isClick);
    void OnRatePopUpClose(RateResult result);

    TWINKISS_METHODS(PopUpCotroller, "StartEventRatePopUp", &PopUpCotroller::StartEventRatePopUp)
};

// The app's store page address, a build setting; in a browser, the page the game is on.
std::string StorePageUrl();
