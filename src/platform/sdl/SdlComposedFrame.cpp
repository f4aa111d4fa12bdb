// Composition of frames by our own blitter (headless, or a window without a GPU).
//
// Headless frames are composed by our own blitter (SdlCompose.cpp) and only the
// rectangles that changed are drawn again: every item of the draw list gets a key
// (what it draws and where) and its screen box; boxes of items that appeared or
// went, and the parts of lines whose points changed, are redrawn clipped, the rest
// of the previous frame's pixels are kept. A change of camera, background or screen,
// or items trading places, redraws it all.
#include "platform/sdl/SdlRenderImpl.h"
#include "platform/Log.h"

#include <thread>
#ifdef __linux__
#include <sched.h>
#endif

using namespace SdlFrame;
using SdlDraw::UsableCores;

namespace {
// Rotations are drawn from copies turned in steps of this many degrees, so a rolling
// face is a plain blit (and a tiny turn is not a change at all).
constexpr float ROTATION_STEP = 2;
constexpr size_t VARIANT_BYTES_MAX = size_t(4) << 20; // a window composes too: keep it small
// Beyond this share of the screen, one whole redraw is cheaper than many parts.
constexpr double DIRTY_SHARE_FOR_FULL = 0.6;
constexpr double PARALLEL_SHARE = 0.25; // of the screen: below it a second thread costs more than it saves

SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{};
    if (!SDL_IntersectRect(&a, &b, &r)) return {0, 0, 0, 0};
    return r;
}

// Overlapping (or nearly touching) rectangles become their union until none overlap.
void MergeRects(std::vector<SDL_Rect>& rects) {
    const int GAP = 8;
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                SDL_Rect a = rects[i], b = rects[j];
                SDL_Rect grown{a.x - GAP, a.y - GAP, a.w + 2 * GAP, a.h + 2 * GAP};
                if (!SDL_HasIntersection(&grown, &b)) continue;
                SDL_UnionRect(&a, &b, &rects[i]);
                rects.erase(rects.begin() + long(j));
                merged = true;
                break;
            }
    }
}
} // namespace

SdlDraw::PixelsRef RenderSystem::Impl::GetVariant(const SdlDraw::PixelsRef& base, int w, int h, int step,
                                                  int flip) {
    Hasher hs;
    hs.Add(base->gen), hs.Add(w), hs.Add(h), hs.Add(step), hs.Add(flip);
    auto found = variants.find(hs.h);
    if (found == variants.end() && step == 0 && flip == 0 && !askedBefore.count(hs.h)) {
        // A size first asked for now is kept only if the next frame asks again: a
        // scale animation makes a copy per frame that would otherwise fill the cache.
        askedNow.insert(hs.h);
        return SdlDraw::Scaled(*base, w, h);
    }
    auto& v = found != variants.end() ? found->second : variants[hs.h];
    if (!v.pixels) {
        if (variantBytes > VARIANT_BYTES_MAX) {
            // Over the budget: drop the longest unused copies (never one this frame uses).
            std::vector<std::pair<uint64_t, uint64_t>> byUse;
            for (auto& [k, e] : variants)
                if (e.pixels && e.used < drawCount) byUse.emplace_back(e.used, k);
            std::sort(byUse.begin(), byUse.end());
            for (auto& [_, k] : byUse) {
                if (variantBytes <= VARIANT_BYTES_MAX / 4 * 3) break;
                auto& e = variants[k];
                variantBytes -= size_t(e.pixels->w) * size_t(e.pixels->h) * 4;
                variants.erase(k);
            }
        }
        auto& slot = variants[hs.h];
        if (step == 0 && flip == 0)
            slot.pixels = SdlDraw::Scaled(*base, w, h);
        else
            slot.pixels = SdlDraw::Rotated(*base, float(step) * ROTATION_STEP, flip & SDL_FLIP_HORIZONTAL,
                                           flip & SDL_FLIP_VERTICAL);
        if (!slot.pixels) {
            variants.erase(hs.h);
            return nullptr;
        }
        variantBytes += size_t(slot.pixels->w) * size_t(slot.pixels->h) * 4;
        slot.used = drawCount;
        return slot.pixels;
    }
    v.used = drawCount;
    return v.pixels;
}

void RenderSystem::Impl::PrepareSprite(const DrawItem& it) {
    if (PrepareBackdropPart(it)) return;
    SdlDraw::PixelsRef pix;
    if (!it.sprite) {
        pix = discPixels;
    } else if (const SdlDraw::Tex* t =
                   SdlDraw::SpriteTexture(renderer, serial, *it.sprite, it.dst.w, it.dst.h)) {
        pix = t->pixels;
    }
    if (!pix) return;
    int w = std::max(1, int(std::lround(std::fabs(it.dst.w)))),
        h = std::max(1, int(std::lround(std::fabs(it.dst.h))));
    if (pix->w != w || pix->h != h) pix = GetVariant(pix, w, h, 0, 0);
    float turns = it.angle / ROTATION_STEP;
    int steps = int(360 / ROTATION_STEP);
    int step = ((int(std::lround(turns)) % steps) + steps) % steps;
    if (pix && (step != 0 || it.flip != SDL_FLIP_NONE)) pix = GetVariant(pix, w, h, step, int(it.flip));
    if (!pix) return;
    float cx = it.dst.x + it.dst.w / 2, cy = it.dst.y + it.dst.h / 2;
    Prepared p;
    p.x = int(std::round(cx - float(pix->w) / 2)), p.y = int(std::round(cy - float(pix->h) / 2));
    p.tint = {Byte(it.color.r), Byte(it.color.g), Byte(it.color.b), Byte(it.color.a)};
    if (p.tint.a == 0) return;
    uint64_t gen = pix->gen;
    p.pixels = std::move(pix);
    AddPrepared(std::move(p), Kind::Sprite, gen);
}

bool RenderSystem::Impl::BackdropPart(const DrawItem& it, int& w, int& h, SDL_Rect& part) const {
    // An unturned picture bigger than the screen and covering all of it (a backdrop):
    // only the part on screen is rasterized and kept.
    if (!it.sprite || it.flip != SDL_FLIP_NONE ||
        std::lround(it.angle / ROTATION_STEP) % int(360 / ROTATION_STEP))
        return false;
    w = int(std::lround(std::fabs(it.dst.w))), h = int(std::lround(std::fabs(it.dst.h)));
    if (w <= W() && h <= H()) return false;
    int x = int(std::round(it.dst.x + it.dst.w / 2 - float(w) / 2)),
        y = int(std::round(it.dst.y + it.dst.h / 2 - float(h) / 2));
    if (x > 0 || y > 0 || x + w < W() || y + h < H()) return false;
    part = {-x, -y, W(), H()};
    return true;
}

bool RenderSystem::Impl::PrepareBackdropPart(const DrawItem& it) {
    int w = 0, h = 0;
    SDL_Rect part{};
    if (!BackdropPart(it, w, h, part)) return false;
    const SdlDraw::Tex* t = SdlDraw::SpritePart(renderer, serial, *it.sprite, w, h, part);
    if (!t || !t->pixels) return false;
    Prepared p;
    p.pixels = t->pixels;
    p.tint = {Byte(it.color.r), Byte(it.color.g), Byte(it.color.b), Byte(it.color.a)};
    if (p.tint.a == 0) return true;
    uint64_t gen = p.pixels->gen;
    AddPrepared(std::move(p), Kind::Sprite, gen);
    return true;
}

void RenderSystem::Impl::AddPrepared(Prepared p, Kind kind, uint64_t identity) {
    if (p.pixels) {
        const SDL_Rect& c = p.pixels->content;
        if (c.w <= 0 || c.h <= 0) return;
        p.box = {p.x + c.x, p.y + c.y, c.w, c.h};
    }
    Hasher hs;
    hs.Add(kind), hs.Add(identity), hs.Add(p.x), hs.Add(p.y), hs.Add(p.box), hs.Add(p.tint);
    p.key = hs.h;
    prepared.push_back(std::move(p));
}

SDL_FPoint RenderSystem::Impl::LineToScreen(const LineRenderer* lr, Vec2 v) const {
    Vec3 w = lr->useWorldSpace ? Vec3(v) : lr->gameObject->TransformPoint(v);
    return {float(W()) / 2 + (w.x - view.centre.x) * view.ppu,
            float(H()) / 2 - (w.y - view.centre.y) * view.ppu};
}

void RenderSystem::Impl::LineVerts(const LineRenderer* lr, const std::vector<Vec2>& tris, SDL_Color col,
                                   std::vector<SDL_Vertex>& out) const {
    out.resize(tris.size());
    for (size_t i = 0; i < tris.size(); ++i)
        out[i] = {LineToScreen(lr, tris[i]), {col.r, col.g, col.b, 255}, {0, 0}};
}

bool RenderSystem::Impl::RasterLine(std::vector<SDL_Vertex>& screen, SDL_Color col, SdlDraw::PixelsRef& out,
                                    int& x, int& y) {
    out.reset();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& v : screen) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    SDL_Rect box{0, 0, 0, 0};
    if (x0 <= x1) {
        int ix = int(std::floor(x0)) - 1, iy = int(std::floor(y0)) - 1;
        box = Intersection({ix, iy, int(std::ceil(x1)) + 2 - ix, int(std::ceil(y1)) + 2 - iy},
                           {0, 0, W(), H()});
    }
    if (box.w <= 0 || box.h <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!r) {
        if (s) SDL_FreeSurface(s);
        Log::Error(std::string("cannot draw the line: ") + SDL_GetError());
        return false;
    }
    for (auto& v : screen)
        v.position.x -= float(box.x), v.position.y -= float(box.y);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(r, nullptr, screen.data(), int(screen.size()), nullptr, 0);
    SDL_RenderFlush(r);
    SDL_DestroyRenderer(r);
    if (col.a < 255) // premultiplied: the colour scaled by the line's alpha
        for (int yy = 0; yy < s->h; ++yy) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + yy * s->pitch);
            Uint32 a = col.a;
            Uint32 px = a << 24 | ((Uint32(col.r) * a + 127) / 255) << 16 |
                        ((Uint32(col.g) * a + 127) / 255) << 8 | ((Uint32(col.b) * a + 127) / 255);
            for (int xx = 0; xx < s->w; ++xx)
                row[xx] = row[xx] >> 24 ? px : 0;
        }
    out = SdlDraw::MakePixels(s);
    x = box.x, y = box.y;
    return true;
}

void RenderSystem::Impl::PrepareHeldLine(const DrawItem& it, SDL_Color col) {
    if (!developing || it.held < 0 || size_t(it.held) >= developing->lines.size()) return;
    std::vector<SDL_Vertex> screen = developing->lines[size_t(it.held)].verts;
    Prepared p;
    if (!RasterLine(screen, col, p.pixels, p.x, p.y)) return;
    AddPrepared(std::move(p), Kind::Line, 0);
}

bool RenderSystem::Impl::RemeshLine(LineCache& cache, const LineRenderer* lr, bool sameOwner,
                                    std::vector<Vec2>& oldTris) {
    bool meshChanged = !sameOwner || cache.version != lr->Version() ||
                       cache.count != lr->Positions().size() || cache.startWidth != lr->startWidth ||
                       cache.endWidth != lr->endWidth;
    if (meshChanged) {
        oldTris = std::move(cache.tris);
        BuildLineMesh(lr->Positions(), lr->startWidth, lr->endWidth, cache.tris);
        cache.owner = lr->gameObject;
        cache.version = lr->Version();
        cache.count = lr->Positions().size();
        cache.startWidth = lr->startWidth, cache.endWidth = lr->endWidth;
    }
    return meshChanged;
}

void RenderSystem::Impl::MarkChangedTriangles(const LineRenderer* lr, const std::vector<Vec2>& oldTris,
                                              const std::vector<Vec2>& tris) {
    auto triKey = [](const std::vector<Vec2>& t, size_t i) {
        Hasher th;
        th.Bytes(&t[i], sizeof(Vec2) * 3);
        return th.h;
    };
    std::unordered_set<uint64_t> before, after;
    for (size_t i = 0; i + 2 < oldTris.size(); i += 3)
        before.insert(triKey(oldTris, i));
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        after.insert(triKey(tris, i));
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    auto add = [&](const std::vector<Vec2>& t, const std::unordered_set<uint64_t>& other) {
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            if (other.count(triKey(t, i))) continue;
            for (size_t k = i; k < i + 3; ++k) {
                SDL_FPoint q = LineToScreen(lr, t[k]);
                x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
                y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
            }
        }
    };
    add(oldTris, after);
    add(tris, before);
    if (x0 <= x1) {
        int ix = int(std::floor(x0)) - 2, iy = int(std::floor(y0)) - 2;
        lineChanges.push_back({ix, iy, int(std::ceil(x1)) + 2 - ix, int(std::ceil(y1)) + 2 - iy});
    }
}

void RenderSystem::Impl::AddPreparedLine(const LineCache& cache) {
    if (!cache.pixels) return;
    Prepared p;
    p.pixels = cache.pixels;
    p.x = cache.x, p.y = cache.y;
    size_t before = prepared.size();
    AddPrepared(std::move(p), Kind::Line, cache.lineage);
    if (prepared.size() == before) return;
    // While only points change the key stays: the frame keeps what the changes left alone.
    Hasher hs;
    hs.Add(Kind::Line), hs.Add(cache.lineage);
    prepared.back().key = hs.h;
}

void RenderSystem::Impl::PrepareLine(const DrawItem& it) {
    if (!view.camera) return;
    SDL_Color col{Byte(it.color.r), Byte(it.color.g), Byte(it.color.b), Byte(it.color.a)};
    if (!it.line) {
        PrepareHeldLine(it, col); // a held frame's line: its own triangles on screen, drawn once
        return;
    }
    const LineRenderer* lr = it.line;
    auto& cache = lines[lr];
    cache.used = drawCount;
    GameObject* o = lr->gameObject;
    bool sameOwner = cache.owner.Get() == o;
    std::vector<Vec2> oldTris;
    bool meshChanged = RemeshLine(cache, lr, sameOwner, oldTris);
    Hasher look;
    look.Add(globalKey), look.Add(col), look.Add(lr->useWorldSpace);
    if (!lr->useWorldSpace) look.Add(o->Position()), look.Add(o->Rotation()), look.Add(o->LossyScale());
    if (meshChanged || look.h != cache.look || (!cache.pixels && !cache.tris.empty())) {
        if (sameOwner && meshChanged && look.h == cache.look && cache.lineage)
            // Only points changed: the frame keeps the line where its triangles are the same.
            MarkChangedTriangles(lr, oldTris, cache.tris);
        else
            cache.lineage = nextLineage++;
        cache.look = look.h;
        // Rasterize the mesh once into the line's own pixels (the part on screen).
        LineVerts(lr, cache.tris, col, verts);
        RasterLine(verts, col, cache.pixels, cache.x, cache.y);
    }
    AddPreparedLine(cache);
}

void RenderSystem::Impl::Prepare() {
    ++drawCount;
    SdlDraw::BeginFrameBudget();
    prepared.clear();
    std::swap(askedBefore, askedNow);
    askedNow.clear();
    if (UsableCores() > 1) {
        std::vector<SdlDraw::RasterRequest> wanted;
        for (const DrawItem& it : items) {
            if (it.kind != Kind::Sprite || !it.sprite) continue;
            int w = 0, h = 0;
            SDL_Rect part{};
            if (BackdropPart(it, w, h, part))
                wanted.push_back({it.sprite.get(), float(w), float(h), true, part});
            else
                wanted.push_back({it.sprite.get(), it.dst.w, it.dst.h, false});
        }
        // New texts are laid out while the helpers rasterize (they are the next longest wait).
        SdlDraw::PrefetchFirstRasters(renderer, serial, wanted, std::min(8u, UsableCores()), [this] {
            SDL_FRect at{};
            for (const DrawItem& it : items)
                if (it.kind == Kind::Text && it.text) UpdateText(it, at);
        });
    }
    for (const DrawItem& it : items) {
        switch (it.kind) {
        case Kind::Sprite:
            PrepareSprite(it);
            break;
        case Kind::Placeholder:
        case Kind::Fill: {
            Color c = it.kind == Kind::Placeholder ? Color{1, 0, 1, 1} : it.color;
            Prepared p;
            int x0 = int(std::lround(it.dst.x)), y0 = int(std::lround(it.dst.y));
            int x1 = int(std::lround(it.dst.x + it.dst.w)), y1 = int(std::lround(it.dst.y + it.dst.h));
            p.box = {x0, y0, x1 - x0, y1 - y0};
            p.tint = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
            if (p.box.w <= 0 || p.box.h <= 0 || p.tint.a == 0) break;
            AddPrepared(std::move(p), Kind::Fill, 0);
            break;
        }
        case Kind::Line:
            PrepareLine(it);
            break;
        case Kind::Text:
            PrepareText(it);
            break;
        }
    }
    if (drawCount % 600 == 0) Prune();
}

void RenderSystem::Impl::DrawPrepared(const Prepared& p, const SDL_Rect& clip) {
    if (p.pixels)
        SdlDraw::Blit(surface, clip, *p.pixels, p.x, p.y, p.tint);
    else
        SdlDraw::Fill(surface, clip, p.box, p.tint);
}

namespace {
// Compose's steps.

// The boxes that changed since the last frame: items in both frames (same key: same
// pixels at the same place) stay, the others' boxes and the changed parts of lines are
// drawn again. False when the whole screen must be: kept items that traded places
// change what is on top.
bool ChangedBoxes(const RenderSystem::Impl& m, std::vector<SDL_Rect>& dirty) {
    std::unordered_map<uint64_t, int> inNew, inOld;
    for (auto& p : m.prepared)
        ++inNew[p.key];
    for (auto& r : m.previous)
        ++inOld[r.key];
    // An item the other frame also holds is kept (in its order); any other is redrawn.
    auto sweep = [&](const auto& items, auto& inOther, std::vector<uint64_t>& kept) {
        for (auto& it : items) {
            auto f = inOther.find(it.key);
            if (f != inOther.end() && f->second > 0)
                --f->second, kept.push_back(it.key);
            else
                dirty.push_back(it.box);
        }
    };
    std::vector<uint64_t> keptOld, keptNew;
    sweep(m.previous, inNew, keptOld);
    sweep(m.prepared, inOld, keptNew);
    dirty.insert(dirty.end(), m.lineChanges.begin(), m.lineChanges.end());
    return keptOld == keptNew;
}

// The changed boxes on the screen, merged; false when most of the screen changed
// (or when nothing did: `dirty` is then empty).
bool DirtyOnScreen(std::vector<SDL_Rect>& dirty, const SDL_Rect& screen) {
    for (auto& r : dirty)
        r = Intersection(r, screen);
    dirty.erase(std::remove_if(dirty.begin(), dirty.end(), [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }),
                dirty.end());
    if (dirty.empty()) return false;
    MergeRects(dirty);
    double area = 0;
    for (auto& r : dirty)
        area += double(r.w) * double(r.h);
    return area <= DIRTY_SHARE_FOR_FULL * double(screen.w) * double(screen.h);
}
} // namespace

bool RenderSystem::Impl::Compose(bool full) {
    const SDL_Rect screen{0, 0, W(), H()};
    std::vector<SDL_Rect> dirty;
    full = full || globalKey != previousGlobal || !ChangedBoxes(*this, dirty);
    lineChanges.clear();
    if (!full) {
        full = !DirtyOnScreen(dirty, screen);
        if (dirty.empty()) return false;
    }
    if (full) dirty = {screen};
    DrawAreas(dirty);
    previous.clear();
    for (auto& p : prepared)
        previous.push_back({p.key, p.box});
    previousGlobal = globalKey;
    lastDirty = std::move(dirty);
    haveFrame = true;
    return true;
}

void RenderSystem::Impl::DrawAreas(const std::vector<SDL_Rect>& dirty) {
    // Nothing under an opaque picture that fills the screen (the backdrop) needs drawing.
    auto covers = [&](const Prepared& p) {
        bool opaque = p.pixels ? p.pixels->opaque && p.tint.None() : p.tint.a == 255;
        return opaque && p.box.x <= 0 && p.box.y <= 0 && p.box.x + p.box.w >= W() && p.box.y + p.box.h >= H();
    };
    size_t first = prepared.size();
    while (first > 0 && !covers(prepared[first - 1]))
        --first;
    bool backdrop = first > 0;
    if (backdrop) --first;
    Color bg = view.background;
    SdlDraw::Tint bgTint{Byte(bg.r), Byte(bg.g), Byte(bg.b), 255};
    auto drawArea = [&](const SDL_Rect& r) {
        if (!backdrop) SdlDraw::Fill(surface, r, r, bgTint);
        for (size_t i = first; i < prepared.size(); ++i)
            if (SDL_HasIntersection(&prepared[i].box, &r)) DrawPrepared(prepared[i], r);
    };
    double dirtyArea = 0;
    for (auto& r : dirty)
        dirtyArea += double(r.w) * double(r.h);
    // Large redraws are bound by memory speed: a second thread takes the lower half
    // of every area. The halves never overlap, so the pixels are the same either way.
    if (dirtyArea >= PARALLEL_SHARE * double(W()) * double(H()) && UsableCores() > 1) {
        std::vector<SDL_Rect> lower;
        for (auto& r : dirty)
            lower.push_back({r.x, r.y + r.h / 2, r.w, r.h - r.h / 2});
        std::thread helper([&] {
            for (auto& r : lower)
                drawArea(r);
        });
        for (auto& r : dirty)
            drawArea({r.x, r.y, r.w, r.h / 2});
        helper.join();
    } else {
        for (const SDL_Rect& r : dirty)
            drawArea(r);
    }
}
