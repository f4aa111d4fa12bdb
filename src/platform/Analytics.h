#pragma once
// The analytics service's two operations the game uses: the address of the
// player's personal-data page (asynchronous) and a refresh of the opt-out status.
#include "platform/Services.h"

#include <functional>
#include <string>

class AnalyticsService : public ServiceBase {
  public:
    virtual void FetchDataUrl(std::function<void(const std::string& url)> onSuccess,
                              std::function<void(const std::string& reason)> onFailure) = 0;
    virtual void RefreshOptOut() = 0;
};

namespace Services {
AnalyticsService& Analytics();
}
