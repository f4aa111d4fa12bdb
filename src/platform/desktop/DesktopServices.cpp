/*
 * Answers the game's service calls with what a desktop has: SDL opens links, Overlay draws the
 * dialogs, and the log takes the game centre's text. Where there is no counterpart, the caller
 * gets a posted failure or an empty subscription. The player's choice in the rating dialog comes
 * back through the callback given to Show.
 */
#include "platform/desktop/DesktopServices.h"

#include "platform/Log.h"
#include "platform/Overlay.h"

#include <SDL.h>

bool DesktopBrowser::Open(const std::string& url) {
    // Checked first, so that a string IsWebAddress rejects does not reach the system's opener.
    if (!IsWebAddress(url)) {
        Log::Warning("Browser: \"" + url + "\" is not a web address; nothing is opened");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("Browser: no browser could be started for " + url + ": " + SDL_GetError());
        return false;
    }
    Log::Info("Browser: opened " + url);
    return true;
}

void DesktopAnalytics::FetchDataUrl(std::function<void(const std::string&)>,
                                    std::function<void(const std::string&)> onFailure) {
    // The success callback is never used. The failure is handed to Services::Post instead of being
    // called directly from here.
    Services::Post([onFailure] {
        if (onFailure) onFailure("there is no analytics service on the desktop");
    });
}

void DesktopAnalytics::RefreshOptOut() {}

void DesktopRatingDialog::Show(const std::string& title, const std::string& text, const std::string& storeUrl,
                               std::function<void(RateResult)> done) {
    // Builds a button callback for one fixed result. done is copied in so that it stays valid
    // after Show returns, and it may be empty.
    auto answer = [done](RateResult r) {
        return [done, r] {
            if (done) done(r);
        };
    };
    Overlay::ShowModal("RatingDialog", title, text,
                       {{"Rate app",
                         [storeUrl, done] {
                             Services::Browser().Open(storeUrl);
                             if (done) done(RateResult::Rated);
                         }},
                        {"Later", answer(RateResult::RemindLater)},
                        {"No, thanks", answer(RateResult::Declined)}},
                       answer(RateResult::Closed));
}

void DesktopNativeMessage::Show(const std::string& title, const std::string& text) {
    Overlay::ShowModal("NativeMessage", title, text, {{"OK", {}}});
}

Subscription
DesktopGameCentre::SubscribeLeaderboardLoaded(std::function<void(const LeaderboardLoadResult&)>) {
    return {};
}

void DesktopGameCentre::WriteLog(const std::string& text) { Log::Info(text); }
