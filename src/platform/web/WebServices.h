#pragma once
// The browser's own forms of the phone's services: pages open in a new tab, the
// store page is the game's own address, which "Rate app" shares (the system's
// share sheet where the browser has one, else a copy to the clipboard), and a
// shared picture goes to the share sheet with its text, or is downloaded.
#include "platform/Browser.h"
#include "platform/RatingDialog.h"
#include "platform/Sharing.h"

class WebBrowser : public BrowserService {
  public:
    bool Open(const std::string& url) override;
    std::string AppPage(const std::string& builtPage) override;
};

class WebRatingDialog : public RatingDialogService {
  public:
    void Show(const std::string& title, const std::string& text, const std::string& storeUrl,
              std::function<void(RateResult)> done) override;
};

class WebSharing : public ShareService {
  public:
    void ShareSheet(const std::string& title, const std::string& text, const SharePicture& picture,
                    const std::string& appFilter) override;
    void ShareInstagram(const SharePicture& picture, const std::string& text) override;
};
