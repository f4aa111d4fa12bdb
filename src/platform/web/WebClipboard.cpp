// The browser's clipboard: SDL's in a page holds only what the game itself copied.
// A page may read the system's only inside a player's gesture and with the
// browser's leave (it may ask first); when it refuses, the page's paste box lets
// the player paste by hand (web/index.html).
#include "platform/Host.h"
#include "platform/Services.h"

#include <emscripten.h>

#include <map>

namespace {
using Done = std::function<void(const std::string&, const std::string&)>;
std::map<int, Done>& Waiting() {
    static std::map<int, Done> waiting;
    return waiting;
}
} // namespace

extern "C" {
// The page's answer to read `id`: 0 the text, 1 refused (the reason in `text`), 2 the
// player closed the paste box. Between frames, like any service's answer.
EMSCRIPTEN_KEEPALIVE void twinkiss_clipboard_read(int id, int status, const char* text) {
    auto it = Waiting().find(id);
    if (it == Waiting().end()) return;
    Done done = std::move(it->second);
    Waiting().erase(it);
    if (status == 2) return;
    std::string got = std::string(text).substr(0, 65536); // a code is short: more is refused as too long anyway
    Services::Post([done, got, status] { done(status == 0 ? got : "", status == 1 ? got : ""); });
}
}

EM_JS(void, twinkiss_js_read_clipboard, (int id), {
    const answer = function(status, text) {
        Module.ccall("twinkiss_clipboard_read", null, [ "number", "number", "string" ], [ id, status, text ]);
        if (Module.twinkissWake) Module.twinkissWake();
    };
    const byHand = function(why) {
        if (!Module.twinkissPasteBox) {
            answer(1, why);
            return;
        }
        Module.twinkissPasteBox(why).then(function(text) { text === null ? answer(2, "") : answer(0, text); });
    };
    if (!navigator.clipboard || !navigator.clipboard.readText) {
        byHand("This browser does not let the game read the clipboard.");
        return;
    }
    navigator.clipboard.readText().then(function(text) { answer(0, text); }, function(e) {
        console.log("twinkiss: the clipboard refused: " + e);
        byHand("The browser did not let the game read the clipboard.");
    });
});

namespace Host {
void ReadClipboard(std::function<void(const std::string& text, const std::string& refused)> done) {
    static int next = 0;
    Waiting()[++next] = std::move(done);
    twinkiss_js_read_clipboard(next);
}
} // namespace Host
