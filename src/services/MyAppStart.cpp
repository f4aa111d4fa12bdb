/*
 * Prepares the ad service: Awake reads the application key, and Start then makes the service calls
 * in order, with Init last. A key that fails ValidAppKey stops the sequence just before Init, so
 * the reports and settings ahead of it have still been sent.
 */
#include "services/MyAppStart.h"

#include "platform/Ads.h"
#include "platform/Log.h"

#include <cctype>

#ifndef TWINKISS_ADS_APP_KEY
#define TWINKISS_ADS_APP_KEY ""
#endif

TWINKISS_COMPONENT(MyAppStart);

bool MyAppStart::ValidAppKey(const std::string& key) {
    if (key.size() != 8) return false;
    // The cast matters because isxdigit is undefined for negative char values other than EOF.
    for (char c : key)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

void MyAppStart::Awake() {
    SingleModeWhenAwake();
    appKey = Services::Setting("ads.app-key", TWINKISS_ADS_APP_KEY);
}

void MyAppStart::Start() {
    if (Instance() != this) return;
    AdService& ads = Services::Ads();
    Log::Info("ads: app started");
    ads.ReportAppStarted();
    Log::Info("ads: client-side reward notifications on");
    ads.SetClientSideRewards(true);
    Log::Info("ads: validating the integration");
    ads.ValidateIntegration();
    Log::Info(std::string("ads: user id ") + USER_ID);
    ads.SetUserId(USER_ID);
    if (!ValidAppKey(appKey)) {
        // The key itself is not logged.
        Log::Error("ads: the application key setting is not 8 hexadecimal digits; the ad service is not "
                   "initialised");
        return;
    }
    Log::Info("ads: initialising");
    ads.Init(appKey);
}
