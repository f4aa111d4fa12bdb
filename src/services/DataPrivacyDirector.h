#pragma once
// The link to the analytics service's page of the player's personal data. When
// the player comes back from that page, the opt-out status is refreshed.
#include "platform/Behaviour.h"

#include <string>

class DataPrivacyDirector : public Behaviour {
  public:
    const char* TypeName() const override { return "DataPrivacyDirector"; }
    static inline Ref<DataPrivacyDirector> Instance;
    bool urlOpened = false;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;
    void Dump(nlohmann::json& out) const override;

    void OpenDataPrivacyUrl();
    void OpenUrl(std::string url);
    void OnFailure(std::string reason);

    // The address without its query and fragment: those may carry the player's access token.
    static std::string WithoutQuery(const std::string& url);

    TWINKISS_METHODS(DataPrivacyDirector, "OpenDataPrivacyUrl", &DataPrivacyDirector::OpenDataPrivacyUrl)
};
