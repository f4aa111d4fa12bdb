#pragma once
// Loads and shows interstitials. A failed load is retried after a delay that
// doubles from RETRY_FIRST to RETRY_MAX seconds (a device without network fails
// every load at once), and the delay starts over after a successful load.
#include "core/Singleton.h"
#include "platform/Services.h"

#include <vector>

struct AdError;

class ShowInterstitialScript : public Singleton<ShowInterstitialScript> {
  public:
    TWINKISS_SINGLETON_NAME(ShowInterstitialScript)

    static constexpr float RETRY_FIRST = 1, RETRY_MAX = 60;

    void Awake() override;
    void Start() override;
    void Dump(nlohmann::json& out) const override;

    void ShowInterstitialAds();
    void ShowInterstitialStarting();
    void LoadInterstitialAds();

    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const AdError& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const AdError& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void InterstitialAdRewardedEvent();

    // The delay before the next retry after a failed load.
    float RetryDelay() const { return retryDelay; }

    TWINKISS_METHODS(ShowInterstitialScript, "ShowInterstitialAds",
                     &ShowInterstitialScript::ShowInterstitialAds, "LoadInterstitialAds",
                     &ShowInterstitialScript::LoadInterstitialAds)

  private:
    void Subscribe();
    std::vector<Subscription> subscriptions;
    float retryDelay = RETRY_FIRST;
};
