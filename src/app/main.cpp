#include "app/App.h"

#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// Under AddressSanitizer: a leak that is not the game's. SDL's window opens the
// system's D-Bus (screensaver, input methods), and libdbus keeps a buffer for the
// whole process that it never frees; LeakSanitizer would report it at every exit
// of a window and hide a real leak of ours behind it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

#ifdef __EMSCRIPTEN__
#include "app/Driver.h"
#include "platform/Input.h"
#include "platform/UI.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebFileLayer.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {
std::unique_ptr<App> app;

// A shared level's code from the page's address, "...#level=CODE"; none without one.
// At most 64 KB is taken: a longer text is refused as too long either way.
std::optional<std::string> LevelCodeFromAddress() {
    int size = EM_ASM_INT({
        var m = (location.hash || "").match(/[#&]level=([^&]*)/);
        if (!m) return 0;
        var code = m[1];
        try { code = decodeURIComponent(code); } catch (e) {}
        Module.twinkissLevelCode = code;
        return Math.min(lengthBytesUTF8(code), 65536) + 1;
    });
    if (size <= 0) return std::nullopt;
    std::string code(size_t(size), '\0');
    EM_ASM({ stringToUTF8(Module.twinkissLevelCode, $0, $1); }, code.data(), size);
    code.resize(std::char_traits<char>::length(code.c_str()));
    return code;
}

// Wakes the paused loop after `ms`, or at once when the player touches, clicks,
// types or the page changes size or visibility (SDL queues the event itself).
EM_JS(void, twinkiss_sleep, (int ms), {
    if (!Module.twinkissWake) {
        Module.twinkissWake = function() {
            if (Module.twinkissSleep === undefined) return;
            clearTimeout(Module.twinkissSleep);
            Module.twinkissSleep = undefined;
            _twinkiss_wake();
        };
        for (const type of ["pointerdown", "pointermove", "pointerup", "touchstart", "touchmove", "touchend",
                            "keydown", "keyup", "wheel", "resize", "visibilitychange", "focus", "blur"])
            window.addEventListener(type, Module.twinkissWake, {capture : true, passive : true});
    }
    clearTimeout(Module.twinkissSleep);
    Module.twinkissSleep = setTimeout(Module.twinkissWake, ms);
});

// The browser owns the loop: one frame per call, handing back every time.
void WebFrame() {
    if (!app) {
        // Stored progress first: the game must not start on defaults and then overwrite it.
        if (!WebFileLayer::Loaded()) return;
        AppOptions options;
        options.dataDir = "/data";
        options.storeFiles = &WebFileLayer::Instance();
        options.levelCode = LevelCodeFromAddress();
        options.frameOutput = &WebCanvas::Instance();
        app = std::make_unique<App>(options);
        if (!app->Start()) {
            EM_ASM(if (Module.twinkissFailed) Module.twinkissFailed(););
            emscripten_cancel_main_loop();
            return;
        }
    }
    app->Step();
    // Nothing moves: the page draws no frames until input arrives or the next timer is
    // due, at most a tenth of a second on (the longest step of game time a frame takes).
    if (const double still = app->StillFor(); still > 0) {
        emscripten_pause_main_loop();
        twinkiss_sleep(int(std::min(still, 0.09) * 1000));
    }
}
} // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void twinkiss_wake() { emscripten_resume_main_loop(); }

// The game's state as the automation driver dumps it, for the page's own tests.
// Whether something to press is at a point of the canvas (shares of its width and
// height from the top left): the page shows a hand over it to a mouse.
EMSCRIPTEN_KEEPALIVE int twinkiss_pressable_at(double x, double y) {
    if (!app) return 0;
    Vec2 at{float(x * Input::ScreenWidth()), float((1 - y) * Input::ScreenHeight())};
    GameObject* hit = UI::HitTest(at);
    auto* pressable = hit ? hit->GetComponent<Selectable>() : nullptr;
    return pressable && pressable->interactable ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* twinkiss_state() {
    static std::string text;
    // Before the game has started there is nothing to dump (the store has no key yet).
    if (!app) return "{\"starting\":true}";
    nlohmann::json state = Driver::Dump();
    state["persisted"] = WebFileLayer::Persisted();
    state["screen"] = {{"w", Input::ScreenWidth()}, {"h", Input::ScreenHeight()}};
    text = Json::Text(state);
    return text.c_str();
}
}

int main() {
    WebFileLayer::Mount("/data");
    emscripten_set_main_loop(WebFrame, 0, 0);
    return 0;
}

#else

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Pictures are big and come and go on several threads: a fixed threshold keeps each
    // in its own mapping, returned when freed, instead of growing the heaps for good.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    AppOptions options;
    std::string error;
    if (ParseCommandLine(argc, argv, options, error) != 0) {
        std::fprintf(stderr, "twinkiss: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    if (options.showHelp || options.showVersion) {
        std::fputs(options.showHelp ? Help() : Version(), stdout);
        return 0;
    }
    App app(options);
    // Nothing to show (no assets, no usable scene, no renderer): the reason is in the log.
    if (!app.Start()) return 2;
    return app.Run();
}

#endif
