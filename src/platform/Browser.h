#pragma once
// Opens a web address in the system browser.
#include "platform/Services.h"

#include <string>

class BrowserService : public ServiceBase {
  public:
    // False (with a warning line and a card showing the address) when no browser could
    // be started; one that fails afterwards is reported the same way when it ends.
    virtual bool Open(const std::string& url) = 0;
    // The address that stands for the app's store page: the store page set in the
    // build where there is a store; in a browser, the page the game is played on.
    virtual std::string AppPage(const std::string& storePage) { return storePage; }
};

// True for an address worth handing to a browser: https, a host, and no spaces
// or control characters (nothing that a shell or a URL handler could read as more).
bool IsWebAddress(const std::string& url);

namespace Services {
BrowserService& Browser();
}
