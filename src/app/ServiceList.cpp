// Every platform service: interface, desktop implementation, scripted implementation.
// The composition root names the backends; adding a service is one line here.
#include "platform/Services.h"

#include "platform/desktop/DesktopAds.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/scripted/ScriptedAds.h"
#include "platform/scripted/ScriptedServices.h"

TWINKISS_SERVICE(AdService, Ads, DesktopAds, ScriptedAds)
TWINKISS_SERVICE(PurchaseService, Purchases, DesktopStore, ScriptedStore)
TWINKISS_SERVICE(ShareService, Sharing, DesktopSharing, ScriptedSharing)
TWINKISS_SERVICE(BrowserService, Browser, DesktopBrowser, ScriptedBrowser)
TWINKISS_SERVICE(RatingDialogService, Rating, DesktopRatingDialog, ScriptedRatingDialog)
TWINKISS_SERVICE(NativeMessageService, NativeMessage, DesktopNativeMessage, ScriptedNativeMessage)
TWINKISS_SERVICE(GameCentreService, GameCentre, DesktopGameCentre, ScriptedGameCentre)
TWINKISS_SERVICE(AnalyticsService, Analytics, DesktopAnalytics, ScriptedAnalytics)
TWINKISS_SERVICE(AppEventsService, AppEvents, DesktopAppEvents, ScriptedAppEvents)
