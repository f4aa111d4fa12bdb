/*
 * Turns the ad service's rewarded video events into game rewards. A request stores what the player
 * is to get and on which level in static fields, then asks for a video; when the rewarded event
 * arrives, AfterFinishedWatching reads those fields back and grants a hint, coins or a skipped
 * level. The remaining events only write to the log. Requests must come before rewards: while
 * nothing has been requested since the instance woke, a reward event grants nothing.
 */
#include "services/ShowRewardedVideoScript.h"

#include "platform/Ads.h"
#include "platform/Log.h"
#include "progress/PlayerData.h"
#include "round/Round.h"

TWINKISS_COMPONENT(ShowRewardedVideoScript);

void ShowRewardedVideoScript::Awake() {
    SingleModeWhenAwake();
    // The flag is static and outlives the object, so it has to be cleared by hand. An object that
    // is not the instance leaves it alone, or it would cancel a request that is still waiting for
    // its reward.
    if (Instance() == this) requested = false; // a new launch
}

void ShowRewardedVideoScript::Start() {
    if (Instance() == this) Subscribe();
}

void ShowRewardedVideoScript::Subscribe() {
    // Start and Request both come here, so a second call must add nothing. With two subscriptions
    // per event one video would grant its coins twice.
    if (!subscriptions.empty()) return;
    AdService& ads = Services::Ads();
    Ref<ShowRewardedVideoScript> self(this);
    using S = ShowRewardedVideoScript;
    // The callbacks keep a Ref and look the object up at each event instead of capturing this, so
    // an event that finds no object does nothing.
    auto to = [self](void (S::*handler)()) {
        return [self, handler] {
            if (auto* s = self.Get()) (s->*handler)();
        };
    };
    // The same for handlers with one argument. The decay turns a handler's const AdPlacement& into
    // a plain AdPlacement parameter, while bool stays bool.
    auto with = [self]<class A>(void (S::*handler)(A)) {
        return [self, handler](std::decay_t<A> a) {
            if (auto* s = self.Get()) (s->*handler)(a);
        };
    };
    subscriptions.push_back(
        ads.rewardedVideoAvailabilityChanged.Subscribe(with(&S::RewardedVideoAvailabilityChangedEvent)));
    subscriptions.push_back(ads.rewardedVideoOpened.Subscribe(to(&S::RewardedVideoAdOpenedEvent)));
    subscriptions.push_back(ads.rewardedVideoRewarded.Subscribe(with(&S::RewardedVideoAdRewardedEvent)));
    subscriptions.push_back(ads.rewardedVideoClosed.Subscribe(to(&S::RewardedVideoAdClosedEvent)));
    subscriptions.push_back(ads.rewardedVideoStarted.Subscribe(to(&S::RewardedVideoAdStartedEvent)));
    subscriptions.push_back(ads.rewardedVideoEnded.Subscribe(to(&S::RewardedVideoAdEndedEvent)));
    subscriptions.push_back(ads.rewardedVideoShowFailed.Subscribe(with(&S::RewardedVideoAdShowFailedEvent)));
    subscriptions.push_back(ads.rewardedVideoClicked.Subscribe(with(&S::RewardedVideoAdClickedEvent)));
}

void ShowRewardedVideoScript::Dump(nlohmann::json& out) const {
    out["rewardAd"] = rewardAd;
    out["levelNow"] = levelNow;
    out["rewardHint"] = rewardHint;
    out["requested"] = requested;
}

void ShowRewardedVideoScript::ShowRewardedVideoButtonClicked(bool reward, int levelnow) {
    Request(reward, false, levelnow);
}

void ShowRewardedVideoScript::ShowRewardedVideoForHint(int levelnow) { Request(false, true, levelnow); }

// There is one pending request, and a new one replaces it. The fields are filled before the video
// is asked for, so they are in place whenever the reward event comes.
void ShowRewardedVideoScript::Request(bool coins, bool hint, int level) {
    Subscribe();
    rewardAd = coins;
    rewardHint = hint;
    levelNow = level;
    requested = true;
    ShowRewardedVideo();
}

void ShowRewardedVideoScript::ShowRewardedVideo() {
    Log::Info(std::string("rewarded video: asked for ") + (rewardHint ? "a hint" : rewardAd ? "coins" : "a skip") + " on level " +
              std::to_string(levelNow));
    if (!Services::Ads().IsRewardedVideoAvailable()) {
        Log::Info("rewarded video: none is available");
        return;
    }
    Services::Ads().ShowRewardedVideo();
}

void ShowRewardedVideoScript::AfterFinishedWatching() {
    if (!requested) {
        Log::Warning("rewarded video: a reward arrived but no video was asked for in this launch; nothing is "
                     "granted");
        return;
    }
    // The hint is tested first because a hint request also has rewardAd false; without this branch
    // it would fall through to the skip.
    if (rewardHint) {
        PlayerData::SaveHintBought(levelNow);
        Log::Info("rewarded video: the hint of level " + std::to_string(levelNow));
        return;
    }
    if (rewardAd) {
        PlayerData::AddCoinsNum(PlayerData::COINS_ADD);
        PlayerData::SaveDoGotCoinsInLevel(true, levelNow);
        Log::Info("rewarded video: " + std::to_string(PlayerData::COINS_ADD) + " coins, " +
                  std::to_string(PlayerData::CoinsNum()) + " in all");
        return;
    }
    // Neither flag is set, so the reward is the skip. The score goes to 0 before Deliver, so the
    // win is delivered without points.
    Log::Info("rewarded video: level " + std::to_string(PlayerData::LevelNowPlay()) + " skipped");
    Round::Current().SetScore(0);
    Round::Current().Deliver(true);
}

void ShowRewardedVideoScript::RewardedVideoAvailabilityChangedEvent(bool canShowAd) {
    Log::Info(std::string("rewarded video: ") + (canShowAd ? "available" : "not available"));
}
void ShowRewardedVideoScript::RewardedVideoAdOpenedEvent() { Log::Info("rewarded video: opened"); }
// The reward is granted on this event, not on closed or ended. The placement's amount and name
// only reach the log; the coins given are COINS_ADD.
void ShowRewardedVideoScript::RewardedVideoAdRewardedEvent(const AdPlacement& placement) {
    Log::Info("rewarded video: rewarded " + std::to_string(placement.rewardAmount) + " " +
              placement.rewardName);
    AfterFinishedWatching();
}
void ShowRewardedVideoScript::RewardedVideoAdClosedEvent() { Log::Info("rewarded video: closed"); }
void ShowRewardedVideoScript::RewardedVideoAdStartedEvent() { Log::Info("rewarded video: started"); }
void ShowRewardedVideoScript::RewardedVideoAdEndedEvent() { Log::Info("rewarded video: ended"); }
void ShowRewardedVideoScript::RewardedVideoAdShowFailedEvent(const AdError& error) {
    Log::Info("rewarded video: show failed (code " + std::to_string(error.code) + ", " + error.description +
              ")");
}
void ShowRewardedVideoScript::RewardedVideoAdClickedEvent(const AdPlacement& placement) {
    Log::Info("rewarded video: clicked " + placement.rewardName);
}
