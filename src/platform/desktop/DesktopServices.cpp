/*
 * Answers the game's browser, analytics, rating, message and game centre calls with what a desktop
 * window has: xdg-open, modal cards and the log. Opening a page is the one path with several
 * stages: Open starts xdg-open and returns, a detached thread waits for it to end, and the outcome
 * goes through Services::Post to be logged or to bring up the address card.
 */
#include "platform/desktop/DesktopServices.h"
#include "platform/Lang.h"

#include "platform/Log.h"
#include "platform/Overlay.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

// POSIX leaves it to the program to declare this; posix_spawnp needs it to hand our environment on
// to xdg-open.
extern char** environ;

namespace {
// The page could not be shown: the player gets its address to type or paste.
void ShowAddressCard(const std::string& url) {
    bool copied = SDL_SetClipboardText(url.c_str()) == 0;
    Overlay::ShowModal("BrowserFailed", Tr("No browser could be opened"),
                       Tr("Open this address in a browser:") + "\n" + url +
                           (copied ? "\n" + Tr("(It is on the clipboard.)") : std::string()),
                       {{Tr("OK"), {}}});
}

void BrowserFailed(const std::string& url, const std::string& why) {
    Log::Warning("Browser: no browser could be started for " + url + ": " + why);
    ShowAddressCard(url);
}
} // namespace

// True means only that xdg-open was started. If it fails later, the player sees the address card,
// but the caller is not told.
bool DesktopBrowser::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warning("Browser: \"" + url + "\" is not a web address; nothing is opened");
        return false;
    }
    // xdg-open is run here rather than through SDL, which reports success before it
    // knows whether xdg-open even exists.
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    // posix_spawnp returns the error number itself rather than setting errno, so err is what
    // strerror must be given.
    if (int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); err != 0) {
        BrowserFailed(url, std::string("xdg-open: ") + std::strerror(err));
        return false;
    }
    Log::Info("Browser: asked xdg-open to open " + url);
    // Its answer comes when it ends (a browser it starts may keep it a while).
    std::thread([pid, url] {
        int status = 0;
        pid_t done;
        // A signal can interrupt the wait, which is then simply repeated. Waiting also reaps the
        // child, which would otherwise remain as a zombie.
        while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // status means something only if waitpid returned our pid, so that is tested first. An
        // exit code of 3 gives ok = false and "xdg-open exited with 3".
        bool ok = done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::string why = done != pid                ? std::string("its end was not seen")
                          : WIFEXITED(status)        ? "xdg-open exited with " + std::to_string(WEXITSTATUS(status))
                                                     : std::string("xdg-open was stopped by a signal");
        Services::Post([ok, url, why] {
            if (ok)
                Log::Info("Browser: opened " + url);
            else
                BrowserFailed(url, why);
        });
    }).detach();
    return true;
}

void DesktopAnalytics::FetchDataUrl(std::function<void(const std::string&)>,
                                    std::function<void(const std::string&)> onFailure) {
    // onSuccess is never used, and an empty onFailure is allowed.
    Services::Post([onFailure] {
        if (onFailure) onFailure("there is no analytics service on the desktop");
    });
}

void DesktopAnalytics::RefreshOptOut() {}

void DesktopRatingDialog::Show(const std::string& title, const std::string& text, const std::string& storeUrl,
                               std::function<void(RateResult)> done) {
    // Builds the handler for one fixed result, holding its own copy of done, which may be empty.
    auto answer = [done](RateResult r) {
        return [done, r] {
            if (done) done(r);
        };
    };
    Overlay::ShowModal("RatingDialog", title, text,
                       {{Tr("Rate app"),
                         [storeUrl, done] {
                             // The store page is opened before done is told, and Rated is reported
                             // whatever Open returns.
                             Services::Browser().Open(storeUrl);
                             if (done) done(RateResult::Rated);
                         }},
                        {Tr("Later"), answer(RateResult::RemindLater)},
                        {Tr("No, thanks"), answer(RateResult::Declined)}},
                       answer(RateResult::Closed));
}

void DesktopNativeMessage::Show(const std::string& title, const std::string& text) {
    Overlay::ShowModal("NativeMessage", title, text, {{Tr("OK"), {}}});
}

Subscription
DesktopGameCentre::SubscribeLeaderboardLoaded(std::function<void(const LeaderboardLoadResult&)>) {
    // The listener is not stored; the caller gets a default Subscription.
    return {};
}

void DesktopGameCentre::WriteLog(const std::string& text) { Log::Info(text); }
