// Every platform service: interface, desktop implementation, scripted implementation.
// Adding a service is one line here.
#include "platform/Services.h"

#include "platform/desktop/DesktopAds.h"
#include "platform/scripted/ScriptedAds.h"

TWINKISS_SERVICE(AdService, Ads, DesktopAds, ScriptedAds)
