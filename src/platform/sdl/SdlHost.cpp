// The machine as SDL (and, in a browser, the page) tells it.
#include "platform/Host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Host {
std::string ProgramDir() {
    std::string dir;
    if (char* base = SDL_GetBasePath()) {
        dir = base;
        SDL_free(base);
    }
    return dir;
}

std::string UserDataDir() {
    std::string d;
    if (char* pref = SDL_GetPrefPath("Zentil", "Twinkiss")) {
        d = pref;
        SDL_free(pref);
        while (d.size() > 1 && d.back() == '/')
            d.pop_back();
    }
    return d;
}

bool LandscapeScreenSize(bool window, int& width, int& height) {
#ifdef __EMSCRIPTEN__
    // The canvas's place on the page (inside the safe area) in device pixels, landscape even
    // while the phone is held upright; as SDL sizes its drawing buffer: the fraction dropped.
    int w = EM_ASM_INT(
        return Math.floor(Module.canvas.getBoundingClientRect().width * (window.devicePixelRatio || 1)););
    int h = EM_ASM_INT(
        return Math.floor(Module.canvas.getBoundingClientRect().height * (window.devicePixelRatio || 1)););
    if (w >= 64 && h >= 64) {
        width = std::max(w, h), height = std::min(w, h);
        return true;
    }
#endif
    if (!window) return false;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the game's own (StopSignals)
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode mode;
    // A landscape logical size from the display; portrait displays still get landscape.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
    width = std::max(mode.w, mode.h), height = std::min(mode.w, mode.h);
    return true;
}

uint64_t Ticks() { return SDL_GetPerformanceCounter(); }
uint64_t TicksPerSecond() { return SDL_GetPerformanceFrequency(); }
void Sleep(int milliseconds) { SDL_Delay(Uint32(std::max(0, milliseconds))); }

#ifndef __EMSCRIPTEN__ // the page's are in platform/web/WebLanguages.cpp
std::vector<std::string> PreferredLanguages() {
    std::vector<std::string> out;
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string all = list;
        for (size_t start = 0; start <= all.size();) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            if (end > start) out.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            out.emplace_back(v);
            break;
        }
    return out;
}
#endif

#ifndef __EMSCRIPTEN__ // SDL sees only its own copies there: platform/web/WebClipboard.cpp asks the page
void ReadClipboard(std::function<void(const std::string& text, const std::string& refused)> done) {
    std::string out;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) { // headless: no clipboard to read
        char* text = SDL_GetClipboardText();
        out = text ? text : "";
        SDL_free(text);
    }
    done(out.substr(0, 65536), ""); // a code is short: more is refused as too long anyway
}
#endif
} // namespace Host
