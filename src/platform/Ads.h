#pragma once
// The ad-mediation service: full-screen interstitials and rewarded videos.
// Queries answer at once; loading and showing end in events, which reach the
// game between frames on the main thread (Services.h).
#include "platform/Services.h"

#include <string>

struct AdError {
    int code = 0;
    std::string description;
};

// What a rewarded video says it granted (the game decides what it really grants).
struct AdPlacement {
    std::string rewardName;
    int rewardAmount = 0;
};

class AdService : public ServiceBase {
  public:
    virtual void ReportAppStarted() = 0;
    // The rewarded event goes to the app itself rather than to a server.
    virtual void SetClientSideRewards(bool on) = 0;
    virtual void ValidateIntegration() = 0; // diagnostics only
    virtual void SetUserId(const std::string& id) = 0;
    virtual void Init(const std::string& appKey) = 0;

    virtual bool IsInterstitialReady() = 0;
    virtual void LoadInterstitial() = 0; // ends in interstitialReady or interstitialLoadFailed
    virtual void ShowInterstitial() = 0; // ends in interstitialShowSucceeded or interstitialShowFailed

    virtual bool IsRewardedVideoAvailable() = 0;
    // The default placement; rewardedVideoRewarded follows only when the player earned it.
    virtual void ShowRewardedVideo() = 0;

    ServiceEvent<> interstitialReady;
    ServiceEvent<AdError> interstitialLoadFailed;
    ServiceEvent<> interstitialShowSucceeded;
    ServiceEvent<AdError> interstitialShowFailed;
    ServiceEvent<> interstitialClicked;
    ServiceEvent<> interstitialOpened;
    ServiceEvent<> interstitialClosed;
    ServiceEvent<> interstitialRewarded;

    ServiceEvent<bool> rewardedVideoAvailabilityChanged;
    ServiceEvent<> rewardedVideoOpened;
    ServiceEvent<AdPlacement> rewardedVideoRewarded;
    ServiceEvent<> rewardedVideoClosed;
    ServiceEvent<> rewardedVideoStarted;
    ServiceEvent<> rewardedVideoEnded;
    ServiceEvent<AdError> rewardedVideoShowFailed;
    ServiceEvent<AdPlacement> rewardedVideoClicked;
};

namespace Services {
AdService& Ads();
}
