#pragma once
// The rating dialog: a modal with "Rate app" (opens the store page), "Later" and
// "No, thanks". The completion notice comes once, on the main thread.
#include "platform/Services.h"

#include <functional>
#include <string>

enum class RateResult { Rated, RemindLater, Declined, Closed };

class RatingDialogService : public ServiceBase {
  public:
    virtual void Show(const std::string& title, const std::string& text, const std::string& storeUrl,
                      std::function<void(RateResult)> done) = 0;
};

namespace Services {
RatingDialogService& Rating();
}
