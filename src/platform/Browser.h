#pragma once
// Opens a web address in the system browser.
#include "platform/Services.h"

#include <string>

class BrowserService : public ServiceBase {
  public:
    // False (with a warning line) when no browser could be started.
    virtual bool Open(const std::string& url) = 0;
};

// True for an address worth handing to a browser: https, a host, and no spaces
// or control characters (nothing that a shell or a URL handler could read as more).
bool IsWebAddress(const std::string& url);

namespace Services {
BrowserService& Browser();
}
