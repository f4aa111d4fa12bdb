/*
 * Imitates an ad network: loads are countdowns, and an ad is a card in the current scene. Tick
 * drives it all, running the two load timers down and then advancing whatever card is up. A show
 * call spends the loaded ad and has OpenCard build the card, RefreshCard keeps its texts in step
 * with shownFor, and CloseCard takes it down. The game learns of each step through posted events.
 * An interstitial has to be asked for with LoadInterstitial each time, while the rewarded video
 * starts loading in Init and again when its card is closed.
 */
#include "platform/desktop/DesktopAds.h"
#include "platform/Lang.h"

#include "platform/Log.h"
#include "platform/ServiceOverlay.h"
#include "platform/UI.h"

#include <algorithm>
#include <cmath>

using namespace ServiceOverlay;

namespace {
const char* CARD_NAME = "AdOverlay";

// A null card, a missing child and a child without the component all end in nullptr, so callers
// need only one test.
Text* TextAt(GameObject* card, const char* path) {
    GameObject* o = card ? card->FindChild(path) : nullptr;
    return o ? o->GetComponent<Text>() : nullptr;
}

Button* ButtonAt(GameObject* card, const char* path) {
    GameObject* o = card ? card->FindChild(path) : nullptr;
    return o ? o->GetComponent<Button>() : nullptr;
}
} // namespace

DesktopAds::DesktopAds() {
    loadDelay = Services::SettingNumber("ads.load-delay", 1.0);
    std::string fail = Services::Setting("ads.fail", "none");
    if (fail == "interstitial" || fail == "all") failInterstitial = true;
    if (fail == "rewarded" || fail == "all") failRewarded = true;
    if (fail != "none" && !failInterstitial && !failRewarded)
        Log::Warning("ads.fail=\"" + fail + "\" is none of interstitial, rewarded, all; ads load normally");
}

DesktopAds::~DesktopAds() {
    GameObject* c = card.Get();
    // The card can be gone already, and destroying it needs a current scene; without either there
    // is nothing to take down.
    if (!c || !Scene::HasCurrent()) return;
    // The card's buttons call back into this service.
    for (const char* b : {"Card/Close", "Card/PlayNow"})
        if (Button* button = ButtonAt(c, b)) button->listeners.clear();
    Scene::Current().Destroy(c);
}

void DesktopAds::ReportAppStarted() { Log::Info("desktop ads: app started"); }
void DesktopAds::SetClientSideRewards(bool on) { (void)on; }
void DesktopAds::ValidateIntegration() { Log::Info("desktop ads: house ads, nothing to validate"); }
void DesktopAds::SetUserId(const std::string& id) { (void)id; }

void DesktopAds::Init(const std::string& appKey) {
    (void)appKey; // the house ads need no account
    // A second call must not restart the video timer, or a load would run beside a video that is
    // already available.
    if (initialised) return;
    initialised = true;
    videoLoadLeft = loadDelay;
}

bool DesktopAds::IsInterstitialReady() { return interstitialLoaded; }

void DesktopAds::LoadInterstitial() {
    // Asking again while a load runs or an ad is waiting does nothing, so repeated calls cannot
    // push the load back. Zero still counts as running; only a negative value means idle.
    if (interstitialLoaded || interstitialLoadLeft >= 0) return;
    interstitialLoadLeft = loadDelay;
}

void DesktopAds::ShowInterstitial() {
    // A refusal comes before interstitialLoaded is cleared, so an interstitial turned away because
    // another ad is up stays loaded for a later call.
    if (!interstitialLoaded || showing != Kind::None) {
        interstitialShowFailed.Post(
            {2, interstitialLoaded ? "an ad is already on show" : "no interstitial is loaded"});
        return;
    }
    interstitialLoaded = false;
    OpenCard(Kind::Interstitial);
    if (!card) {
        interstitialShowFailed.Post({3, "the ad card could not be drawn"});
        // OpenCard sets showing before it builds anything, so a failed card has to put it back, or
        // the next show call would be told that an ad is on show.
        showing = Kind::None;
        return;
    }
    interstitialOpened.Post();
    interstitialShowSucceeded.Post();
}

bool DesktopAds::IsRewardedVideoAvailable() { return videoAvailable; }

void DesktopAds::ShowRewardedVideo() {
    if (!videoAvailable || showing != Kind::None) {
        rewardedVideoShowFailed.Post(
            {2, videoAvailable ? "an ad is already on show" : "no rewarded video is loaded"});
        return;
    }
    // The video is spent even if its card then fails, which is why the failure path below starts a
    // new load.
    videoAvailable = false;
    rewardedVideoAvailabilityChanged.Post(false);
    OpenCard(Kind::RewardedVideo);
    if (!card) {
        rewardedVideoShowFailed.Post({3, "the video card could not be drawn"});
        showing = Kind::None;
        videoLoadLeft = loadDelay;
        return;
    }
    rewardedVideoOpened.Post();
    rewardedVideoStarted.Post();
}

double DesktopAds::NextTickIn() const {
    // A card on screen counts down and pulses: every frame is due while it shows (the
    // window slept between input before, and the video's countdown stood still).
    if (showing != Kind::None) return 0;
    // 1e9 stands for nothing to wait for. With 0.4 left on the interstitial and 1.0 on the video
    // the answer is 0.4; with both at -1 it stays 1e9.
    double soonest = 1e9;
    for (double left : {interstitialLoadLeft, videoLoadLeft})
        if (left >= 0) soonest = std::min(soonest, left);
    return soonest;
}

void DesktopAds::Tick(double dt) {
    // The first test keeps an idle timer idle, and the subtraction happens inside the second.
    // Dropping below zero both finishes the load and marks the timer idle, so this branch runs
    // once per load. From 1.0 in steps of 0.5 the timer goes 0.5, 0, -0.5 and finishes on the
    // third tick.
    if (interstitialLoadLeft >= 0 && (interstitialLoadLeft -= dt) < 0) {
        if (failInterstitial) {
            interstitialLoadFailed.Post({1, "no fill (set to fail with --service ads.fail)"});
        } else {
            interstitialLoaded = true;
            interstitialReady.Post();
        }
    }
    if (videoLoadLeft >= 0 && (videoLoadLeft -= dt) < 0) {
        // No event is posted for a failed video: availability was already false. The timer stays
        // negative, so no retry follows by itself.
        if (failRewarded) {
            Log::Info("desktop ads: no rewarded video to load (set to fail with --service ads.fail)");
        } else {
            videoAvailable = true;
            rewardedVideoAvailabilityChanged.Post(true);
        }
    }
    if (showing == Kind::None) return;
    if (!card) { // the scene went away under it
        showing = Kind::None;
        return;
    }
    shownFor += dt;
    // rewardGranted latches, so the reward is posted once per card however long the card stays
    // open afterwards. The card is not closed here; that is left to the player.
    if (showing == Kind::RewardedVideo && !rewardGranted && shownFor >= REWARDED_LENGTH) {
        rewardGranted = true;
        rewardedVideoEnded.Post();
        rewardedVideoRewarded.Post({"coins", 10});
    }
    // Runs after the reward check so that the frame that grants the reward also shows it.
    RefreshCard();
}

// The node names given here are the paths that the button lookups and RefreshCard search for, such
// as "Card/Countdown". A renamed part is not reported: its lookup returns null and that update is
// skipped.
void DesktopAds::OpenCard(Kind kind) {
    showing = kind;
    shownFor = 0;
    rewardGranted = false;
    nlohmann::json cardNode = {
        {"name", "Card"},
        {"components", {Box(0, 0, 1300, 800), {{"type", "Image"}, {"sprite", "Sprites/UI/Panel"}}}},
        {"children", nlohmann::json::array()}};
    auto& parts = cardNode["children"];
    // Inside the card's border, where a player looks for it.
    parts.push_back(Label("AdTag", Tr("Ad"), -520, 318, 90, 44, 28, true, "#9a9db0"));
    if (kind == Kind::Interstitial) {
        // A house ad: the game advertises itself.
        parts.push_back(Picture("Logo", "Sprites/UI/Logo", 0, 250, 520, 190));
        parts.push_back(Picture("Boy", "Sprites/Emoj/EmojBoy", -470, 20, 200, 200));
        parts.push_back(Picture("Girl", "Sprites/Emoj/EmojGirl", 470, 20, 200, 200));
        parts.push_back(Label("Title", "Twinkiss", 0, 90, 700, 110, 80, true, "#2b2d42"));
        parts.push_back(Label("Body", Tr("Draw one line. Bring them together.") + "\n" + Tr("90 levels of physics puzzles."), 0,
                              -40, 820, 150, 40, false, "#5c607a"));
        parts.push_back(PillButton("PlayNow", Tr("Play now"), -230, -280, 400, 120));
        // The 3 is only a starting text; RefreshCard, called at the end, works the label out from
        // shownFor. The same goes for the "5" of the video's countdown.
        parts.push_back(PillButton("Close", TrN("Close in {n}", "Close in {n}", 3), 230, -280, 400, 120));
    } else {
        parts.push_back(Label("Title", Tr("Rewarded video"), 0, 290, 900, 100, 64, true, "#2b2d42"));
        parts.push_back(Picture("Smile", "Sprites/Emoj/EmojSmile", 0, 90, 260, 260));
        parts.push_back(Label("Countdown", "5", 0, -110, 1000, 110, 84, true, "#d93a4a"));
        parts.push_back(
            Label("Body", Tr("Watch to the end for your reward."), 0, -190, 900, 60, 38, false, "#5c607a"));
        parts.push_back(PillButton("Close", "Close (no reward)", 0, -300, 560, 110));
    }
    GameObject* root = Open(CARD_NAME, nlohmann::json::array({cardNode}));
    // Stored even when null, because the show methods test card to find out whether opening
    // failed.
    card = root;
    if (!root) return;
    // The handler does not check the time itself; for an interstitial, RefreshCard keeps the
    // button non-interactable until the wait is over.
    if (Button* close = ButtonAt(root, "Card/Close")) close->listeners.push_back([this] { CloseCard(); });
    if (Button* play = ButtonAt(root, "Card/PlayNow"))
        play->listeners.push_back([this] {
            // A press counts as a click at any moment, but it closes the card only once the three
            // seconds have passed.
            interstitialClicked.Post();
            if (shownFor >= INTERSTITIAL_CLOSABLE_AFTER) CloseCard();
        });
    RefreshCard();
}

void DesktopAds::RefreshCard() {
    GameObject* c = card.Get();
    if (!c) return;
    if (showing == Kind::Interstitial) {
        // Rounding up keeps the label from reaching zero early: after 0.9 s, 2.1 remain and it
        // reads 3; after 2.8 s it reads 1. At exactly 3 s the button turns on and the label
        // becomes plain "Close".
        double left = INTERSTITIAL_CLOSABLE_AFTER - shownFor;
        if (Button* close = ButtonAt(c, "Card/Close")) close->interactable = left <= 0;
        if (Text* t = TextAt(c, "Card/Close/CloseText"))
            t->SetText(left > 0 ? TrN("Close in {n}", "Close in {n}", int(std::ceil(left))) : Tr("Close"));
    } else if (showing == Kind::RewardedVideo) {
        double left = REWARDED_LENGTH - shownFor;
        if (Text* t = TextAt(c, "Card/Countdown"))
            t->SetText(rewardGranted ? Tr("Reward earned!") : std::to_string(int(std::ceil(left))));
        if (Text* t = TextAt(c, "Card/Close/CloseText"))
            t->SetText(rewardGranted ? Tr("Close") : Tr("Close (no reward)"));
        if (Text* t = TextAt(c, "Card/Body"); t && rewardGranted) t->SetText(Tr("Thanks for watching."));
        // A gentle pulse so the card reads as playing.
        if (GameObject* smile = c->FindChild("Card/Smile")) {
            // The scale swings between 0.92 and 1.08 about once a second (2π / 6 ≈ 1.05 s) and
            // settles at 1 when the reward is granted.
            float s = rewardGranted ? 1.f : 1.f + 0.08f * float(std::sin(shownFor * 6.0));
            smile->SetLocalScale({s, s, 1});
        }
    }
}

void DesktopAds::CloseCard() {
    // The kind is remembered because showing is cleared first. By the time a closed event is
    // posted the card is gone and no ad counts as on show.
    Kind was = showing;
    showing = Kind::None;
    if (GameObject* c = card.Get()) Scene::Current().Destroy(c);
    card = ObjectRef();
    if (was == Kind::Interstitial) {
        interstitialClosed.Post();
    } else if (was == Kind::RewardedVideo) {
        rewardedVideoClosed.Post();
        videoLoadLeft = loadDelay; // the next video
    }
}
