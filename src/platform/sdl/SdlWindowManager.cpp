// Whether a window manager runs on the window's X display. Fullscreen on X is a request
// to the window manager; with none (a bare X server, a kiosk) nobody resizes the window,
// yet SDL takes the display's size as the window's and draws past its edges.
#include "SdlRenderImpl.h"

#if !defined(__EMSCRIPTEN__)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>

namespace {
// Xlib is already in the process (SDL's X11 driver loaded it); it is looked up, not linked.
struct Xlib {
    using InternAtom = unsigned long (*)(Display*, const char*, int);
    using GetProperty = int (*)(Display*, unsigned long, unsigned long, long, long, int, unsigned long,
                                unsigned long*, int*, unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    using RootWindow = unsigned long (*)(Display*);
    InternAtom internAtom = nullptr;
    GetProperty getProperty = nullptr;
    Free free = nullptr;
    RootWindow root = nullptr;
    bool Load() {
        void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return false;
        internAtom = reinterpret_cast<InternAtom>(dlsym(lib, "XInternAtom"));
        getProperty = reinterpret_cast<GetProperty>(dlsym(lib, "XGetWindowProperty"));
        free = reinterpret_cast<Free>(dlsym(lib, "XFree"));
        root = reinterpret_cast<RootWindow>(dlsym(lib, "XDefaultRootWindow"));
        return internAtom && getProperty && free && root;
    }
};
} // namespace

bool HasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true; // not X: the system itself places windows
    Xlib x;
    if (!x.Load()) return true;
    Display* dpy = info.info.x11.display;
    // A running window manager names its check window on the root window.
    unsigned long atom = x.internAtom(dpy, "_NET_SUPPORTING_WM_CHECK", 1);
    if (!atom) return false;
    unsigned long type = 0, count = 0, after = 0;
    int format = 0;
    unsigned char* data = nullptr;
    int rc = x.getProperty(dpy, x.root(dpy), atom, 0, 1, 0, XA_WINDOW, &type, &format, &count, &after, &data);
    bool found = rc == 0 && data && count == 1;
    if (data) x.free(data);
    return found;
}
#else
bool HasWindowManager(SDL_Window*) { return true; }
#endif
