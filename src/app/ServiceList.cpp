// Every platform service: interface, desktop implementation, scripted implementation.
// The composition root names the backends; adding a service is one line here.
#include "platform/Services.h"

#include "platform/desktop/DesktopAds.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/scripted/ScriptedAds.h"
#include "platform/scripted/ScriptedServices.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/WebFileLayer.h"
#include "platform/web/WebServices.h"

namespace {
// The desktop's stand-in store, kept in the page's stored folder, saying so.
class BrowserStore : public DesktopStore {
  public:
    BrowserStore()
        : DesktopStore(WebFileLayer::Instance(), "A browser has no store: the purchase is kept in this "
                                                 "browser only, and nothing is charged.") {}
};
} // namespace

// In a browser: new tabs, the page's own address for the store page, the share sheet.
TWINKISS_SERVICE(PurchaseService, Purchases, BrowserStore, ScriptedStore)
TWINKISS_SERVICE(ShareService, Sharing, WebSharing, ScriptedSharing)
TWINKISS_SERVICE(BrowserService, Browser, WebBrowser, ScriptedBrowser)
TWINKISS_SERVICE(RatingDialogService, Rating, WebRatingDialog, ScriptedRatingDialog)
#else
TWINKISS_SERVICE(PurchaseService, Purchases, DesktopStore, ScriptedStore)
TWINKISS_SERVICE(ShareService, Sharing, DesktopSharing, ScriptedSharing)
TWINKISS_SERVICE(BrowserService, Browser, DesktopBrowser, ScriptedBrowser)
TWINKISS_SERVICE(RatingDialogService, Rating, DesktopRatingDialog, ScriptedRatingDialog)
#endif
TWINKISS_SERVICE(AdService, Ads, DesktopAds, ScriptedAds)
TWINKISS_SERVICE(NativeMessageService, NativeMessage, DesktopNativeMessage, ScriptedNativeMessage)
TWINKISS_SERVICE(GameCentreService, GameCentre, DesktopGameCentre, ScriptedGameCentre)
TWINKISS_SERVICE(AnalyticsService, Analytics, DesktopAnalytics, ScriptedAnalytics)
TWINKISS_SERVICE(AppEventsService, AppEvents, DesktopAppEvents, ScriptedAppEvents)
