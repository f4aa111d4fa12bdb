#pragma once
// The ad service of the window build: our own house ad for the game as the
// interstitial (closable after 3 s) and a rewarded "video" card that counts
// down 5 s and grants the reward only when it runs out. Loads take a short delay
// ("--service ads.load-delay=SECONDS", 1 s) and can be made to fail
// ("--service ads.fail=interstitial|rewarded|all") to see the failure paths.
#include "platform/Ads.h"
#include "platform/Scene.h"

class DesktopAds : public AdService {
  public:
    static constexpr double INTERSTITIAL_CLOSABLE_AFTER = 3;
    static constexpr double REWARDED_LENGTH = 5;

    DesktopAds();
    ~DesktopAds() override;
    void Tick(double dt) override;
    double NextTickIn() const override;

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

    // The card on show (tests), none when no ad is up.
    GameObject* Card() const { return card.Get(); }

  private:
    enum class Kind { None, Interstitial, RewardedVideo };
    void OpenCard(Kind kind);
    void CloseCard();
    void RefreshCard();

    double loadDelay = 1;
    bool failInterstitial = false, failRewarded = false;
    bool initialised = false;
    double interstitialLoadLeft = -1; // < 0: no load running
    bool interstitialLoaded = false;
    double videoLoadLeft = -1;
    bool videoAvailable = false;

    ObjectRef card;
    Kind showing = Kind::None;
    double shownFor = 0;
    bool rewardGranted = false;
};
