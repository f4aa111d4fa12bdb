/*
 * Declares the scripted services, each joining the interface the game calls to ScriptedService,
 * through which the script sends commands. The name given to the ScriptedService constructor
 * differs for each class. What a class stores is mostly what must survive between the game's
 * request and the script's answer: a listener, callbacks or an event. Other fields keep what was
 * last passed or returned, for a test to inspect.
 */
#pragma once
// Test doubles of the purchase, sharing, browser, rating, message, game-centre,
// analytics and app services for headless runs; commands in docs/automation.md.
// Their answers reach the game between frames, as the real services' do.
#include "platform/Analytics.h"
#include "platform/AppEvents.h"
#include "platform/Browser.h"
#include "platform/GameCentre.h"
#include "platform/NativeMessage.h"
#include "platform/Purchases.h"
#include "platform/RatingDialog.h"
#include "platform/Sharing.h"

#include <deque>
#include <optional>

// Serves as its own controller and restore extension, so a successful init hands the listener the
// same object twice.
class ScriptedStore : public PurchaseService,
                      public StoreController,
                      public RestoreExtension,
                      public ScriptedService {
  public:
    ScriptedStore() : ScriptedService("store") {}
    std::string Command(const std::vector<std::string>& words) override;
    std::string Usage() const override;
    void Initialize(std::weak_ptr<StoreListener> listener, const PurchaseConfiguration& config) override;
    void InitiatePurchase(const std::string& productId) override;
    void RestoreTransactions(std::function<void(bool)> done) override;

    // As given to Initialize; kept for inspection, since the commands do not check products
    // against it.
    PurchaseConfiguration config;
    // Empty until a first completion has reached the listener.
    std::optional<PurchaseProcessingResult> lastResult; // of the last completion delivered

  private:
    void Deliver(std::function<void(StoreListener&)> notice);
    // Held weakly so that the store does not keep the game's listener alive.
    std::weak_ptr<StoreListener> listener;
    // Restores not answered yet, oldest in front.
    std::deque<std::function<void(bool)>> pendingRestores;
};

class ScriptedSharing : public ShareService, public ScriptedService {
  public:
    ScriptedSharing() : ScriptedService("sharing") {}
    std::string Command(const std::vector<std::string>& words) override;
    std::string Usage() const override;
    void ShareSheet(const std::string& title, const std::string& text, const SharePicture& picture,
                    const std::string& appFilter) override;
    void ShareInstagram(const SharePicture& picture, const std::string& text) override;
    // From the latest share of either kind. The record holds the texts only, so the picture must
    // be read from here.
    SharePicture lastPicture;
};

class ScriptedBrowser : public BrowserService, public ScriptedService {
  public:
    ScriptedBrowser() : ScriptedService("browser") {}
    std::string Command(const std::vector<std::string>& words) override;
    std::string Usage() const override;
    bool Open(const std::string& url) override;

  private:
    // Set by the commands "works" and "fails"; openings succeed by default.
    bool fails = false; // as when no browser can be started
};

// Show and the script's answer are separate steps, and the dialog counts as open as long as
// pending holds a callback.
class ScriptedRatingDialog : public RatingDialogService, public ScriptedService {
  public:
    ScriptedRatingDialog() : ScriptedService("rate") {}
    std::string Command(const std::vector<std::string>& words) override;
    std::string Usage() const override;
    void Show(const std::string& title, const std::string& text, const std::string& storeUrl,
              std::function<void(RateResult)> done) override;

  private:
    std::function<void(RateResult)> pending;
};

// Messages expect no reply, so there is no state here beyond the record.
class ScriptedNativeMessage : public NativeMessageService, public ScriptedService {
  public:
    ScriptedNativeMessage() : ScriptedService("message") {}
    std::string Command(const std::vector<std::string>& words) override;
    std::string Usage() const override;
    void Show(const std::string& title, const std::string& text) override;
};

class ScriptedGameCentre : public GameCentreService, public ScriptedService {
  public:
    ScriptedGameCentre() : ScriptedService("leaderboard") {}
    std::string Command(const std::vector<std::string>& words) override;
    std::string Usage() const override;
    Subscription
    SubscribeLeaderboardLoaded(std::function<void(const LeaderboardLoadResult&)> listener) override;
    void WriteLog(const std::string& text) override;

  private:
    // The script posts results here whether or not anyone has subscribed.
    ServiceEvent<LeaderboardLoadResult> loaded;
};

class ScriptedAnalytics : public AnalyticsService, public ScriptedService {
  public:
    ScriptedAnalytics() : ScriptedService("analytics") {}
    std::string Command(const std::vector<std::string>& words) override;
    std::string Usage() const override;
    void FetchDataUrl(std::function<void(const std::string&)> onSuccess,
                      std::function<void(const std::string&)> onFailure) override;
    void RefreshOptOut() override;

  private:
    // One page-address request: exactly one of the two callbacks is chosen when the script
    // answers.
    struct Fetch {
        std::function<void(const std::string&)> onSuccess, onFailure;
    };
    // Requests wait here in the order they were made, and each command takes the front one.
    std::deque<Fetch> pending;
};

// Has no call for the game to make here; its one command moves the engine's focus.
class ScriptedAppEvents : public AppEventsService, public ScriptedService {
  public:
    ScriptedAppEvents() : ScriptedService("app") {}
    std::string Command(const std::vector<std::string>& words) override;
    std::string Usage() const override;
};
