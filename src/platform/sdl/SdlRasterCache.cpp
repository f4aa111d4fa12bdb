// Finished rasters kept on disk between launches, as games keep their shader caches:
// the start screen's big pictures are read back (a few milliseconds) instead of being
// rasterized again (most of the first frame). A file is named by a hash of the SVG's
// bytes, the root attributes it was made with (a part's viewBox among them), its size
// and its bands, so a changed picture never finds an old raster. Files are written on a
// thread of their own, whole or not at all, and the folder is kept under a size bound
// (the least recently used go). A file that is short, damaged or of another version is
// a miss, never a picture. In a window only: headless runs never look here.
#include "platform/sdl/SdlRender.h"

#include "platform/FileLayer.h"
#include "platform/Log.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
constexpr char MAGIC[8] = {'T', 'W', 'K', 'R', 'A', 'S', 'T', '1'};
constexpr int MAX_SIDE = 16384;
// A raster file larger than this is no raster of ours (a 4096 x 4096 picture whole).
constexpr size_t MAX_FILE = size_t(MAX_SIDE) * 4096 * 4;

enum Kind : uint32_t { WHOLE = 0, PACKED = 1 };

struct Header {
    char magic[8];
    uint64_t key;
    uint32_t kind;
    int32_t w, h;
    uint32_t opaque;
    int32_t content[4];
    uint32_t runs;
    uint32_t reserved;
    uint64_t payload;
    uint64_t check; // over the header before it and the payload
};
static_assert(sizeof(Header) == 72);

// A fast 64-bit hash, eight bytes a step: a file's check and its name's key.
struct Hash64 {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    void Word(uint64_t v) {
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t v;
            std::memcpy(&v, b + i, 8);
            Word(v);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, b + i, n - i);
        Word(tail ^ (uint64_t(n) << 56));
    }
};

uint64_t Check(const Header& hd, const char* payload, size_t n) {
    Hash64 c;
    c.Bytes(&hd, offsetof(Header, check));
    c.Bytes(payload, n);
    return c.h;
}

struct Write {
    std::string name;
    uint64_t key = 0;
    SdlDraw::PixelsRef pixels; // serialized on the writer, never changed meanwhile
};

struct Cache {
    std::mutex m;
    std::condition_variable wake, idle;
    std::deque<Write> queue;
    bool busy = false, started = false;
    std::string folder;
    size_t maxBytes = SdlDraw::RASTER_CACHE_MAX_BYTES;
    uint64_t hits = 0;
};
// Never destroyed: the writer may still be writing while the process exits.
Cache& C() {
    static Cache* c = new Cache;
    return *c;
}

void Put(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }

bool Serialize(const SdlDraw::Pixels& p, uint64_t key, std::string& out) {
    Header hd{};
    std::memcpy(hd.magic, MAGIC, 8);
    hd.key = key, hd.w = p.w, hd.h = p.h, hd.opaque = p.opaque;
    hd.content[0] = p.content.x, hd.content[1] = p.content.y, hd.content[2] = p.content.w,
    hd.content[3] = p.content.h;
    std::string body;
    if (p.surface) {
        if (p.surface->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(p.surface)) return false;
        hd.kind = WHOLE;
        body.reserve(size_t(p.w) * size_t(p.h) * 4);
        for (int y = 0; y < p.h; ++y)
            Put(body, static_cast<const Uint8*>(p.surface->pixels) + size_t(y) * size_t(p.surface->pitch),
                size_t(p.w) * 4);
    } else {
        if (p.rowStart.size() != size_t(p.h) + 1 || p.colours.size() != p.runs.size()) return false;
        hd.kind = PACKED;
        hd.runs = uint32_t(p.runs.size());
        Put(body, p.rowStart.data(), p.rowStart.size() * 4);
        for (const auto& r : p.runs) {
            int32_t v[3] = {r.from, r.to, r.opaque ? 1 : 0};
            Put(body, v, sizeof v);
        }
        Put(body, p.colours.data(), p.colours.size() * 4);
    }
    hd.payload = body.size();
    hd.check = Check(hd, body.data(), body.size());
    out.clear();
    out.reserve(sizeof hd + body.size());
    Put(out, &hd, sizeof hd);
    out += body;
    return true;
}

// Keeps the folder's files within the bound: the least recently used go first.
void KeepWithinBound(const std::string& folder, size_t maxBytes) {
    struct Entry {
        fs::path path;
        size_t size;
        fs::file_time_type time;
    };
    std::vector<Entry> files;
    size_t total = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code e;
        if (!it->is_regular_file(e) || it->is_symlink(e)) continue; // a link is not ours to count or remove
        size_t size = size_t(it->file_size(e));
        if (e) continue;
        auto time = it->last_write_time(e);
        if (e) continue;
        files.push_back({it->path(), size, time});
        total += size;
    }
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    for (const Entry& f : files) {
        if (total <= maxBytes) break;
        std::error_code e;
        if (fs::remove(f.path, e)) total -= f.size;
    }
}

void Run() {
    Cache& c = C();
    for (;;) {
        Write w;
        std::string folder;
        size_t maxBytes;
        {
            std::unique_lock lock(c.m);
            c.busy = false;
            c.idle.notify_all();
            c.wake.wait(lock, [&] { return !c.queue.empty(); });
            w = std::move(c.queue.front());
            c.queue.pop_front();
            c.busy = true;
            folder = c.folder, maxBytes = c.maxBytes;
        }
        if (folder.empty()) continue;
        std::string bytes, error;
        if (!w.pixels || !Serialize(*w.pixels, w.key, bytes)) continue;
        w.pixels.reset();
        if (bytes.size() > maxBytes) continue; // would push out everything else
        std::error_code ec;
        fs::create_directories(folder, ec);
        // Not synced: a file cut short by a power cut fails its check and is a miss.
        FileLayer files; // its own: the shared one's last error belongs to the store's thread
        if (!WriteFileAtomic(files, folder + "/" + w.name, bytes, error, false)) {
            Log::Warning("cannot keep a raster in " + folder + ": " + error);
            continue;
        }
        KeepWithinBound(folder, maxBytes);
    }
}

void Enqueue(Write w) {
    Cache& c = C();
    std::lock_guard lock(c.m);
    c.queue.push_back(std::move(w));
    if (!c.started) {
        c.started = true;
        std::thread(Run).detach();
    }
    c.wake.notify_one();
}
} // namespace

namespace SdlDraw {
void SetRasterCache(const std::string& folder, size_t maxBytes) {
#ifdef __EMSCRIPTEN__
    (void)folder, (void)maxBytes; // the browser keeps its own caches; the store is for progress
#else
    Cache& c = C();
    std::lock_guard lock(c.m);
    c.folder = folder;
    c.maxBytes = maxBytes;
#endif
}

bool RasterCacheOn() {
    Cache& c = C();
    std::lock_guard lock(c.m);
    return !c.folder.empty();
}

uint64_t RasterCacheHits() {
    Cache& c = C();
    std::lock_guard lock(c.m);
    return c.hits;
}

uint64_t RasterCacheKey(const Sprite::Data& d, const std::string& attributes, int w, int h, int bands) {
    Hash64 k;
    k.Bytes(MAGIC, sizeof MAGIC);
    k.Word(d.bytes.size()), k.Bytes(d.bytes.data(), d.bytes.size());
    k.Word(attributes.size()), k.Bytes(attributes.data(), attributes.size());
    k.Word(uint64_t(uint32_t(w)) << 32 | uint32_t(h));
    k.Word(uint64_t(bands));
    return k.h;
}

static std::string FileName(uint64_t key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.raster", static_cast<unsigned long long>(key));
    return name;
}

// A whole picture's pixels, row after row.
static PixelsRef ReadWholeRaster(const char* body, size_t n, int w, int h) {
    if (n != size_t(w) * size_t(h) * 4) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch), body + size_t(y) * size_t(w) * 4,
                    size_t(w) * 4);
    return MakePixels(s);
}

// A packed picture: its rows' starts, its runs and their colours, each checked.
static PixelsRef ReadPackedRaster(const Header& hd, const char* body, size_t n, int w, int h, SDL_Rect content) {
    const size_t runs = hd.runs;
    if (n != (size_t(h) + 1) * 4 + runs * 12 + runs * 4) return nullptr;
    auto p = std::make_shared<Pixels>();
    p->w = w, p->h = h, p->opaque = hd.opaque != 0, p->content = content;
    p->rowStart.resize(size_t(h) + 1);
    std::memcpy(p->rowStart.data(), body, p->rowStart.size() * 4);
    body += p->rowStart.size() * 4;
    if (p->rowStart.front() != 0 || p->rowStart.back() != runs) return nullptr;
    for (size_t y = 0; y < size_t(h); ++y)
        if (p->rowStart[y] > p->rowStart[y + 1]) return nullptr;
    p->runs.resize(runs);
    for (size_t i = 0; i < runs; ++i) {
        int32_t v[3];
        std::memcpy(v, body + i * 12, sizeof v);
        if (v[0] < 0 || v[0] >= v[1] || v[1] > w) return nullptr;
        p->runs[i] = {v[0], v[1], v[2] != 0};
    }
    body += runs * 12;
    p->colours.resize(runs);
    std::memcpy(p->colours.data(), body, runs * 4);
    return AdoptPacked(std::move(p));
}

PixelsRef ReadCachedRaster(uint64_t key, int w, int h) {
    std::string folder;
    {
        Cache& c = C();
        std::lock_guard lock(c.m);
        folder = c.folder;
    }
    if (folder.empty() || w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return nullptr;
    const std::string path = folder + "/" + FileName(key);
    std::string bytes;
    FileLayer files; // its own: read on the frame's and the worker's threads
    if (files.Read(path, bytes, MAX_FILE) != FileLayer::ReadResult::Ok) return nullptr;
    Header hd;
    if (bytes.size() < sizeof hd) return nullptr;
    std::memcpy(&hd, bytes.data(), sizeof hd);
    const char* body = bytes.data() + sizeof hd;
    const size_t n = bytes.size() - sizeof hd;
    if (std::memcmp(hd.magic, MAGIC, 8) != 0 || hd.key != key || hd.w != w || hd.h != h || hd.payload != n ||
        hd.check != Check(hd, body, n))
        return nullptr;
    const SDL_Rect content{hd.content[0], hd.content[1], hd.content[2], hd.content[3]};
    if (content.x < 0 || content.y < 0 || content.w < 0 || content.h < 0 || content.x + content.w > w ||
        content.y + content.h > h)
        return nullptr;
    PixelsRef out;
    if (hd.kind == WHOLE) out = ReadWholeRaster(body, n, w, h);
    else if (hd.kind == PACKED) out = ReadPackedRaster(hd, body, n, w, h, content);
    if (out) {
        // Used now: the bound removes the least recently used first.
        utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
        Cache& c = C();
        std::lock_guard lock(c.m);
        ++c.hits;
    }
    return out;
}

void WriteCachedRaster(uint64_t key, const PixelsRef& pixels) {
    if (!pixels || !RasterCacheOn()) return;
    Enqueue(Write{FileName(key), key, pixels});
}

bool FinishRasterCacheWrites(int timeoutMs) {
    Cache& c = C();
    std::unique_lock lock(c.m);
    return c.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return c.queue.empty() && !c.busy; });
}
} // namespace SdlDraw
