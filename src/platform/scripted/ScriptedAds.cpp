/*
 * Plays an ad network from a script: the game's calls are recorded, and Command decides what the
 * network answers. The two sides meet in a few fields, namely the fill mode, the loaded and
 * pending flags, video availability and the ad on show. A typical run is LoadInterstitial, which
 * waits, then "interstitial ready", ShowInterstitial and "close".
 */
#include "platform/scripted/ScriptedAds.h"

namespace {
const AdError NO_FILL{509, "no ad to show (scripted: failing)"};
} // namespace

std::string ScriptedAds::Usage() const {
    return "service ads interstitial ready|unready|failing, service ads rewarded available|unavailable, "
           "service ads reward, service ads close";
}

// An empty result means the command was accepted; other text tells the script what was wrong.
std::string ScriptedAds::Command(const std::vector<std::string>& w) {
    if (w.size() == 2 && w[0] == "interstitial") {
        if (w[1] == "ready") {
            fill = Fill::Ready;
            loaded = true;
            // The ready event answers a waiting load. Without one the ad is loaded silently, and
            // the flag is cleared so that one load gets one answer.
            if (loadPending) interstitialReady.Post();
            loadPending = false;
        } else if (w[1] == "unready") {
            fill = Fill::Unready;
            // Withdraws a loaded ad but leaves a waiting load waiting for a later ready or
            // failing.
            loaded = false;
        } else if (w[1] == "failing") {
            fill = Fill::Failing;
            loaded = false;
            if (loadPending) interstitialLoadFailed.Post(NO_FILL);
            loadPending = false;
        } else {
            return Usage();
        }
        return {};
    }
    if (w.size() == 2 && w[0] == "rewarded" && (w[1] == "available" || w[1] == "unavailable")) {
        bool now = w[1] == "available";
        // Only a change is announced; repeating the same state posts nothing.
        if (now != videoAvailable) rewardedVideoAvailabilityChanged.Post(now);
        videoAvailable = now;
        return {};
    }
    if (w.size() == 1 && w[0] == "reward") {
        // Also without a video on show: a service may send a stray event, and the game must cope.
        rewardedVideoRewarded.Post(AdPlacement{"reward", 1});
        return {};
    }
    if (w.size() == 1 && w[0] == "close") {
        if (showing == OnShow::Interstitial) {
            interstitialClosed.Post();
        } else if (showing == OnShow::RewardedVideo) {
            // Ended goes out before closed. No reward is implied: the script has to send "reward"
            // itself.
            rewardedVideoEnded.Post();
            rewardedVideoClosed.Post();
        } else {
            return "service ads close: no ad is on show";
        }
        showing = OnShow::None;
        return {};
    }
    return Usage();
}

void ScriptedAds::ReportAppStarted() { Record("appStarted"); }
void ScriptedAds::SetClientSideRewards(bool on) { Record("clientSideRewards", on ? "true" : "false"); }
void ScriptedAds::ValidateIntegration() { Record("validateIntegration"); }
void ScriptedAds::SetUserId(const std::string& id) { Record("setUserId", id); }
void ScriptedAds::Init(const std::string& appKey) { Record("init", appKey); }

bool ScriptedAds::IsInterstitialReady() { return loaded; }

void ScriptedAds::LoadInterstitial() {
    Record("loadInterstitial");
    switch (fill) {
    case Fill::Ready:
        loaded = true;
        interstitialReady.Post();
        break;
    case Fill::Unready:
        // Several loads in this mode share one flag and so get a single answer.
        loadPending = true;
        break;
    case Fill::Failing:
        interstitialLoadFailed.Post(NO_FILL);
        break;
    }
}

void ScriptedAds::ShowInterstitial() {
    Record("showInterstitial");
    // One ad at a time: a rewarded video on show blocks an interstitial too.
    if (!loaded || showing != OnShow::None) {
        interstitialShowFailed.Post(AdError{520, "no interstitial is ready"});
        return;
    }
    // Showing uses the ad up, so the next one needs a new load or a "ready" command.
    loaded = false;
    showing = OnShow::Interstitial;
    interstitialOpened.Post();
    interstitialShowSucceeded.Post();
}

bool ScriptedAds::IsRewardedVideoAvailable() { return videoAvailable; }

void ScriptedAds::ShowRewardedVideo() {
    Record("showRewarded");
    if (!videoAvailable || showing != OnShow::None) {
        rewardedVideoShowFailed.Post(AdError{520, "no rewarded video is available"});
        return;
    }
    // Availability is left as it was, so after "close" another video can be shown without a new
    // command.
    showing = OnShow::RewardedVideo;
    rewardedVideoOpened.Post();
    rewardedVideoStarted.Post();
}
