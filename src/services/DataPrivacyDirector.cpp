/*
 * Asks the analytics service for the address of its personal-data page, opens it in the browser
 * and remembers that in urlOpened. The next return of focus uses up that flag for a single
 * refresh.
 */
#include "services/DataPrivacyDirector.h"

#include "platform/Analytics.h"
#include "platform/Browser.h"
#include "platform/Log.h"

TWINKISS_COMPONENT(DataPrivacyDirector);

void DataPrivacyDirector::Awake() { Instance = this; }

void DataPrivacyDirector::OnDestroy() {
    // Only the registered object clears the reference, so destroying an older one does not remove
    // its successor.
    if (Instance.Get() == this) Instance.Reset();
}

void DataPrivacyDirector::Dump(nlohmann::json& out) const { out["urlOpened"] = urlOpened; }

void DataPrivacyDirector::OpenDataPrivacyUrl() {
    // An answer that arrives after this object is destroyed is dropped.
    Ref<DataPrivacyDirector> self(this);
    Services::Analytics().FetchDataUrl(
        [self](const std::string& url) {
            if (auto* d = self.Get()) d->OpenUrl(url);
        },
        [self](const std::string& reason) {
            if (auto* d = self.Get()) d->OnFailure(reason);
        });
}

std::string DataPrivacyDirector::WithoutQuery(const std::string& url) {
    auto cut = url.find_first_of("?#");
    // For the log only: "page?token=1#top" becomes "page?...", and an address with neither mark
    // stays whole.
    return cut == std::string::npos ? url : url.substr(0, cut) + "?...";
}

void DataPrivacyDirector::OpenUrl(std::string url) {
    Log::Info("Received data privacy URL: " + WithoutQuery(url));
    if (!IsWebAddress(url)) {
        Log::Warning("DataPrivacyDirector: the analytics service gave no web address; nothing is opened");
        return;
    }
    urlOpened = true;
    Services::Browser().Open(url);
}

void DataPrivacyDirector::OnFailure(std::string reason) {
    Log::Warning("Failed to get data privacy url: " + reason);
}

void DataPrivacyDirector::OnApplicationFocus(bool focused) {
    if (!focused || !urlOpened) return;
    urlOpened = false;
    Services::Analytics().RefreshOptOut();
}
