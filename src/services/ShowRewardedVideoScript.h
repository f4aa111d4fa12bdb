#pragma once
// Shows rewarded videos and applies their reward: coins, or the current level
// counted as won with score 0.
#include "core/Singleton.h"
#include "platform/Services.h"

#include <vector>

struct AdError;
struct AdPlacement;

class ShowRewardedVideoScript : public Singleton<ShowRewardedVideoScript> {
  public:
    TWINKISS_SINGLETON_NAME(ShowRewardedVideoScript)

    // The pending reward: coins (true) or the skip (false), and the level it was asked on.
    static inline bool rewardAd = false;
    static inline int levelNow = 0;
    // The pending reward is that level's hint (asked for by ShowRewardedVideoForHint).
    static inline bool rewardHint = false;

    void Awake() override;
    void Start() override;
    void Dump(nlohmann::json& out) const override;

    void ShowRewardedVideoButtonClicked(bool reward, int levelnow);
    void ShowRewardedVideoForHint(int levelnow);
    void ShowRewardedVideo();
    void AfterFinishedWatching();

    void RewardedVideoAvailabilityChangedEvent(bool canShowAd);
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdRewardedEvent(const AdPlacement& placement);
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdShowFailedEvent(const AdError& error);
    void RewardedVideoAdClickedEvent(const AdPlacement& placement);

  private:
    void Subscribe();
    void Request(bool coins, bool hint, int level);
    std::vector<Subscription> subscriptions;
    // No video asked for yet in this launch: a reward event then grants nothing
    // (the initial pending reward would otherwise win the current level).
    static inline bool requested = false;
};
