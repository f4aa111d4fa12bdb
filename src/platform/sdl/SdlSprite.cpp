// Sprite loading: SVG kept as source and rasterized at the size it is drawn
// (one texture per size bucket), PNG decoded once.
#include "platform/sdl/SdlRender.h"

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace {
// Every path asked for through LoadSprite, with a null SpriteRef for one that failed to load.
// KeepWithinBudget walks this map too, so only rasters of sprites held here can be evicted for the
// shared memory limit.
std::unordered_map<std::string, SpriteRef>& Cache() {
    static std::unordered_map<std::string, SpriteRef> cache;
    return cache;
}

// Reads a length attribute of the root <svg> element ("100", "100px").
float SvgAttribute(const std::string& tag, const char* name) {
    // The leading space makes the match start at an attribute name, so asking for "width" does not
    // hit stroke-width="2". SvgSize turns other white space into spaces beforehand for this
    // reason.
    std::string key = std::string(" ") + name + "=";
    size_t at = tag.find(key);
    if (at == std::string::npos) return 0;
    at += key.size();
    if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return 0;
    // strtof stops at the first character that is not part of a number, so "100px" gives 100. Text
    // without a number gives 0, the same answer as a missing attribute.
    return std::strtof(tag.c_str() + at + 1, nullptr);
}

// Natural size the way NanoSVG sees it: width/height, else the viewBox.
bool SvgSize(const std::string& text, int& w, int& h) {
    // Only the opening tag is examined, up to the first '>', so a width on an inner element cannot
    // be mistaken for the picture's own.
    size_t start = text.find("<svg");
    if (start == std::string::npos) return false;
    size_t end = text.find('>', start);
    if (end == std::string::npos) return false;
    std::string tag = " " + text.substr(start + 4, end - start - 4);
    for (auto& c : tag)
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
    float fw = SvgAttribute(tag, "width"), fh = SvgAttribute(tag, "height");
    if (fw <= 0 || fh <= 0) {
        // Both width and height must be positive, otherwise both are replaced from the viewBox:
        // width="50" without a height and viewBox="0 0 24 12" gives 24 x 12.
        size_t vb = tag.find(" viewBox=");
        if (vb == std::string::npos) return false;
        float x, y;
        // The offset 10 skips the nine characters of " viewBox=" and the opening quote. The
        // separators are read with %* and are not counted, so success is exactly four numbers,
        // split by spaces or commas.
        if (std::sscanf(tag.c_str() + vb + 10, "%f%*[ ,]%f%*[ ,]%f%*[ ,]%f", &x, &y, &fw, &fh) != 4)
            return false;
    }
    if (fw <= 0 || fh <= 0) return false;
    w = int(std::lround(fw)), h = int(std::lround(fh));
    // A size below half a pixel rounds to 0 and counts as no size, which sends LoadUncached to its
    // fallback of rasterizing once.
    return w > 0 && h > 0;
}

// Where a size attribute (` width = "v"`, 'v' quoted too) that starts after the
// white space at `at` ends; 0 when none starts there.
size_t SizeAttributeEnd(const std::string& attrs, size_t at) {
    // The name must be followed by '=' and a quoted value, with white space allowed around the
    // '='. A longer name that merely begins with "width" fails the '=' test and is kept.
    for (std::string_view name : {"width", "height", "preserveAspectRatio"}) {
        if (attrs.compare(at, name.size(), name) != 0) continue;
        size_t i = at + name.size();
        while (i < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[i])))
            ++i;
        if (i >= attrs.size() || attrs[i] != '=') continue;
        ++i;
        while (i < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[i])))
            ++i;
        if (i >= attrs.size() || (attrs[i] != '"' && attrs[i] != '\'')) continue;
        size_t close = attrs.find(attrs[i], i + 1);
        if (close != std::string::npos) return close + 1;
    }
    return 0;
}

// Splits off the root <svg ...> tag's own size attributes and makes sure it has a
// viewBox, so any size can be asked for: width/height/preserveAspectRatio="none"
// make NanoSVG fill exactly w x h, stretched if need be.
bool SplitRoot(const std::string& text, int naturalW, int naturalH, Sprite::Data& d) {
    size_t start = text.find("<svg");
    if (start == std::string::npos) return false;
    size_t end = text.find('>', start);
    if (end == std::string::npos) return false;
    // For a self-closing root the '/' is left out of the attributes and put at the start of
    // svgTail, so attributes added at the end still land inside the tag.
    bool selfClosing = end > start && text[end - 1] == '/';
    std::string attrs = text.substr(start + 4, end - start - 4 - (selfClosing ? 1 : 0));
    std::string kept;
    for (size_t i = 0; i < attrs.size();) {
        // An attribute is looked for only after white space, and that white space goes with it. In
        // ` stroke-width="2" width="10"` the first stays, because '-' comes before its "width",
        // and the second is dropped. RenderSvg writes its own values, so a leftover here would
        // give the root two of the same attribute.
        size_t end = std::isspace(static_cast<unsigned char>(attrs[i])) ? SizeAttributeEnd(attrs, i + 1) : 0;
        if (end) {
            i = end;
        } else {
            kept += attrs[i++];
        }
    }
    attrs = std::move(kept);
    // Without a viewBox, a new width and height would change the canvas but not the scale of the
    // drawing. The natural size as viewBox keeps the whole picture in view at any raster size.
    if (attrs.find("viewBox") == std::string::npos)
        attrs += " viewBox=\"0 0 " + std::to_string(naturalW) + " " + std::to_string(naturalH) + "\"";
    d.svgHead = text.substr(0, start);
    d.svgAttributes = attrs;
    // The viewBox apart from the rest (a part is rasterized with a viewBox of its own).
    size_t vb = attrs.find("viewBox");
    size_t eq = vb == std::string::npos ? vb : attrs.find_first_not_of(" \t\r\n", vb + 7);
    if (eq != std::string::npos && attrs[eq] == '=') {
        size_t q = attrs.find_first_not_of(" \t\r\n", eq + 1);
        size_t close = q == std::string::npos ? q : attrs.find(attrs[q], q + 1);
        float* v = d.viewBox;
        if (close != std::string::npos && (attrs[q] == '"' || attrs[q] == '\'') &&
            std::sscanf(attrs.c_str() + q + 1, "%f%*[ ,]%f%*[ ,]%f%*[ ,]%f", &v[0], &v[1], &v[2], &v[3]) ==
                4 &&
            v[2] > 0 && v[3] > 0)
            d.svgOtherAttributes = attrs.substr(0, vb) + attrs.substr(close + 1);
        else
            v[2] = v[3] = 0;
    }
    d.svgTail = text.substr(end - (selfClosing ? 1 : 0));
    return true;
}

bool g_keepPixels = false;
constexpr size_t MAX_SIZES_PER_SPRITE = 8;
// All rasters together but a backdrop's part: beyond this the longest unused go (never one this frame drew),
// so pictures that pop in and pulse at many sizes do not pile up.
constexpr size_t RASTER_BYTES_MAX = size_t(8) << 20;
size_t g_rasterBytes = 0;
uint64_t g_frameStartClock = 0;
size_t Bytes(const SdlDraw::Tex& t) { return t.Usable() ? size_t(t.w) * size_t(t.h) * 4 : 0; }
constexpr int RASTER_BUDGET_PER_FRAME = 6;
int g_rasterBudget = RASTER_BUDGET_PER_FRAME;
uint64_t g_useClock = 0;
int g_rasterized = 0;
bool g_exact = false; // every size gets its own raster, whatever the frame's budget
uint64_t g_frame = 0; // the game frame being drawn: a new size every frame is an animation
// A size asked for in this many frames gets its own raster; before that, while the
// picture's size keeps changing (a pop-in, a pulse), it is drawn scaled from a step.
constexpr int FRAMES_TO_SETTLE = 3;
// Drawing on this thread: a size held this many frames in a row gets its own raster
// (and so does the size of a single change). A sixth of a second: longer than a slow
// pulse lingers at its largest and smallest, whose sizes come again in every beat;
// counted over the beats, these and the sizes between all got rasters of their own,
// pushed each other out, and the pulse rasterized anew in every beat for good.
constexpr int FRAMES_TO_HOLD = 10;
constexpr size_t ASKED_MAX = 64;

// The size step at or above v: 16 px times powers of 2^(1/3), so an animation from
// nothing to full screen rasterizes about 20 pictures instead of one per frame.
int SizeStep(int v) {
    if (v <= 16) return 16;
    // For v = 100: log2(100 / 16) * 3 is about 7.93, rounded up to k = 8, and 16 * 2^(8/3) gives
    // 102. The small subtraction keeps an exact step such as 32 from being pushed to the next one
    // by rounding error.
    double k = std::ceil(3 * std::log2(double(v) / 16) - 1e-9);
    // The clamp needs v to be at most 4096, which Pixels guarantees for the sizes passed in.
    return std::clamp(int(std::lround(16 * std::exp2(k / 3))), v, 4096);
}

bool Opaque(SDL_Surface* s) {
    // A format without an alpha mask cannot be transparent. With a mask, the pixels are read as
    // 32-bit values, so the surface must have four bytes per pixel; MakeTexture converts before
    // calling.
    if (!s->format->Amask) return true;
    if (SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    Uint32 amask = s->format->Amask;
    for (int y = 0; y < s->h && opaque; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & amask) != amask) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(s);
    return opaque;
}

// Does not take over src: the caller still frees it, or keeps it as SpriteTexture does with a
// PNG's bitmap. On failure the result may already carry a width and height, so test Usable() and
// not the size.
SdlDraw::Tex MakeTexture(SDL_Renderer* r, SDL_Surface* src, const std::string& file) {
    SdlDraw::Tex t;
    // The frame's own format: blits then need no per-pixel conversion.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) {
        Log::Error("cannot convert the picture of " + file + ": " + SDL_GetError());
        return t;
    }
    t.opaque = Opaque(s);
    t.w = s->w, t.h = s->h;
    if (g_keepPixels) {
        t.pixels = SdlDraw::MakePixels(SdlDraw::Premultiply(s));
        if (!t.pixels) Log::Error("cannot keep the pixels of " + file + ": " + SDL_GetError());
        SDL_FreeSurface(s);
        return t;
    }
    t.texture = SDL_CreateTextureFromSurface(r, s);
    if (!t.texture) Log::Error("cannot make a texture for " + file + ": " + SDL_GetError());
    if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
    return t;
}
} // namespace

Sprite::Data::~Data() {
    // A renderer destroys its textures along with itself, so they are destroyed here only while
    // the one that made them is still the live one. The bitmap is an ordinary surface and is freed
    // in either case.
    bool live = rendererSerial && rendererSerial == SdlDraw::LiveRendererSerial();
    for (auto& [_, t] : textures)
        SdlDraw::FreeTex(t, live);
    SdlDraw::FreeTex(part, live);
    if (bitmap) SDL_FreeSurface(bitmap);
}

namespace SdlDraw {
void FreeTex(Tex& t, bool textureToo) {
    if (t.budgeted) g_rasterBytes -= std::min(g_rasterBytes, Bytes(t));
    if (textureToo && t.texture) SDL_DestroyTexture(t.texture);
    t = Tex{};
}

void SetKeepPixels(bool keep) { g_keepPixels = keep; }

// Premultiplies in place and so spares a second surface. False means s was not touched and still
// belongs to the caller; true means s has been taken over, even when out ends up null, and must
// not be freed again.
bool TakePremultiplied(SDL_Surface* s, bool& opaque, PixelsRef& out) {
    Uint32 f = s->format->format;
    if ((f != SDL_PIXELFORMAT_ARGB8888 && f != SDL_PIXELFORMAT_ABGR8888) || SDL_MUSTLOCK(s)) return false;
    const bool swap = f == SDL_PIXELFORMAT_ABGR8888; // red and blue trade places
    opaque = true;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint32 c = row[x], a = c >> 24;
            if (swap) c = (c & 0xFF00FF00) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
            opaque = opaque && a == 255;
            // Red and blue are multiplied together in separate 16-bit lanes; the largest value,
            // 255 * 255 + 128 = 65153, cannot spill into its neighbour. The next steps divide by
            // 255 with rounding: 200 at alpha 128 gives 25600 + 128 = 25728, plus 25728 >> 8 =
            // 100, then >> 8 gives 100.
            Uint32 rb = ((c & 0xFF00FF) * a + 0x800080), g = ((c & 0x00FF00) * a + 0x008000);
            rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
            g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
            row[x] = (a << 24) | rb | g;
        }
    }
    if (!swap) {
        out = MakePixels(s);
        return true;
    }
    // The pixels are now in ARGB order but s still says ABGR, so a second surface describes the
    // same memory correctly. It borrows that memory, which is why s is handed to MakePixels along
    // with it.
    SDL_Surface* view =
        SDL_CreateRGBSurfaceWithFormatFrom(s->pixels, s->w, s->h, 32, s->pitch, SDL_PIXELFORMAT_ARGB8888);
    out = view ? MakePixels(view, s) : nullptr;
    if (!view) SDL_FreeSurface(s);
    return true;
}

// Returns a new surface and leaves argb unchanged for its owner, or null when none can be made.
// The input must already be ARGB8888; the arithmetic is the one in TakePremultiplied.
SDL_Surface* Premultiply(SDL_Surface* argb) {
    SDL_Surface* p = SDL_CreateRGBSurfaceWithFormat(0, argb->w, argb->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!p) return nullptr;
    for (int y = 0; y < argb->h; ++y) {
        auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(p->pixels) + y * p->pitch);
        for (int x = 0; x < argb->w; ++x) {
            Uint32 c = in[x], a = c >> 24;
            Uint32 rb = ((c & 0xFF00FF) * a + 0x800080), g = ((c & 0x00FF00) * a + 0x008000);
            rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
            g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
            out[x] = (a << 24) | rb | g;
        }
    }
    return p;
}

} // namespace SdlDraw

SpriteRef MissingSprite(const std::string& path) {
    auto s = std::make_shared<Sprite>();
    s->path = path;
    s->missing = true;
    // A nominal size, so that layout has something to work with. There is no data behind it, and
    // SpriteTexture and SpritePart return null for such a sprite.
    s->width = s->height = 100;
    return s;
}

namespace {
SpriteRef LoadUncached(const std::string& path) {
    auto file = Resources::Find(path, {".svg", ".png"});
    if (!file) {
        Log::Error("sprite not found: " + path + " (no .svg or .png under the assets folders)");
        return nullptr;
    }
    auto data = std::make_shared<Sprite::Data>();
    data->file = *file;
    std::string why;
    auto read = Resources::ReadText(*file, &why);
    if (!read) {
        Log::Error("cannot read sprite file " + *file + ": " + why);
        return nullptr;
    }
    std::string bytes = std::move(*read);
    auto sprite = std::make_shared<Sprite>();
    sprite->path = path;
    data->svg = file->size() > 4 && file->compare(file->size() - 4, 4, ".svg") == 0;
    if (data->svg) {
        if (bytes.find("<svg") == std::string::npos) {
            Log::Error("sprite is not a readable SVG (no <svg> element): " + *file);
            return nullptr;
        }
        if (!SvgSize(bytes, sprite->width, sprite->height)) {
            // No usable size attributes: let NanoSVG tell us by rasterizing once.
            SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
            SDL_Surface* s = rw ? IMG_LoadSVG_RW(rw) : nullptr;
            if (rw) SDL_RWclose(rw);
            if (!s || s->w <= 0 || s->h <= 0) {
                if (s) SDL_FreeSurface(s);
                Log::Error("sprite is not a readable SVG: " + *file);
                return nullptr;
            }
            sprite->width = s->w, sprite->height = s->h;
            SDL_FreeSurface(s);
        }
        if (!SplitRoot(bytes, sprite->width, sprite->height, *data)) {
            Log::Error("sprite is not a readable SVG: " + *file);
            return nullptr;
        }
        data->bytes = std::move(bytes);
    } else {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
        if (!s) {
            Log::Error("sprite is not a readable PNG: " + *file + " (" + SDL_GetError() + ")");
            return nullptr;
        }
        data->bitmap = s;
        sprite->width = s->w, sprite->height = s->h;
    }
    sprite->data = data;
    return sprite;
}
} // namespace

SpriteRef LoadSprite(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    // Failures are remembered too: one error line per path (ClearSpriteCache looks again).
    return cache[path] = LoadUncached(path);
}

SpriteRef LoadSpriteOrPlaceholder(const std::string& path) {
    if (auto s = LoadSprite(path)) return s;
    // The placeholder is not put in the cache: LoadSprite goes on returning null for this path,
    // and each call here makes a new placeholder.
    return MissingSprite(path);
}

// Drops only the cache's own references. A sprite still held elsewhere lives on with its rasters,
// while the next LoadSprite of its path reads the file again into a separate object.
void ClearSpriteCache() { Cache().clear(); }

int RenderSystem::PicturesRasterized() { return g_rasterized; }

namespace SdlDraw {
void SetExactRasters(bool exact) { g_exact = exact; }

// Textures made for an older renderer are gone with it.
void SameRenderer(Sprite::Data& d, uint64_t serial) {
    if (d.rendererSerial == serial) return;
    for (auto& [_, t] : d.textures)
        FreeTex(t, false); // the old renderer freed the textures
    d.textures.clear();
    FreeTex(d.part, false);
    d.rendererSerial = serial;
    // A new renderer draws afresh: sizes the old one missed tell nothing of an animation.
    d.held.clear();
    d.missAt = d.missBefore = Sprite::Data::NEVER;
}

// Whether a size the picture has no raster of is drawn scaled from its size step:
// while the picture misses sizes (one of the last frames did) and this one has not
// held yet.
bool DrawnFromStep(Sprite::Data& d, uint32_t key) {
    if (g_exact) return false;
    if (d.missAt != g_frame) d.missBefore = d.missAt, d.missAt = g_frame;
    if (d.textures.empty() || d.missBefore == Sprite::Data::NEVER ||
        g_frame - d.missBefore > uint64_t(FRAMES_TO_HOLD))
        return false;
    if (d.held.size() >= ASKED_MAX) // the sizes no frame asked for since the last
        std::erase_if(d.held, [](const auto& h) { return h.second.frame + 1 < g_frame; });
    Sprite::Data::Held& h = d.held[key];
    h.run = h.frame + 1 == g_frame ? h.run + 1 : h.frame == g_frame ? h.run : 1;
    h.frame = g_frame;
    return h.run < FRAMES_TO_HOLD;
}

// The SVG at iw x ih with the root attributes given (a viewBox among them); safe on
// any thread.
SDL_Surface* RenderSvg(const Sprite::Data& d, int iw, int ih, const std::string& attributes) {
    // The attributes follow the closing quote directly, so they must begin with white space, as
    // those from SplitRoot and PartAttributes do. The function only reads d, and `source` has to
    // outlive the stream that reads from it.
    std::string source = d.svgHead + "<svg width=\"" + std::to_string(iw) + "\" height=\"" +
                         std::to_string(ih) + "\" preserveAspectRatio=\"none\"" + attributes + d.svgTail;
    SDL_RWops* rw = SDL_RWFromConstMem(source.data(), int(source.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, iw, ih) : nullptr;
    if (rw) SDL_RWclose(rw);
    return s;
}

// The viewBox of the part `part` of the picture drawn fullW x fullH, with the other attributes.
std::string PartAttributes(const Sprite::Data& d, int fullW, int fullH, SDL_Rect part) {
    const float* v = d.viewBox;
    // Picture units per pixel. With viewBox 0 0 100 50 drawn at 400 x 200 both are 0.25, so the
    // part at 100,0 sized 200 x 100 gets the viewBox 25 0 50 25.
    float kx = v[2] / float(fullW), ky = v[3] / float(fullH);
    char box[160];
    std::snprintf(box, sizeof box, " viewBox=\"%.6f %.6f %.6f %.6f\"", v[0] + float(part.x) * kx,
                  v[1] + float(part.y) * ky, float(part.w) * kx, float(part.h) * ky);
    return box + d.svgOtherAttributes;
}

// Width in the upper 16 bits, height in the lower: 100 x 50 becomes 6553650. Pixels keeps both
// between 1 and 4096, so they fit and the key is never 0, which is left for a PNG's single
// texture.
uint32_t SizeKey(int w, int h) { return (uint32_t(w) << 16) | uint32_t(h); }
// The sign is dropped, so a negative size shares the raster of the positive one.
int Pixels(float v) { return std::clamp(int(std::lround(std::fabs(v))), 1, 4096); }

Tex Rasterize(SDL_Renderer* renderer, Sprite::Data& d, int iw, int ih, const std::string& attributes) {
    SDL_Surface* s = RenderSvg(d, iw, ih, attributes);
    ++g_rasterized;
    Tex t;
    if (!s) {
        Log::Error("cannot rasterize " + d.file + ": " + SDL_GetError());
        // Stays set for the life of the data: later requests return null at once instead of
        // parsing a broken picture every frame.
        d.failed = true; // logged once
        return t;
    }
    t.w = s->w, t.h = s->h;
    // When this succeeds the surface has been taken over, so only the other branch frees it.
    if (g_keepPixels && TakePremultiplied(s, t.opaque, t.pixels)) {
        if (!t.pixels) Log::Error("cannot keep the pixels of " + d.file + ": " + SDL_GetError());
    } else {
        t = MakeTexture(renderer, s, d.file);
        SDL_FreeSurface(s);
    }
    return t;
}

// Over the budget, the longest unused rasters go (never one this frame drew).
void KeepWithinBudget(uint64_t serial) {
    while (g_rasterBytes > RASTER_BYTES_MAX) {
        Tex* oldest = nullptr;
        bool oldestSpare = false;
        std::function<void()> drop;
        for (auto& [_, s] : Cache()) {
            if (!s || !s->data || s->data->rendererSerial != serial) continue;
            Sprite::Data* d = s->data.get();
            // A picture's other sizes go before any picture's only one: drawn again it
            // has a stand-in (the worker makes the size), without one the frame waits.
            bool spare = d->textures.size() > 1;
            for (auto at = d->textures.begin(); at != d->textures.end(); ++at)
                if (at->second.used < g_frameStartClock &&
                    (!oldest || spare > oldestSpare || (spare == oldestSpare && at->second.used < oldest->used)))
                    oldest = &at->second, oldestSpare = spare, drop = [d, at] { d->textures.erase(at); };
        }
        if (!oldest) break;
        FreeTex(*oldest, true);
        drop();
    }
}

// Keeps a new raster as the picture's own at `key` (the longest unused size goes when
// it has too many), within the budget of all rasters.
Tex* Keep(Sprite::Data& d, uint32_t key, Tex t, uint64_t serial) {
    if (d.textures.size() >= MAX_SIZES_PER_SPRITE) {
        auto oldest = std::min_element(d.textures.begin(), d.textures.end(),
                                       [](auto& a, auto& b) { return a.second.used < b.second.used; });
        SdlDraw::FreeTex(oldest->second, true);
        d.textures.erase(oldest);
    }
    t.used = ++g_useClock;
    t.budgeted = true;
    g_rasterBytes += Bytes(t);
    Tex* kept = &(d.textures[key] = t);
    KeepWithinBudget(serial);
    return kept;
}

bool AdoptRaster(Sprite::Data& d, uint64_t serial, Tex t) {
    ++g_rasterized;
    SameRenderer(d, serial);
    uint32_t key = SizeKey(t.w, t.h);
    if (d.textures.count(key)) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        return false;
    }
    Keep(d, key, t, serial);
    return true;
}

void PrewarmRaster(Sprite& sprite, float w, float h) {
    auto& d = sprite.data;
    if (!d || !d->svg || d->failed || d->prewarmed || !d->textures.empty()) return;
    d->prewarmed = QueueRaster(d, Pixels(w), Pixels(h), g_keepPixels);
}

// The raster nearest in size to iw x ih (a larger one first: scaled down it loses less).
Tex* Nearest(Sprite::Data& d, int iw, int ih) {
    Tex* best = nullptr;
    double bestScore = 0;
    for (auto& [_, t] : d.textures) {
        if (!t.Usable()) continue;
        double score = std::fabs(std::log(double(t.w) / iw)) + std::fabs(std::log(double(t.h) / ih));
        if (t.w < iw || t.h < ih) score *= 1.5;
        if (!best || score < bestScore) best = &t, bestScore = score;
    }
    return best;
}

void BeginFrameBudget() {
    g_rasterBudget = RASTER_BUDGET_PER_FRAME;
    // Requests raise the clock before stamping, so the first one of this frame gets exactly this
    // value. A smaller stamp therefore means the raster has not been used in this frame.
    g_frameStartClock = g_useClock + 1;
    g_frame = Time::FrameCount();
}

const Tex* SpriteTexture(SDL_Renderer* renderer, uint64_t serial, Sprite& sprite, float w, float h) {
    auto* d = sprite.data.get();
    if (!d || d->failed) return nullptr;
    SameRenderer(*d, serial);
    ++g_useClock;
    if (!d->svg) {
        auto it = d->textures.find(0);
        if (it == d->textures.end()) {
            if (!d->bitmap) return nullptr;
            it = d->textures.emplace(0, MakeTexture(renderer, d->bitmap, d->file)).first;
            it->second.budgeted = true;
            g_rasterBytes += Bytes(it->second);
        }
        it->second.used = g_useClock;
        return it->second.Usable() ? &it->second : nullptr;
    }
    int iw = Pixels(w), ih = Pixels(h);
    uint32_t key = SizeKey(iw, ih);
    if (auto it = d->textures.find(key); it != d->textures.end()) {
        it->second.used = g_useClock;
        return &it->second;
    }
    if (!g_exact && BackgroundRasters() && !d->textures.empty()) {
        // In a window the worker makes the size (a step of it while the size keeps
        // changing) and the nearest raster stands in, scaled, until it is in.
        // Asked again while the worker makes it: no new wish (the size is not animating).
        bool animating = d->lastMiss + 1 == g_frame && d->lastMissKey != key;
        d->lastMiss = g_frame, d->lastMissKey = key;
        if (d->asked.size() >= ASKED_MAX) d->asked.clear();
        int qw = iw, qh = ih;
        if (animating && ++d->asked[key] < FRAMES_TO_SETTLE) qw = SizeStep(iw), qh = SizeStep(ih);
        else d->asked.erase(key);
        if (!d->textures.count(SizeKey(qw, qh))) QueueRaster(sprite.data, qw, qh, g_keepPixels);
        Tex* stand = Nearest(*d, iw, ih);
        if (stand) stand->used = g_useClock;
        return stand;
    }
    // No raster of this size: drawn from its size step while the size moves.
    if (DrawnFromStep(*d, key)) {
        iw = SizeStep(iw), ih = SizeStep(ih);
        key = (uint32_t(iw) << 16) | uint32_t(ih);
        if (auto it = d->textures.find(key); it != d->textures.end()) {
            it->second.used = g_useClock;
            return &it->second;
        }
    }
    if (!g_exact && g_rasterBudget <= 0 && !d->textures.empty()) {
        // Over budget this frame: the closest size we have, scaled.
        Tex* best = nullptr;
        for (auto& [k, t] : d->textures)
            if (!best || std::abs(t.w - iw) < std::abs(best->w - iw)) best = &t;
        best->used = g_useClock;
        return best;
    }
    --g_rasterBudget;
    Tex t = Rasterize(renderer, *d, iw, ih, d->svgAttributes);
    if (!t.Usable()) return nullptr;
    return Keep(*d, key, t, serial);
}

const Tex* SpritePart(SDL_Renderer* renderer, uint64_t serial, Sprite& sprite, int fullW, int fullH,
                      SDL_Rect part) {
    auto* d = sprite.data.get();
    if (!d || d->failed || !d->svg || d->viewBox[2] <= 0 || part.w <= 0 || part.h <= 0) return nullptr;
    SameRenderer(*d, serial);
    ++g_useClock;
    std::array<int, 6> key{part.x, part.y, part.w, part.h, fullW, fullH};
    if (d->part.Usable() && d->partKey == key) {
        d->part.used = g_useClock;
        return &d->part;
    }
    Tex t = Rasterize(renderer, *d, part.w, part.h, PartAttributes(*d, fullW, fullH, part));
    if (!t.Usable()) return nullptr;
    t.pixels = Packed(t.pixels);
    // The one part of a backdrop on screen is kept outside the rasters' budget: it is
    // drawn under every frame, and counting it would push out everything else.
    FreeTex(d->part, true);
    t.used = g_useClock;
    d->part = t;
    d->partKey = key;
    return &d->part;
}
// Bands a picture is made in side by side: about a quarter of a million pixels each.
int BandCount(int w, int h) {
    constexpr long BAND_PIXELS = 1L << 18;
    return int(std::clamp<long>(long(w) * long(h) / BAND_PIXELS, 1, std::max(1, h / 8)));
}

namespace {
// One picture the first frame asks for, made off the frame.
struct PrefetchJob {
    Sprite::Data* d = nullptr;
    int w = 0, h = 0; // of the raster
    bool part = false;
    std::array<int, 6> key{};
    std::string attributes, error;
    SDL_Surface* raw = nullptr; // to be made a texture here
    Tex t;
    uint64_t cacheKey = 0;
    bool cached = false; // read back from the raster cache
};

// A band of a picture, made by whichever thread takes it.
struct PrefetchBand {
    size_t job;
    int y = 0, rows = 0;
    std::string attributes; // empty: the whole picture
    SDL_Surface* s = nullptr;
    std::string error;
    // A backdrop's band, premultiplied and packed where it can be: the whole picture's
    // pixels are then never held at once.
    PixelsRef pixels;
};

// The pictures not made yet, each once (a sprite asked for twice is made once).
std::vector<PrefetchJob> CollectPrefetchJobs(uint64_t serial, const std::vector<RasterRequest>& requests) {
    std::vector<PrefetchJob> jobs;
    for (const RasterRequest& r : requests) {
        Sprite::Data* d = r.sprite ? r.sprite->data.get() : nullptr;
        if (!d || d->failed || !d->svg) continue;
        SameRenderer(*d, serial);
        PrefetchJob j;
        j.d = d, j.w = Pixels(r.w), j.h = Pixels(r.h), j.part = r.part;
        if (r.part) {
            if (d->viewBox[2] <= 0 || d->part.Usable() || r.rect.w <= 0 || r.rect.h <= 0) continue;
            j.key = {r.rect.x, r.rect.y, r.rect.w, r.rect.h, j.w, j.h};
            j.attributes = PartAttributes(*d, j.w, j.h, r.rect);
            j.w = r.rect.w, j.h = r.rect.h;
        } else {
            if (!d->textures.empty()) continue;
            j.attributes = d->svgAttributes;
        }
        bool twice = std::any_of(jobs.begin(), jobs.end(),
                                 [&](const PrefetchJob& o) { return o.d == d && o.part == j.part; });
        if (!twice) jobs.push_back(std::move(j));
    }
    return jobs;
}

// Each picture read back from the raster cache where it can be; the rest cut in bands.
// In a window a big picture is made in bands side by side (the first frame waits for
// the biggest): the bands depend on its size alone, so a size always looks the same.
std::vector<PrefetchBand> PlanBands(std::vector<PrefetchJob>& jobs, bool useCache, bool& anyCached) {
    std::vector<PrefetchBand> bands;
    for (size_t i = 0; i < jobs.size(); ++i) {
        PrefetchJob& j = jobs[i];
        int count = BackgroundRasters() && j.d->viewBox[2] > 0 ? BandCount(j.w, j.h) : 1;
        if (useCache) {
            j.cacheKey = RasterCacheKey(*j.d, j.attributes, j.w, j.h, count);
            if ((j.t.pixels = ReadCachedRaster(j.cacheKey, j.w, j.h))) {
                j.t.w = j.w, j.t.h = j.h, j.t.opaque = j.t.pixels->opaque;
                j.cached = anyCached = true;
                continue;
            }
        }
        if (count == 1) {
            bands.push_back(PrefetchBand{i, 0, j.h, {}, nullptr, {}, {}});
            continue;
        }
        const int fullW = j.part ? j.key[4] : j.w, fullH = j.part ? j.key[5] : j.h;
        const int x0 = j.part ? j.key[0] : 0, y0 = j.part ? j.key[1] : 0;
        for (int k = 0; k < count; ++k) {
            int from = j.h * k / count, to = j.h * (k + 1) / count;
            bands.push_back(PrefetchBand{i, from, to - from,
                                         PartAttributes(*j.d, fullW, fullH, {x0, y0 + from, j.w, to - from}),
                                         nullptr, {}, {}});
        }
    }
    return bands;
}

// The bands made on up to `threads` threads, this one among them; `meanwhile` runs
// here while the helpers work.
void MakeBands(std::vector<PrefetchBand>& bands, const std::vector<PrefetchJob>& jobs, unsigned threads,
               const std::function<void()>& meanwhile) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < bands.size();) {
            PrefetchBand& b = bands[i];
            const PrefetchJob& j = jobs[b.job];
            b.s = RenderSvg(*j.d, j.w, b.rows, b.attributes.empty() ? j.attributes : b.attributes);
            if (!b.s) {
                b.error = SDL_GetError();
                continue;
            }
            bool opaque = false;
            if (j.part && g_keepPixels && !b.attributes.empty() && TakePremultiplied(b.s, opaque, b.pixels)) {
                b.s = nullptr;
                if (!b.pixels) b.error = "cannot keep the pixels";
                else b.pixels = Packed(b.pixels);
            }
        }
    };
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < std::min<size_t>(threads, bands.size()); ++k)
        helpers.emplace_back(work);
    if (meanwhile) meanwhile();
    work();
    for (auto& h : helpers)
        h.join();
}

// A backdrop's premultiplied bands [b, end) joined packed, or as one picture when some
// band would not pack.
void JoinPixelBands(PrefetchJob& j, const std::vector<PrefetchBand>& bands, size_t b, size_t end) {
    std::vector<PixelsRef> parts;
    for (size_t k = b; k < end; ++k)
        parts.push_back(bands[k].pixels);
    j.t.w = j.w, j.t.h = j.h;
    j.t.pixels = JoinPacked(parts);
    if (!j.t.pixels) {
        SDL_Surface* all = SDL_CreateRGBSurfaceWithFormat(0, j.w, j.h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (size_t k = b; all && k < end; ++k) {
            const struct Pixels& p = *bands[k].pixels; // the type, not the function
            if (!p.surface) Unpack(p, all, bands[k].y);
            for (int y = 0; p.surface && y < p.h; ++y)
                std::memcpy(static_cast<Uint8*>(all->pixels) + size_t(bands[k].y + y) * size_t(all->pitch),
                            static_cast<const Uint8*>(p.surface->pixels) + size_t(y) * size_t(p.surface->pitch),
                            size_t(j.w) * 4);
        }
        j.t.pixels = MakePixels(all);
    }
    if (j.t.pixels) j.t.opaque = j.t.pixels->opaque;
}

// The surfaces of the bands [b, end) copied into one; nullptr (the error kept) when it
// cannot be made.
SDL_Surface* JoinSurfaceBands(PrefetchJob& j, const std::vector<PrefetchBand>& bands, size_t b, size_t end) {
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, j.w, j.h, 32, bands[b].s->format->format);
    if (!whole) j.error = SDL_GetError();
    for (size_t k = b; whole && k < end; ++k)
        for (int y = 0; y < bands[k].rows; ++y)
            std::memcpy(static_cast<Uint8*>(whole->pixels) + size_t(bands[k].y + y) * size_t(whole->pitch),
                        static_cast<const Uint8*>(bands[k].s->pixels) + size_t(y) * size_t(bands[k].s->pitch),
                        size_t(j.w) * 4);
    return whole;
}

// One picture's bands [b, end) joined, then kept as pixels or left to be made a texture.
void JoinJobBands(PrefetchJob& j, const std::vector<PrefetchBand>& bands, size_t b, size_t end) {
    for (size_t k = b; k < end; ++k)
        if (!bands[k].error.empty() && j.error.empty()) j.error = bands[k].error;
    if (bands[b].pixels && j.error.empty()) {
        JoinPixelBands(j, bands, b, end);
        return;
    }
    SDL_Surface* whole = end - b == 1 ? bands[b].s : nullptr;
    if (!whole && j.error.empty()) whole = JoinSurfaceBands(j, bands, b, end);
    if (end - b > 1)
        for (size_t k = b; k < end; ++k)
            if (bands[k].s) SDL_FreeSurface(bands[k].s);
    if (!whole) return;
    j.t.w = whole->w, j.t.h = whole->h;
    if (!g_keepPixels || !TakePremultiplied(whole, j.t.opaque, j.t.pixels)) j.raw = whole;
}

// The bands of each picture (they lie in the jobs' order) joined.
void JoinBands(std::vector<PrefetchJob>& jobs, const std::vector<PrefetchBand>& bands) {
    for (size_t i = 0, b = 0; i < jobs.size(); ++i) {
        PrefetchJob& j = jobs[i];
        if (j.cached || !j.d) continue;
        size_t end = b;
        while (end < bands.size() && bands[end].job == i)
            ++end;
        JoinJobBands(j, bands, b, end);
        b = end;
    }
}

// Each made picture kept on its sprite as the frame would have kept it (and written to
// the raster cache); a failed one logged once.
void KeepPrefetched(SDL_Renderer* renderer, std::vector<PrefetchJob>& jobs, bool useCache) {
    for (PrefetchJob& j : jobs) {
        if (!j.d) continue;
        ++g_rasterized;
        if (!j.error.empty()) {
            Log::Error("cannot rasterize " + j.d->file + ": " + j.error);
            j.d->failed = true; // logged once
            continue;
        }
        if (j.raw) {
            j.t = MakeTexture(renderer, j.raw, j.d->file);
            SDL_FreeSurface(j.raw);
        } else if (!j.t.pixels) {
            Log::Error("cannot keep the pixels of " + j.d->file);
        }
        if (!j.t.Usable()) continue;
        j.t.used = ++g_useClock;
        j.t.budgeted = !j.part;
        if (!j.part) g_rasterBytes += Bytes(j.t);
        if (j.part) {
            j.t.pixels = Packed(j.t.pixels);
            FreeTex(j.d->part, true);
            j.d->part = j.t;
            j.d->partKey = j.key;
        } else {
            j.d->textures[SizeKey(j.w, j.h)] = j.t;
        }
        if (useCache && !j.cached) WriteCachedRaster(j.cacheKey, j.t.pixels);
    }
}
} // namespace

void PrefetchFirstRasters(SDL_Renderer* renderer, uint64_t serial, const std::vector<RasterRequest>& requests,
                          unsigned threads, const std::function<void()>& meanwhile) {
    std::vector<PrefetchJob> jobs = CollectPrefetchJobs(serial, requests);
    if (threads < 2 || jobs.empty()) return; // drawn one by one as usual
    std::sort(jobs.begin(), jobs.end(),
              [](const PrefetchJob& a, const PrefetchJob& b) { return a.w * a.h > b.w * b.h; });
    // A composed window reads what an earlier launch made of the same picture at the same size.
    const bool useCache = g_keepPixels && BackgroundRasters() && RasterCacheOn();
    bool anyCached = false;
    std::vector<PrefetchBand> bands = PlanBands(jobs, useCache, anyCached);
    if (bands.size() < 2 && !anyCached) return;
    if (bands.size() < 2) { // the one left is made in the frame as usual
        for (PrefetchJob& j : jobs)
            if (!j.cached) j.d = nullptr;
        bands.clear();
    }
    MakeBands(bands, jobs, threads, meanwhile);
    JoinBands(jobs, bands);
    KeepPrefetched(renderer, jobs, useCache);
    KeepWithinBudget(serial);
}
} // namespace SdlDraw
