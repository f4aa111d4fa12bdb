#pragma once
// The desktop's stand-ins for the phone's services, usable by a player in the window.
#include "platform/Analytics.h"
#include "platform/AppEvents.h"
#include "platform/Browser.h"
#include "platform/GameCentre.h"
#include "platform/NativeMessage.h"
#include "platform/Purchases.h"
#include "platform/RatingDialog.h"
#include "platform/Sharing.h"

#include <set>

class FileLayer;

// The system browser.
class DesktopBrowser : public BrowserService {
  public:
    bool Open(const std::string& url) override;
};

// There is no analytics service on the desktop: every fetch fails with a reason.
class DesktopAnalytics : public AnalyticsService {
  public:
    void FetchDataUrl(std::function<void(const std::string&)> onSuccess,
                      std::function<void(const std::string&)> onFailure) override;
    void RefreshOptOut() override;
};

// The picture goes into the pictures folder, the text onto the clipboard.
class DesktopSharing : public ShareService {
  public:
    void ShareSheet(const std::string& title, const std::string& text, const SharePicture& picture,
                    const std::string& appFilter) override;
    void ShareInstagram(const SharePicture& picture, const std::string& text) override;
    // $XDG_PICTURES_DIR (from user-dirs.dirs) or ~/Pictures, then "Twinkiss".
    static std::string PicturesFolder();

  private:
    void Save(const SharePicture& picture, const std::string& text, const std::string& where);
};

// A modal card with the three answers.
class DesktopRatingDialog : public RatingDialogService {
  public:
    void Show(const std::string& title, const std::string& text, const std::string& storeUrl,
              std::function<void(RateResult)> done) override;
};

class DesktopNativeMessage : public NativeMessageService {
  public:
    void Show(const std::string& title, const std::string& text) override;
};

// No game centre on the desktop: subscriptions are kept but nothing is ever loaded.
class DesktopGameCentre : public GameCentreService {
  public:
    Subscription
    SubscribeLeaderboardLoaded(std::function<void(const LeaderboardLoadResult&)> listener) override;
    void WriteLog(const std::string& text) override;
};

// A store on this machine: a confirmation card completes or cancels a purchase,
// and what was bought is kept in a file beside (not inside) the game's store, so
// deleting the game's data leaves it to be restored, as on a phone.
class DesktopStore : public PurchaseService, public StoreController, public RestoreExtension {
  public:
    DesktopStore();
    // A store kept through `files`, whose card says `offer` after "Buy ...?" (the
    // browser's keeps it in the page's stored folder and says so).
    DesktopStore(FileLayer& files, std::string offer);
    void Initialize(std::weak_ptr<StoreListener> listener, const PurchaseConfiguration& config) override;
    void InitiatePurchase(const std::string& productId) override;
    // What the purchase card calls a product (its identifier when the store knows no name).
    static std::string ProductName(const std::string& productId);
    void RestoreTransactions(std::function<void(bool)> done) override;

  private:
    bool Known(const std::string& productId) const;
    bool ReadBought(std::set<std::string>& out) const;
    bool WriteBought(const std::set<std::string>& bought) const;
    FileLayer& files;
    std::string offer;
    std::string receiptsFile;
    std::weak_ptr<StoreListener> listener;
    PurchaseConfiguration config;
};

// The window sends focus changes itself.
class DesktopAppEvents : public AppEventsService {};
