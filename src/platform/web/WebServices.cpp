/*
 * Opens links, tells the page's own address and passes the game or a picture on through what the
 * browser offers. The scripts try the share sheet first and fall back to the clipboard or a
 * download; their return code tells the C++ side which way was taken, and so which log line or
 * notice follows. That code comes back at once, while the browser's promises settle later and only
 * reach the console. Both sharing calls end in the same Offer, and the rating dialog shares an
 * address instead of a picture.
 */
#include "platform/web/WebServices.h"
#include "platform/Lang.h"

#include "platform/Log.h"
#include "platform/Overlay.h"

#include <emscripten.h>

// New tab, cut off from this page.
EM_JS(void, twinkiss_open_tab, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); });

// The page's own address without its query or fragment (a shared level's code).
EM_JS(int, twinkiss_page_address_size, (), {
    Module.twinkissAddress = location.origin + location.pathname;
    return lengthBytesUTF8(Module.twinkissAddress) + 1;
});
// Copies what twinkiss_page_address_size stored in Module.twinkissAddress, so that call must come
// first and its result is the size to pass here.
EM_JS(void, twinkiss_page_address, (char* out, int size),
      { stringToUTF8(Module.twinkissAddress, out, size); });

// 1: the share sheet opened; 2: the address went to the clipboard; 0: neither can be had.
EM_JS(int, twinkiss_share_address, (const char* title, const char* text, const char* url), {
    const t = UTF8ToString(title), x = UTF8ToString(text), u = UTF8ToString(url);
    if (navigator.share) {
        // Browsers open the sheet only shortly after a player's gesture, so this has to run close
        // to the tap. A closed sheet rejects the promise too, which is why a rejection is only
        // logged.
        navigator.share({title : t, text : x, url : u}).catch(function(e) {
            console.log("twinkiss: share: " + e);
        });
        return 1;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(u).catch(
            function(e) { console.warn("twinkiss: the clipboard refused: " + e); });
        // Returned before the browser has settled the write: 2 means the copy was asked for.
        return 2;
    }
    return 0;
});

// 1: the picture went to the share sheet with the text; 2: it is downloaded and the
// text is on the clipboard (when the page may write there).
EM_JS(int, twinkiss_share_picture,
      (const char* name, const char* type, const uint8_t* data, int size, const char* title, const char* text), {
          const bytes = HEAPU8.slice(data, data + size);
          const fileName = UTF8ToString(name), t = UTF8ToString(title), x = UTF8ToString(text);
          const mime = UTF8ToString(type);
          try {
              // The bytes were sliced out of the C heap, so the file does not depend on the
              // caller's picture after the return. Where File cannot be built, the catch leads on
              // to the download.
              const file = new File([bytes], fileName, {
                  type:
                      mime
              });
              // A browser may have a share sheet and still take no files, so this very file is
              // asked about first.
              if (navigator.canShare && navigator.canShare({files : [file]})) {
                  navigator.share({files : [file], title : t, text : x}).catch(function(e) {
                      console.log("twinkiss: share: " + e);
                  });
                  return 1;
              }
          } catch (e) {
          }
          const link = document.createElement("a");
          link.href = URL.createObjectURL(new Blob([bytes], {
              type:
                  mime
          }));
          link.download = fileName;
          document.body.appendChild(link);
          link.click();
          link.remove();
          setTimeout(
              function() { URL.revokeObjectURL(link.href); }, 10000);
          if (navigator.clipboard && navigator.clipboard.writeText)
              navigator.clipboard.writeText(x).catch(
                  function(e) { console.warn("twinkiss: the clipboard refused: " + e); });
          return 2;
      });

bool WebBrowser::Open(const std::string& url) {
    // Only web addresses get through to window.open; other text ends here with a warning and
    // false.
    if (!IsWebAddress(url)) {
        Log::Warning("Browser: \"" + url + "\" is not a web address; nothing is opened");
        return false;
    }
    // With noopener, window.open returns null even when the tab opens, so the result says nothing
    // and is not looked at.
    twinkiss_open_tab(url.c_str());
    Log::Info("Browser: opened " + url + " in a new tab");
    return true;
}

std::string WebBrowser::AppPage(const std::string&) {
    std::string address(size_t(twinkiss_page_address_size()), '\0');
    twinkiss_page_address(address.data(), int(address.size()));
    // The buffer has one byte more than the text, for the closing zero; this cuts it off.
    address.resize(std::char_traits<char>::length(address.c_str()));
    return address;
}

void WebRatingDialog::Show(const std::string& title, const std::string&, const std::string& storeUrl,
                           std::function<void(RateResult)> done) {
    // A page has no store to rate it in: what helps the game there is its address passed on.
    auto answer = [done](RateResult r) {
        // Binds one result to a callback without arguments, as the dialog's buttons take; an empty
        // done is allowed.
        return [done, r] {
            if (done) done(r);
        };
    };
    // Holds copies of storeUrl and done, so it does not lean on Show's parameters when the button
    // is pressed.
    auto share = [storeUrl, done] {
        switch (twinkiss_share_address("Twinkiss", Tr("Draw one line and bring the emoji together.").c_str(),
                                       storeUrl.c_str())) {
        case 1:
            Log::Info("Rating: the game's address went to the share sheet");
            break;
        case 2:
            Log::Info("Rating: the game's address was copied");
            Overlay::ShowNotice(Fill(Tr("The game's address is copied: {address}"), "address", storeUrl));
            break;
        default:
            Overlay::ShowNotice(Fill(Tr("Share the game with its address: {address}"), "address", storeUrl));
            break;
        }
        // All three outcomes report Rated, also the last, where the player only gets to read the
        // address.
        if (done) done(RateResult::Rated);
    };
    // Each button and the closing of the dialog has its own result, so the caller can tell "Later"
    // from "No, thanks" and from a dialog merely closed.
    Overlay::ShowModal(
        "RatingDialog", title,
        Tr("If you enjoy playing Twinkiss, please share it with a friend. Thanks for your support!"),
        {{Tr("Share"), share},
         {Tr("Later"), answer(RateResult::RemindLater)},
         {Tr("No, thanks"), answer(RateResult::Declined)}},
        answer(RateResult::Closed));
}

namespace {
void Offer(const SharePicture& picture, const std::string& title, const std::string& text,
           const std::string& where) {
    if (picture.bytes.empty()) {
        Log::Warning("Sharing" + where + ": there is no picture to share");
        return;
    }
    // The game names its pictures by date and number; anything else gets a plain name.
    bool plain = !picture.name.empty() && picture.name.size() < 100 &&
                 picture.name.find_first_not_of("0123456789.pngwebp") == std::string::npos;
    // Any type other than image/webp is handed on as PNG.
    const bool moving = picture.type == "image/webp";
    // The test looks at single characters, not at the ending: "12.png" is kept, while
    // "level-3.png" fails on its first letter and becomes Twinkiss.png or Twinkiss.webp.
    std::string name = plain ? picture.name : moving ? "Twinkiss.webp" : "Twinkiss.png";
    const char* type = moving ? "image/webp" : "image/png";
    if (twinkiss_share_picture(name.c_str(), type, picture.bytes.data(), int(picture.bytes.size()), title.c_str(),
                               text.c_str()) == 1) {
        Log::Info("Sharing" + where + ": the picture went to the share sheet");
        return;
    }
    Log::Info("Sharing" + where + ": the picture is downloaded as " + name);
    // Only the download gets a notice, with the name to look for.
    Overlay::ShowNotice(Fill(Tr("The picture is downloading as {name}"), "name", name));
}
} // namespace

void WebSharing::ShareSheet(const std::string& title, const std::string& text, const SharePicture& picture,
                            const std::string& appFilter) {
    // appFilter does not steer the sheet, it only shows up in the log: the player picks the app
    // there.
    Offer(picture, title, text, appFilter.empty() ? "" : " (for " + appFilter + ")");
}

void WebSharing::ShareInstagram(const SharePicture& picture, const std::string& text) {
    // Takes the same way as ShareSheet, with a fixed title and log note.
    Offer(picture, "Twinkiss", text, " (for Instagram)");
}
