// Composing the headless frame from premultiplied pixels: clipped blits with an
// optional tint, fills, and the resampled / rotated copies the renderer caches.
// Integer maths only, so a clipped redraw of a part equals a whole redraw.
#include "platform/sdl/SdlRender.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {
// Keeps images as premultiplied ARGB pixels with a list of covered runs for each row, and blends
// them into a frame. MakePixels indexes a surface once, and Scaled and Rotated pass their results
// through it. Packed swaps the surface for runs of one colour each, JoinPacked stacks such images
// as bands and Unpack writes one back as pixels. Blit walks the runs alone, so clear stretches
// between them cost nothing. This counter gives each newly built or adopted image its own number,
// and is atomic so that threads can draw from it at once.
std::atomic<uint64_t> g_nextGen{1};

// The pitch is in bytes and may include padding, so the step is taken on a byte pointer before the
// cast.
inline Uint32* Row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

// dst = src + dst * (1 - a), two channels at a time (src premultiplied).
inline Uint32 Over(Uint32 c, Uint32 o) {
    Uint32 a = c >> 24;
    if (a == 255) return c;
    if (a == 0) return o;
    Uint32 inv = 255 - a;
    // Each channel has a 16-bit lane: at most 255 * 255 + 128 = 65153, so nothing carries into its
    // neighbour. The shift and add divide by 255 with rounding: 200 under inv 127 gives 25528,
    // plus 99, shifted to 100.
    Uint32 rb = (o & 0xFF00FF) * inv + 0x800080, ag = ((o >> 8) & 0xFF00FF) * inv + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    ag = (ag + ((ag >> 8) & 0xFF00FF)) & 0xFF00FF00;
    // A plain add cannot overflow a channel: a premultiplied source channel is at most a, and what
    // is left of the destination is at most 255 - a.
    return c + (rb | ag);
}

inline Uint32 Mul255(Uint32 v, Uint32 k) { // v * k / 255, rounded
    Uint32 t = v * k + 128;
    return (t + (t >> 8)) >> 8;
}

bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that only touch share no pixel, so they count as apart, and out is left
    // untouched.
    if (x0 >= x1 || y0 >= y1) return false;
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

SDL_Surface* NewSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
}
} // namespace

namespace SdlDraw {
// Both surfaces belong to this object; a packed image has neither.
Pixels::~Pixels() {
    if (surface) SDL_FreeSurface(surface);
    if (owner) SDL_FreeSurface(owner);
}

namespace {
// Short opaque stretches are blended and short gaps bridged: fewer, longer runs.
constexpr int SHORT_RUN = 8;

// The end of the covered stretch of row `r` that starts at `x`, bridging short gaps.
int CoveredEnd(const Uint32* r, int w, int x) {
    int end = x;
    while (end < w) {
        if ((r[end] >> 24) != 0) {
            ++end;
            continue;
        }
        int gap = end;
        while (gap < w && gap - end < SHORT_RUN && (r[gap] >> 24) == 0)
            ++gap;
        // A gap of 7 clear pixels is bridged and one of 8 ends the stretch. A gap reaching the
        // row's end is not bridged, so a run never trails off into clear pixels. Bridged pixels do
        // no harm, as blending alpha 0 leaves the destination alone.
        if (gap < w && gap - end < SHORT_RUN) {
            end = gap;
            continue;
        }
        break;
    }
    return end;
}

// The runs of a covered stretch [x, end): opaque stretches long enough are copied,
// everything between is blended.
void AddStretchRuns(std::vector<Pixels::Run>& runs, const Uint32* r, int x, int end) {
    // blendFrom marks where the pending blended run began. With 3 soft, 10 opaque and 2 soft
    // pixels from 0 the runs are 0-3 blended, 3-13 copied, 13-15 blended; with only 7 opaque ones
    // it is a single blended run.
    int at = x, blendFrom = x;
    while (at < end) {
        if ((r[at] >> 24) != 255) {
            ++at;
            continue;
        }
        int o = at;
        while (o < end && (r[o] >> 24) == 255)
            ++o;
        if (o - at >= SHORT_RUN) {
            if (blendFrom < at) runs.push_back({blendFrom, at, false});
            runs.push_back({at, o, true});
            blendFrom = o;
        }
        at = o;
    }
    if (blendFrom < end) runs.push_back({blendFrom, end, false});
}

void FindRuns(Pixels& p, SDL_Surface* s) {
    p.rowStart.reserve(size_t(s->h) + 1);
    for (int y = 0; y < s->h; ++y) {
        p.rowStart.push_back(uint32_t(p.runs.size()));
        const Uint32* r = Row(s, y);
        int x = 0;
        while (x < s->w) {
            while (x < s->w && (r[x] >> 24) == 0)
                ++x;
            if (x >= s->w) break;
            int end = CoveredEnd(r, s->w, x);
            AddStretchRuns(p.runs, r, x, end);
            x = end;
        }
    }
    // One entry past the last row, so the runs of row y are those from rowStart[y] up to
    // rowStart[y + 1], equal when the row is empty.
    p.rowStart.push_back(uint32_t(p.runs.size()));
}

// The box the runs cover (empty when none).
SDL_Rect RunsContent(const Pixels& p) {
    // The box starts inside out, so an image without runs fails the test at the end and comes out
    // empty.
    int cx0 = p.w, cy0 = p.h, cx1 = 0, cy1 = 0;
    for (int y = 0; y < p.h; ++y) {
        uint32_t a = p.rowStart[size_t(y)], e = p.rowStart[size_t(y) + 1];
        if (a == e) continue;
        cy0 = std::min(cy0, y), cy1 = y + 1;
        // Runs are stored left to right, so the first and the last give the row's extent.
        cx0 = std::min(cx0, p.runs[a].from), cx1 = std::max(cx1, p.runs[e - 1].to);
    }
    return cx0 < cx1 ? SDL_Rect{cx0, cy0, cx1 - cx0, cy1 - cy0} : SDL_Rect{0, 0, 0, 0};
}

// Every row one opaque run, edge to edge.
bool RunsOpaque(const Pixels& p) {
    // An image narrower than SHORT_RUN is reported as not opaque even if every pixel is, because
    // its rows are stored as blended runs. That errs on the careful side.
    bool opaque = true;
    for (int y = 0; y < p.h && opaque; ++y) {
        uint32_t a = p.rowStart[size_t(y)], e = p.rowStart[size_t(y) + 1];
        opaque = e == a + 1 && p.runs[a].opaque && p.runs[a].from == 0 && p.runs[a].to == p.w;
    }
    return opaque;
}
} // namespace

// Takes ownership of both surfaces, even when s is null, so callers can pass on a failed
// allocation unchecked. The runs are found only here: pixels changed later would no longer match
// them.
PixelsRef MakePixels(SDL_Surface* s, SDL_Surface* owner) {
    if (!s) {
        if (owner) SDL_FreeSurface(owner);
        return nullptr;
    }
    auto p = std::make_shared<Pixels>();
    p->surface = s;
    p->owner = owner;
    p->w = s->w, p->h = s->h;
    p->gen = g_nextGen++;
    FindRuns(*p, s);
    p->content = RunsContent(*p);
    p->opaque = RunsOpaque(*p);
    return p;
}

PixelsRef Packed(const PixelsRef& src) {
    if (!src || !src->surface) return src;
    // Worth it only where stretches of one colour are long (a backdrop of flat shapes).
    size_t stretches = 0;
    for (int y = 0; y < src->h; ++y) {
        const Uint32* r = Row(src->surface, y);
        for (int x = 1; x < src->w; ++x)
            stretches += r[x] != r[x - 1];
        ++stretches;
        // Gives up once stretches would average under 16 pixels: a 100 x 100 image stops at the
        // 626th. The count is held against the whole area, so a busy image is dropped before all
        // its rows are read.
        if (stretches * 16 > size_t(src->w) * size_t(src->h)) return src;
    }
    auto p = std::make_shared<Pixels>();
    p->w = src->w, p->h = src->h, p->opaque = src->opaque, p->content = src->content;
    p->gen = g_nextGen++;
    p->runs.reserve(stretches), p->colours.reserve(stretches), p->rowStart.reserve(size_t(src->h) + 1);
    for (int y = 0; y < src->h; ++y) {
        p->rowStart.push_back(uint32_t(p->runs.size()));
        const Uint32* r = Row(src->surface, y);
        for (int x = 0; x < src->w;) {
            int end = x + 1;
            while (end < src->w && r[end] == r[x])
                ++end;
            // Clear stretches get no run. runs and colours grow together, so one index serves
            // both.
            if (r[x] >> 24) p->runs.push_back({x, end, (r[x] >> 24) == 255}), p->colours.push_back(r[x]);
            x = end;
        }
    }
    p->rowStart.push_back(uint32_t(p->runs.size()));
    return p;
}

// Numbers an image whose packed fields are already filled in; it must not be null.
PixelsRef AdoptPacked(std::shared_ptr<Pixels> packed) {
    packed->gen = g_nextGen++;
    return packed;
}

// Bands go top to bottom and must all be packed and equally wide, otherwise the result is null.
PixelsRef JoinPacked(const std::vector<PixelsRef>& bands) {
    auto p = std::make_shared<Pixels>();
    p->w = bands.empty() ? 0 : bands[0]->w;
    p->opaque = true;
    int cx0 = p->w, cy0 = 0, cx1 = 0, cy1 = 0;
    bool any = false;
    for (const PixelsRef& b : bands) {
        if (b->surface || b->w != p->w) return nullptr;
        // A band counts its runs from 0, so they are shifted by those already joined: after 5
        // runs, a row starting at 3 starts at 8. This must precede the insert below, which changes
        // the shift. The band's closing entry is left out, as the next band or the final push
        // supplies it.
        for (int y = 0; y < b->h; ++y)
            p->rowStart.push_back(uint32_t(p->runs.size()) + b->rowStart[size_t(y)]);
        p->runs.insert(p->runs.end(), b->runs.begin(), b->runs.end());
        p->colours.insert(p->colours.end(), b->colours.begin(), b->colours.end());
        const SDL_Rect& c = b->content;
        if (c.w > 0 && c.h > 0) {
            cx0 = std::min(cx0, c.x), cx1 = std::max(cx1, c.x + c.w);
            // p->h is still the height of the bands above: content at row 3 of a band placed after
            // 40 rows begins at 43.
            if (!any) cy0 = p->h + c.y;
            cy1 = p->h + c.y + c.h, any = true;
        }
        p->opaque = p->opaque && b->opaque;
        p->h += b->h;
    }
    p->rowStart.push_back(uint32_t(p->runs.size()));
    p->content = any ? SDL_Rect{cx0, cy0, cx1 - cx0, cy1 - cy0} : SDL_Rect{0, 0, 0, 0};
    p->gen = g_nextGen++;
    return p;
}

// Replaces what was there instead of blending, clear pixels included. There is no clipping: the
// target must hold the full width and all rows from top on.
void Unpack(const Pixels& packed, SDL_Surface* into, int top) {
    for (int y = 0; y < packed.h; ++y) {
        Uint32* d = Row(into, top + y);
        std::fill(d, d + packed.w, 0u);
        for (uint32_t k = packed.rowStart[size_t(y)]; k < packed.rowStart[size_t(y) + 1]; ++k)
            std::fill(d + packed.runs[k].from, d + packed.runs[k].to, packed.colours[k]);
    }
}

// x and y place the source's top left corner in the frame. The clip must lie inside the frame,
// because rows and columns are not checked against its size.
void Blit(SDL_Surface* frame, const SDL_Rect& clip, const Pixels& src, int x, int y, Tint tint) {
    SDL_Rect box;
    if ((!src.surface && src.colours.empty()) || !Intersect(clip, {x, y, src.w, src.h}, box)) return;
    bool plain = tint.None();
    // Tint as SDL's colour and alpha mod: colour channels by rgb * a, alpha by a.
    Uint32 kr = Mul255(tint.r, tint.a), kg = Mul255(tint.g, tint.a), kb = Mul255(tint.b, tint.a), ka = tint.a;
    if (!src.surface) { // packed: each run one colour, drawn as the pixels would be
        for (int row = box.y; row < box.y + box.h; ++row) {
            int sy = row - y;
            Uint32* drow = Row(frame, row);
            for (uint32_t k = src.rowStart[size_t(sy)]; k < src.rowStart[size_t(sy) + 1]; ++k) {
                const Pixels::Run& run = src.runs[k];
                int x0 = std::max(box.x, x + run.from), x1 = std::min(box.x + box.w, x + run.to);
                if (x0 >= x1) continue;
                Uint32 c = src.colours[k];
                if (!plain)
                    c = Mul255(c >> 24, ka) << 24 | Mul255((c >> 16) & 255, kr) << 16 |
                        Mul255((c >> 8) & 255, kg) << 8 | Mul255(c & 255, kb);
                Uint32* d = drow + x0;
                // Tests the tinted colour, not run.opaque: a tint with alpha below 255 turns an
                // opaque run into one that must be blended.
                if ((c >> 24) == 255)
                    std::fill(d, d + (x1 - x0), c);
                else
                    for (int i = 0; i < x1 - x0; ++i)
                        d[i] = Over(c, d[i]);
            }
        }
        return;
    }
    for (int row = box.y; row < box.y + box.h; ++row) {
        int sy = row - y;
        Uint32* drow = Row(frame, row);
        const Uint32* srow = Row(src.surface, sy);
        for (uint32_t k = src.rowStart[size_t(sy)]; k < src.rowStart[size_t(sy) + 1]; ++k) {
            const Pixels::Run& run = src.runs[k];
            // A run 10-30 drawn at x = -5 under a clip of 0-20 covers frame columns 5 to 20, and s
            // below then starts at source column 10.
            int x0 = std::max(box.x, x + run.from), x1 = std::min(box.x + box.w, x + run.to);
            if (x0 >= x1) continue;
            Uint32* d = drow + x0;
            const Uint32* s = srow + (x0 - x);
            int n = x1 - x0;
            if (plain && run.opaque) {
                std::memcpy(d, s, size_t(n) * 4);
            } else if (plain) {
                for (int i = 0; i < n; ++i)
                    d[i] = Over(s[i], d[i]);
            } else {
                for (int i = 0; i < n; ++i) {
                    Uint32 c = s[i];
                    // Bridged gaps leave clear pixels inside runs; skipping them saves the four
                    // multiplications.
                    if ((c >> 24) == 0) continue;
                    Uint32 t = Mul255(c >> 24, ka) << 24 | Mul255((c >> 16) & 255, kr) << 16 |
                               Mul255((c >> 8) & 255, kg) << 8 | Mul255(c & 255, kb);
                    d[i] = Over(t, d[i]);
                }
            }
        }
    }
}

void Fill(SDL_Surface* frame, const SDL_Rect& clip, const SDL_Rect& rect, Tint c) {
    SDL_Rect box;
    if (c.a == 0 || !Intersect(clip, rect, box)) return;
    // The colour comes in straight and is premultiplied here, as Over expects: red 200 at alpha
    // 128 becomes 100.
    Uint32 px = Uint32(c.a) << 24 | Mul255(c.r, c.a) << 16 | Mul255(c.g, c.a) << 8 | Mul255(c.b, c.a);
    for (int row = box.y; row < box.y + box.h; ++row) {
        Uint32* d = Row(frame, row) + box.x;
        if (c.a == 255)
            std::fill(d, d + box.w, px);
        else
            for (int i = 0; i < box.w; ++i)
                d[i] = Over(px, d[i]);
    }
}

// Takes the nearest source pixel at each target pixel's centre, with no blending: 4 columns shrunk
// to 2 take columns 1 and 3. The 64-bit products keep large sizes from overflowing. A packed
// source has no surface to sample and gives a blank image.
PixelsRef Scaled(const Pixels& src, int w, int h) {
    w = std::max(1, w), h = std::max(1, h);
    SDL_Surface* out = NewSurface(w, h);
    if (!out || !src.surface) return MakePixels(out);
    std::vector<int> xs(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        xs[size_t(x)] = std::min(src.w - 1, int((int64_t(x) * 2 + 1) * src.w / (int64_t(w) * 2)));
    for (int y = 0; y < h; ++y) {
        int sy = std::min(src.h - 1, int((int64_t(y) * 2 + 1) * src.h / (int64_t(h) * 2)));
        const Uint32* s = Row(src.surface, sy);
        Uint32* d = Row(out, y);
        for (int x = 0; x < w; ++x)
            d[x] = s[xs[size_t(x)]];
    }
    return MakePixels(out);
}

// Turns clockwise about the centre, into an image large enough for the whole turned picture. Flips
// apply to the source before the turn.
PixelsRef Rotated(const Pixels& src, float degrees, bool flipX, bool flipY) {
    double a = double(degrees) * 3.14159265358979323846 / 180;
    double c = std::cos(a), s = std::sin(a);
    // The cosine of 90 degrees comes out as a tiny nonzero number; snapping it to 0 lets the exact
    // test for quarter turns below work.
    if (std::fabs(c) < 1e-9) c = 0;
    if (std::fabs(s) < 1e-9) s = 0;
    // The small subtraction stops rounding noise from adding a column: 100 x 50 turned by 90
    // degrees stays 50 x 100.
    int w = int(std::ceil(std::fabs(c) * src.w + std::fabs(s) * src.h - 1e-6));
    int h = int(std::ceil(std::fabs(s) * src.w + std::fabs(c) * src.h - 1e-6));
    bool quarter = s == 0 || c == 0; // exact pixel grid: no bilinear fringe
    // One more pixel on each side leaves room for edges that fade out between pixels.
    if (!quarter) w += 2, h += 2;
    SDL_Surface* out = NewSurface(w, h);
    if (!out || !src.surface) return MakePixels(out);
    double cx = w / 2.0, cy = h / 2.0, sx0 = src.w / 2.0, sy0 = src.h / 2.0;
    auto at = [&](int x, int y) -> Uint32 {
        // Outside the source is clear, which is what softens the turned edges. The bounds are
        // checked before flipping, so a flipped index stays in range too.
        if (x < 0 || y < 0 || x >= src.w || y >= src.h) return 0;
        if (flipX) x = src.w - 1 - x;
        if (flipY) y = src.h - 1 - y;
        return Row(src.surface, y)[x];
    };
    for (int y = 0; y < h; ++y) {
        Uint32* d = Row(out, y);
        double dy = y + 0.5 - cy;
        for (int x = 0; x < w; ++x) {
            double dx = x + 0.5 - cx;
            // Back to the source: the inverse of a clockwise turn on a y-down screen.
            double u = dx * c + dy * s + sx0 - 0.5, v = -dx * s + dy * c + sy0 - 0.5;
            // A plain cast would round towards zero: -0.25 has to become pixel -1 with fraction
            // 0.75. Index -1 is let through below because its neighbour, pixel 0, still
            // contributes.
            int iu = int(std::floor(u)), iv = int(std::floor(v));
            if (iu < -1 || iv < -1 || iu >= src.w || iv >= src.h) {
                d[x] = 0;
                continue;
            }
            Uint32 fu = Uint32(std::lround((u - iu) * 256)), fv = Uint32(std::lround((v - iv) * 256));
            // A fraction of 0.999 rounds to 256, which is the next pixel with fraction 0.
            if (fu == 256) ++iu, fu = 0;
            if (fv == 256) ++iv, fv = 0;
            Uint32 p00 = at(iu, iv), p10 = at(iu + 1, iv), p01 = at(iu, iv + 1), p11 = at(iu + 1, iv + 1);
            Uint32 w00 = (256 - fu) * (256 - fv), w10 = fu * (256 - fv), w01 = (256 - fu) * fv, w11 = fu * fv;
            Uint32 px = 0;
            for (int sh = 0; sh < 32; sh += 8) {
                Uint32 ch = ((p00 >> sh) & 255) * w00 + ((p10 >> sh) & 255) * w10 +
                            ((p01 >> sh) & 255) * w01 + ((p11 >> sh) & 255) * w11;
                // The four weights add up to 65536, so adding half of that and shifting by 16
                // rounds to the nearest value. All channels share the weights, so colour stays
                // within alpha and the result is still premultiplied.
                px |= ((ch + 32768) >> 16) << sh;
            }
            d[x] = px;
        }
    }
    return MakePixels(out);
}
} // namespace SdlDraw
