#pragma once
// Opens a web address in the system browser.
#include "platform/Services.h"

#include <string>

class BrowserService : public ServiceBase {
  public:
    // False (with a warning line and a card showing the address) when no browser could
    // be started; one that fails afterwards is reported the same way when it ends.
    virtual bool Open(const std::string& url) = 0;
    // The address that stands for one of the game's pages set in the build (its store
    // page, the browser game's page a shared level's link opens): that page; in a
    // browser, the page the game is played on, which is both.
    virtual std::string AppPage(const std::string& builtPage) { return builtPage; }
};

// True for an address worth handing to a browser: https, a host, and no spaces
// or control characters (nothing that a shell or a URL handler could read as more).
bool IsWebAddress(const std::string& url);

namespace Services {
BrowserService& Browser();
}
