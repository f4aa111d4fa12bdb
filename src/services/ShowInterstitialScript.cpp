/*
 * Keeps an interstitial loaded and shows it on request. Every path to a new ad goes through
 * LoadInterstitialAds: a request that finds none ready, the end of a show attempt, and the timed
 * retry after a failed load. The ad service answers through events, and those handlers drive the
 * next load and adjust retryDelay. Subscribe has to run before the first request, so both Start
 * and the show path call it.
 */
#include "services/ShowInterstitialScript.h"

#include "platform/Ads.h"
#include "platform/Log.h"

#include <algorithm>

TWINKISS_COMPONENT(ShowInterstitialScript);

namespace {
std::string Describe(const AdError& e) { return "code " + std::to_string(e.code) + ", " + e.description; }
} // namespace

void ShowInterstitialScript::Awake() { SingleModeWhenAwake(); }

void ShowInterstitialScript::Start() {
    if (Instance() == this) Subscribe();
}

void ShowInterstitialScript::Subscribe() {
    // A filled list means the handlers are already attached. Without this test a second call would
    // attach them twice, and one failed load would double the delay two times.
    if (!subscriptions.empty()) return;
    AdService& ads = Services::Ads();
    Ref<ShowInterstitialScript> self(this);
    // Wraps a member function as an event callback. The Ref is resolved at each event, so an event
    // after this object's end does nothing.
    auto to = [self](void (ShowInterstitialScript::*handler)()) {
        return [self, handler] {
            if (auto* s = self.Get()) (s->*handler)();
        };
    };
    auto toError = [self](void (ShowInterstitialScript::*handler)(const AdError&)) {
        return [self, handler](AdError e) {
            if (auto* s = self.Get()) (s->*handler)(e);
        };
    };
    subscriptions.push_back(
        ads.interstitialReady.Subscribe(to(&ShowInterstitialScript::InterstitialAdReadyEvent)));
    subscriptions.push_back(ads.interstitialLoadFailed.Subscribe(
        toError(&ShowInterstitialScript::InterstitialAdLoadFailedEvent)));
    subscriptions.push_back(ads.interstitialShowSucceeded.Subscribe(
        to(&ShowInterstitialScript::InterstitialAdShowSucceededEvent)));
    subscriptions.push_back(ads.interstitialShowFailed.Subscribe(
        toError(&ShowInterstitialScript::InterstitialAdShowFailedEvent)));
    subscriptions.push_back(
        ads.interstitialClicked.Subscribe(to(&ShowInterstitialScript::InterstitialAdClickedEvent)));
    subscriptions.push_back(
        ads.interstitialOpened.Subscribe(to(&ShowInterstitialScript::InterstitialAdOpenedEvent)));
    subscriptions.push_back(
        ads.interstitialClosed.Subscribe(to(&ShowInterstitialScript::InterstitialAdClosedEvent)));
    subscriptions.push_back(
        ads.interstitialRewarded.Subscribe(to(&ShowInterstitialScript::InterstitialAdRewardedEvent)));
}

void ShowInterstitialScript::Dump(nlohmann::json& out) const {
    out["retryDelay"] = retryDelay;
    out["retryPending"] = IsInvoking("LoadInterstitialAds");
}

void ShowInterstitialScript::ShowInterstitialAds() { ShowInterstitialStarting(); }

// A request is never queued: if no ad is ready it only starts a load, and the caller has to ask
// again later.
void ShowInterstitialScript::ShowInterstitialStarting() {
    Subscribe();
    if (Services::Ads().IsInterstitialReady()) {
        Log::Info("interstitial: showing");
        Services::Ads().ShowInterstitial();
        return;
    }
    Log::Info("interstitial: none is ready; this request is dropped");
    LoadInterstitialAds();
}

void ShowInterstitialScript::LoadInterstitialAds() {
    if (Services::Ads().IsInterstitialReady()) return;
    // Without the cancel, the old timer would still fire and ask for another load on top of this
    // one.
    CancelInvoke("LoadInterstitialAds"); // this load replaces a pending retry
    Log::Info("interstitial: loading");
    Services::Ads().LoadInterstitial();
}

void ShowInterstitialScript::InterstitialAdReadyEvent() {
    // A success ends the run of failures, so the next failure waits RETRY_FIRST again.
    retryDelay = RETRY_FIRST;
    Log::Info("interstitial: ready");
}

void ShowInterstitialScript::InterstitialAdLoadFailedEvent(const AdError& error) {
    Log::Info("interstitial: load failed (" + Describe(error) + "); retrying in " +
              std::to_string(int(retryDelay)) + " s");
    // The retry is scheduled before the delay is doubled, so the first failure waits 1 s. Further
    // failures wait 2, 4, 8, 16 and 32 s; the next doubling gives 64, which is capped at 60 and
    // stays there.
    Invoke("LoadInterstitialAds", retryDelay);
    retryDelay = std::min(retryDelay * 2, RETRY_MAX);
}

void ShowInterstitialScript::InterstitialAdShowSucceededEvent() {
    Log::Info("interstitial: shown");
    // The next ad is requested as soon as this one is on screen, to have it ready for a later
    // request.
    LoadInterstitialAds();
}

void ShowInterstitialScript::InterstitialAdShowFailedEvent(const AdError& error) {
    Log::Info("interstitial: show failed (" + Describe(error) + ")");
    // A failed show also asks for a load; if the service still reports an ad ready, that call
    // returns at once.
    LoadInterstitialAds();
}

void ShowInterstitialScript::InterstitialAdClickedEvent() { Log::Info("interstitial: clicked"); }
void ShowInterstitialScript::InterstitialAdOpenedEvent() { Log::Info("interstitial: opened"); }
void ShowInterstitialScript::InterstitialAdClosedEvent() { Log::Info("interstitial: closed"); }
void ShowInterstitialScript::InterstitialAdRewardedEvent() { Log::Info("interstitial: rewarded"); }
