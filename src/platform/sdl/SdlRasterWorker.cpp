// Pictures rasterized off the frame: in a window, a size of a picture that has no
// raster yet is made on a worker thread while the frame draws the nearest raster the
// picture has, scaled; the frame only takes finished rasters over (the upload).
// Headless runs and held frames rasterize in the frame, so their pixels never depend
// on how fast the worker was.
#include "platform/sdl/SdlRender.h"

#include "platform/Log.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#ifdef __linux__
#include <sched.h>
#endif

namespace {
struct Job {
    std::shared_ptr<Sprite::Data> d; // moved, never let go on the worker
    int w = 0, h = 0;
    bool keepPixels = false;
    SDL_Surface* surface = nullptr; // ARGB8888, for a texture
    SdlDraw::PixelsRef pixels;      // premultiplied, for a composed frame
    bool opaque = false;
    std::string error;
};

// More waiting than this and the oldest wishes go: a picture pulsing through sizes
// asks for new ones faster than they matter.
constexpr size_t QUEUE_MAX = 48;

struct Worker {
    std::mutex m;
    std::condition_variable wake;
    std::deque<Job> queue;
    std::vector<Job> done;
    std::set<std::pair<const Sprite::Data*, uint32_t>> wanted; // queued or being made
    bool started = false;
};

// Never destroyed: the thread may still be rasterizing while the process exits.
Worker& W() {
    static Worker* w = new Worker;
    return *w;
}

bool g_on = false;
uint64_t g_arrived = 0;

uint32_t Key(int w, int h) { return (uint32_t(w) << 16) | uint32_t(h); }

bool IsOpaque(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 255) return false;
    }
    return true;
}

void Make(Job& j) {
    // A picture made whole at this size by an earlier launch is read back (made in one band).
    const bool cached = j.keepPixels && SdlDraw::RasterCacheOn();
    const uint64_t key = cached ? SdlDraw::RasterCacheKey(*j.d, j.d->svgAttributes, j.w, j.h, 1) : 0;
    if (cached && (j.pixels = SdlDraw::ReadCachedRaster(key, j.w, j.h))) {
        j.opaque = j.pixels->opaque;
        return;
    }
    SDL_Surface* s = SdlDraw::RenderSvg(*j.d, j.w, j.h, j.d->svgAttributes);
    if (!s) {
        j.error = SDL_GetError();
        return;
    }
    if (j.keepPixels && SdlDraw::TakePremultiplied(s, j.opaque, j.pixels)) {
        if (!j.pixels) j.error = SDL_GetError();
        else if (cached) SdlDraw::WriteCachedRaster(key, j.pixels);
        return;
    }
    j.surface = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!j.surface) {
        j.error = SDL_GetError();
        return;
    }
    j.opaque = IsOpaque(j.surface);
}

void Run() {
    Worker& w = W();
    for (;;) {
        Job j;
        {
            std::unique_lock lock(w.m);
            w.wake.wait(lock, [&] { return !w.queue.empty(); });
            j = std::move(w.queue.front());
            w.queue.pop_front();
        }
        Make(j);
        {
            std::lock_guard lock(w.m);
            w.done.push_back(std::move(j));
        }
        // Wakes a window that sleeps until input: the frame takes the raster over.
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        SDL_PushEvent(&e);
    }
}
} // namespace

namespace SdlDraw {
unsigned UsableCores() {
#ifdef __EMSCRIPTEN__
    return 1; // the browser build has no threads
#elif defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

void SetBackgroundRasters(bool on) { g_on = on && UsableCores() > 1; }
bool BackgroundRasters() { return g_on; }
uint64_t RastersArrived() { return g_arrived; }

bool QueueRaster(const std::shared_ptr<Sprite::Data>& d, int w, int h, bool keepPixels) {
    if (!g_on || !d || !d->svg || d->failed) return false;
    Worker& wk = W();
    std::lock_guard lock(wk.m);
    if (!wk.wanted.insert({d.get(), Key(w, h)}).second) return true;
    if (wk.queue.size() >= QUEUE_MAX) {
        const Job& old = wk.queue.front();
        wk.wanted.erase({old.d.get(), Key(old.w, old.h)});
        wk.queue.pop_front(); // let go here, on the frame's thread
    }
    Job j;
    j.d = d, j.w = w, j.h = h, j.keepPixels = keepPixels;
    wk.queue.push_back(std::move(j));
    if (!wk.started) {
        wk.started = true;
        std::thread(Run).detach();
    }
    wk.wake.notify_one();
    return true;
}

bool RasterQueued(const Sprite::Data* d, int w, int h) {
    Worker& wk = W();
    std::lock_guard lock(wk.m);
    return wk.wanted.count({d, Key(w, h)}) != 0;
}

void TakeFinishedRasters(SDL_Renderer* renderer, uint64_t serial) {
    std::vector<Job> done;
    {
        Worker& wk = W();
        std::lock_guard lock(wk.m);
        if (wk.done.empty()) return;
        done.swap(wk.done);
        for (const Job& j : done)
            wk.wanted.erase({j.d.get(), Key(j.w, j.h)});
    }
    for (Job& j : done) {
        if (!g_on) { // asked by a window that is gone: a headless frame rasterizes its own
            if (j.surface) SDL_FreeSurface(j.surface);
            continue;
        }
        Tex t;
        t.w = j.w, t.h = j.h, t.opaque = j.opaque;
        if (!j.error.empty()) {
            Log::Error("cannot rasterize " + j.d->file + ": " + j.error);
            j.d->failed = true; // logged once
        } else if (j.pixels) {
            t.pixels = std::move(j.pixels);
        } else if (j.surface && renderer) {
            t.texture = SDL_CreateTextureFromSurface(renderer, j.surface);
            if (t.texture)
                SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            else
                Log::Error("cannot make a texture for " + j.d->file + ": " + SDL_GetError());
        }
        if (j.surface) SDL_FreeSurface(j.surface);
        if (t.Usable() && AdoptRaster(*j.d, serial, t)) ++g_arrived;
    }
}
} // namespace SdlDraw
