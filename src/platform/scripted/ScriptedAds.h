#pragma once
// The ad service of headless runs and tests, driven by the automation driver:
//   service ads interstitial ready|unready|failing
//   service ads rewarded available|unavailable
//   service ads reward      the rewarded event (of the video on show, or a stray one)
//   service ads close       the ad on show closes
#include "platform/Ads.h"

class ScriptedAds : public AdService, public ScriptedService {
  public:
    ScriptedAds() : ScriptedService("ads") {}
    std::string Command(const std::vector<std::string>& words) override;
    std::string Usage() const override;

    void ReportAppStarted() override;
    void SetClientSideRewards(bool on) override;
    void ValidateIntegration() override;
    void SetUserId(const std::string& id) override;
    void Init(const std::string& appKey) override;
    bool IsInterstitialReady() override;
    void LoadInterstitial() override;
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo() override;

    enum class Fill { Ready, Unready, Failing };
    enum class OnShow { None, Interstitial, RewardedVideo };
    OnShow Showing() const { return showing; }

  private:
    // At launch nothing is loaded and loads wait for the script.
    Fill fill = Fill::Unready;
    bool loaded = false; // an interstitial is ready to show
    bool loadPending = false;
    bool videoAvailable = false;
    OnShow showing = OnShow::None;
};
