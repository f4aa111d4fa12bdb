/*
 * Decides when the rating dialog opens and stores what its answer means for later prompts.
 */
#include "services/PopUpCotroller.h"
#include "platform/Lang.h"

#include "platform/Browser.h"
#include "platform/Log.h"
#include "platform/RatingDialog.h"
#include "progress/PlayerData.h"

TWINKISS_COMPONENT(PopUpCotroller);

std::string StorePageUrl() { return Services::Browser().AppPage(TWINKISS_STORE_PAGE); }

void PopUpCotroller::Awake() {
    SingleModeWhenAwake();
    // Fills in the store page only when no address has been set.
    if (rateUrl.empty()) rateUrl = StorePageUrl();
}

void PopUpCotroller::Load(const nlohmann::json& data, LoadContext&) {
    rateUrl = data.value("rateUrl", rateUrl);
}

void PopUpCotroller::StartEventRatePopUp(bool isClick) {
    // An automatic call needs a count of at least 21 and no recorded rating; a click skips both
    // conditions.
    if (!isClick && !(PlayerData::GetPlayCount() > MIN_PLAY_TIMES && !PlayerData::HasRatedGame())) return;
    Ref<PopUpCotroller> self(this);
    Services::Rating().Show(Tr(RATE_TITLE), Tr(RATE_BODY), rateUrl, [self](RateResult result) {
        if (auto* p = self.Get()) p->OnRatePopUpClose(result);
    });
}

void PopUpCotroller::OnRatePopUpClose(RateResult result) {
    switch (result) {
    case RateResult::Rated:
        Log::Info("RATED button pressed");
        PlayerData::VerifyRating();
        break;
    case RateResult::Declined:
        Log::Info("DECLINED button pressed");
        // Declining is recorded the same way as rating.
        PlayerData::VerifyRating();
        break;
    case RateResult::RemindLater:
        Log::Info("REMIND button pressed");
        // From zero, the count must pass MIN_PLAY_TIMES again before an automatic prompt.
        PlayerData::SetPlayCount(0);
        break;
    // Nothing is stored, so a later automatic call can ask again.
    case RateResult::Closed:
        break;
    }
}
