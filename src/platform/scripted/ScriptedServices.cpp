/*
 * Lets a script play the outside services. A call from the game is recorded with its arguments,
 * and where an answer is due its callback or listener is kept; a later Command picks the answer
 * and posts it to the service queue. Requests that can pile up are answered oldest first. Commands
 * that are carried out return an empty string, and other text explains a refusal. The browser
 * differs in answering inside the call, and the app focus command acts on the engine directly.
 */
#include "platform/scripted/ScriptedServices.h"

#include "platform/Engine.h"
#include "platform/Log.h"

#include <charconv>

namespace {
// An empty part at the end still leaves its separator: "T", "x" and "" give "T | x | ", which
// shows that no filter was passed.
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (auto& p : parts)
        out += (out.empty() ? "" : " | ") + p;
    return out;
}

// The whole string must be the number: "12x" stops at x and fails, and so do an empty string and a
// value too large for T. On failure out may already be changed, so callers must drop it.
template <class T> bool Whole(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}
} // namespace

// ---------------------------------------------------------------- store

std::string ScriptedStore::Usage() const {
    return "store init ok|unavailable|noproducts|unknownapp, store complete PRODUCT, store fail PRODUCT "
           "REASON, "
           "store restore true|false";
}

// Nothing is answered here; the game stays uninitialized until the script sends "store init".
void ScriptedStore::Initialize(std::weak_ptr<StoreListener> l, const PurchaseConfiguration& c) {
    std::vector<std::string> ids;
    for (auto& p : c.products)
        ids.push_back(p.id);
    Record("init", Join(ids));
    listener = std::move(l);
    config = c;
}

void ScriptedStore::InitiatePurchase(const std::string& productId) { Record("purchase", productId); }

void ScriptedStore::RestoreTransactions(std::function<void(bool)> done) {
    Record("restore");
    // Even an empty callback is queued, so that each restore command still matches one request.
    pendingRestores.push_back(std::move(done));
}

// The listener is copied weakly when the notice is queued and locked when it runs, so a listener
// that dies in between is simply not called.
void ScriptedStore::Deliver(std::function<void(StoreListener&)> notice) {
    Services::Post([l = listener, notice] {
        if (auto s = l.lock()) notice(*s);
    });
}

std::string ScriptedStore::Command(const std::vector<std::string>& w) {
    if (w.size() == 2 && w[0] == "init") {
        // A weak pointer that was never set also counts as expired, hence the two cases in the
        // message.
        if (listener.expired()) return "the store was never set up (or its listener is gone)";
        if (w[1] == "ok") {
            Deliver([this](StoreListener& s) { s.OnInitialized(this, this); });
            return "";
        }
        // Left unset on purpose until a branch picks a value; the last branch returns before it
        // could be read.
        InitializationFailureReason reason;
        if (w[1] == "unavailable")
            reason = InitializationFailureReason::PurchasingUnavailable;
        else if (w[1] == "noproducts")
            reason = InitializationFailureReason::NoProductsAvailable;
        else if (w[1] == "unknownapp")
            reason = InitializationFailureReason::AppNotKnown;
        else
            return "init needs ok, unavailable, noproducts or unknownapp, not \"" + w[1] + "\"";
        Deliver([reason](StoreListener& s) { s.OnInitializeFailed(reason); });
        return "";
    }
    // Neither a prior InitiatePurchase nor a configured product is required, so a script can
    // deliver a purchase the game did not ask for.
    if (w.size() == 2 && w[0] == "complete") {
        if (listener.expired()) return "the store was never set up (or its listener is gone)";
        Deliver([this, id = w[1]](StoreListener& s) {
            // Written at delivery, not when the command returns; until the queue has run,
            // lastResult still holds the earlier value.
            lastResult = s.ProcessPurchase({id, "scripted-receipt"});
        });
        return "";
    }
    if (w.size() == 3 && w[0] == "fail") {
        PurchaseFailureReason reason;
        if (!ParsePurchaseFailureReason(w[2], reason))
            return "unknown failure reason \"" + w[2] +
                   "\" (UserCancelled, PaymentDeclined, ProductUnavailable, ...)";
        if (listener.expired()) return "the store was never set up (or its listener is gone)";
        Deliver([id = w[1], reason](StoreListener& s) { s.OnPurchaseFailed(id, reason); });
        return "";
    }
    if (w.size() == 2 && w[0] == "restore" && (w[1] == "true" || w[1] == "false")) {
        if (pendingRestores.empty()) return "no restore was asked for";
        // Taken off the queue before posting, so a second command answers the next request.
        // Purchases are not sent along; the script adds them with "complete".
        auto done = std::move(pendingRestores.front());
        pendingRestores.pop_front();
        Services::Post([done, ok = w[1] == "true"] {
            if (done) done(ok);
        });
        return "";
    }
    return "usage: " + Usage();
}

// ---------------------------------------------------------------- sharing, browser, dialogs

std::string ScriptedSharing::Usage() const {
    return "sharing takes no commands; it counts sheet and instagram";
}
std::string ScriptedSharing::Command(const std::vector<std::string>&) { return Usage(); }

void ScriptedSharing::ShareSheet(const std::string& title, const std::string& text,
                                 const SharePicture& picture, const std::string& appFilter) {
    Record("sheet", Join({title, text, appFilter}));
    // Each share replaces the picture kept from the one before, whichever of the two calls made
    // it.
    lastPicture = picture;
}

void ScriptedSharing::ShareInstagram(const SharePicture& picture, const std::string& text) {
    Record("instagram", text);
    lastPicture = picture;
}

std::string ScriptedBrowser::Usage() const { return "browser works|fails"; }

std::string ScriptedBrowser::Command(const std::vector<std::string>& w) {
    if (w.size() != 1 || (w[0] != "works" && w[0] != "fails")) return "usage: " + Usage();
    // The setting holds for later calls to Open until the script changes it.
    fails = w[0] == "fails";
    return "";
}

// The attempt is recorded before the outcome is chosen, so a failed opening shows up in the record
// too.
bool ScriptedBrowser::Open(const std::string& url) {
    Record("open", url);
    if (fails) {
        Log::Warning("Browser: no browser could be started for " + url);
        return false;
    }
    return true;
}

std::string ScriptedRatingDialog::Usage() const { return "rate rated|later|declined|close"; }

void ScriptedRatingDialog::Show(const std::string& title, const std::string& text,
                                const std::string& storeUrl, std::function<void(RateResult)> done) {
    Record("show", Join({title, text, storeUrl}));
    // There is room for one dialog: a second Show before the answer replaces the first callback.
    pending = std::move(done);
}

std::string ScriptedRatingDialog::Command(const std::vector<std::string>& w) {
    if (w.size() != 1) return "usage: " + Usage();
    RateResult r;
    if (w[0] == "rated")
        r = RateResult::Rated;
    else if (w[0] == "later")
        r = RateResult::RemindLater;
    else if (w[0] == "declined")
        r = RateResult::Declined;
    else if (w[0] == "close")
        r = RateResult::Closed;
    else
        return "usage: " + Usage();
    if (!pending) return "the rating dialog is not open";
    auto done = std::move(pending);
    // A moved-from std::function is in an unspecified state, so it is cleared by hand; otherwise
    // the test above could take an answered dialog for an open one.
    pending = nullptr;
    Services::Post([done, r] { done(r); });
    return "";
}

std::string ScriptedNativeMessage::Usage() const { return "message takes no commands; it counts show"; }
std::string ScriptedNativeMessage::Command(const std::vector<std::string>&) { return Usage(); }
void ScriptedNativeMessage::Show(const std::string& title, const std::string& text) {
    Record("show", Join({title, text}));
}

// ---------------------------------------------------------------- game centre, analytics, app

std::string ScriptedGameCentre::Usage() const { return "leaderboard loaded true|false ID SCORE RANK"; }

Subscription
ScriptedGameCentre::SubscribeLeaderboardLoaded(std::function<void(const LeaderboardLoadResult&)> l) {
    Record("subscribe");
    // The wrapper takes the result by value, as the event hands it out, and passes it to the
    // listener as a const reference.
    return loaded.Subscribe([l](LeaderboardLoadResult r) { l(r); });
}

void ScriptedGameCentre::WriteLog(const std::string& text) { Log::Info(text); }

std::string ScriptedGameCentre::Command(const std::vector<std::string>& w) {
    LeaderboardLoadResult r;
    // The size test comes first because the later ones index up to w[4]. "loaded true top 1200 3"
    // gives board top, score 1200, decimalScore 1200.0 and rank 3. A false result needs a score
    // and a rank as well.
    if (w.size() != 5 || w[0] != "loaded" || (w[1] != "true" && w[1] != "false") ||
        !Whole(w[3], r.playerEntry.score) || !Whole(w[4], r.playerEntry.rank))
        return "usage: " + Usage();
    r.success = w[1] == "true";
    r.playerEntry.leaderboardId = w[2];
    r.playerEntry.decimalScore = double(r.playerEntry.score);
    loaded.Post(r);
    return "";
}

std::string ScriptedAnalytics::Usage() const { return "analytics url URL, analytics fail REASON"; }

void ScriptedAnalytics::FetchDataUrl(std::function<void(const std::string&)> onSuccess,
                                     std::function<void(const std::string&)> onFailure) {
    Record("fetchDataUrl");
    // Both callbacks are stored as a pair, so one command settles the whole request.
    pending.push_back({std::move(onSuccess), std::move(onFailure)});
}

void ScriptedAnalytics::RefreshOptOut() { Record("refreshOptOut"); }

std::string ScriptedAnalytics::Command(const std::vector<std::string>& w) {
    if (w.size() != 2 || (w[0] != "url" && w[0] != "fail")) return "usage: " + Usage();
    if (pending.empty()) return "no page address was asked for";
    Fetch f = std::move(pending.front());
    pending.pop_front();
    // Just one of the pair is called; the other goes away with the request. The command's second
    // word becomes the page address or the failure reason.
    auto reply = w[0] == "url" ? f.onSuccess : f.onFailure;
    Services::Post([reply, text = w[1]] {
        if (reply) reply(text);
    });
    return "";
}

std::string ScriptedAppEvents::Usage() const { return "app focus (the app comes back to the front)"; }

std::string ScriptedAppEvents::Command(const std::vector<std::string>& w) {
    if (w.size() != 1 || w[0] != "focus") return "usage: " + Usage();
    if (!Engine::HasCurrent()) return "there is no running game";
    // Focus is taken away first so that the return is a real change. Both steps run within the
    // command, without the queue.
    Engine::Current().SetFocus(false);
    Engine::Current().SetFocus(true);
    return "";
}
