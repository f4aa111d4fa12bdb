// The draw list: world renderers back to front, then the interface in hierarchy
// order, with a signature of everything that decides what the frame looks like;
// drawn item by item with SDL's renderer where frames are not composed (a GPU window).
#include "platform/sdl/SdlRenderImpl.h"
#include "platform/Particles.h"
#include "platform/UI.h"

using namespace SdlFrame;

// ---- The draw list and its signature ----

uint64_t RenderSystem::Impl::BuildList() {
    SdlDraw::TakeFinishedRasters(renderer, serial);
    items.clear();
    // Cleared before the early return below, so a frame without a scene or camera keeps no centre
    // or scale from the last one.
    view = View{};
    Hasher hs;
    hs.Add(W()), hs.Add(H());
    // A snapshot of the hash so far, taken again after the background and the camera are added.
    // Items come later and stay out of it: Compose redraws the whole screen when this key changes,
    // but only boxes when just items do.
    globalKey = hs.h;
    if (!Scene::HasCurrent()) return hs.h;
    Camera* cam = Camera::Main();
    Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    hs.Add(bg);
    globalKey = hs.h;
    view.background = bg;
    // Without a camera no world renderer is listed, but the interface below still is: it needs no
    // view.
    if (cam) {
        Vec3 c = cam->gameObject->Position();
        float ppu = cam->PixelsPerUnit();
        hs.Add(c), hs.Add(ppu);
        globalKey = hs.h;
        view.camera = true, view.centre = c, view.ppu = ppu;
        for (Renderer2D* r : WorldBackToFront())
            AddWorldItem(hs, r);
    }
    AddInterface(hs);
    // A picture drawn from a stand-in is drawn again once its own raster is in.
    hs.Add(SdlDraw::RastersArrived());
    return hs.h;
}

// Copies the sort keys of each usable renderer once, sorts the copies and returns the bare
// pointers. It reads Scene::Current(), so the caller checks for a scene first, as BuildList does.
std::vector<Renderer2D*> RenderSystem::Impl::WorldBackToFront() const {
    struct Entry {
        int layer, order;
        float z;
        uint64_t seq;
        Renderer2D* r;
    };
    std::vector<Entry> world;
    Scene& scene = Scene::Current();
    for (Renderer2D* r : Renderer2D::All()) {
        GameObject* o = r->gameObject;
        // The null test has to come first, as the other tests go through the object.
        if (!o || &o->GetScene() != &scene || !o->ActiveInHierarchy() || o->IsDestroyPending()) continue;
        world.push_back({SortingLayerIndex(r->sortingLayerName), r->sortingOrder, o->Position().z,
                         o->CreationOrder(), r});
    }
    // Back to front: layer, order, then farther (greater z) first, then creation order.
    std::stable_sort(world.begin(), world.end(), [](const Entry& a, const Entry& b) {
        // Each key counts only when those before it tie: layer 0 with order 5 is drawn before
        // layer 1 with order 0, and z 10 goes under z 2 only within one layer and order.
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        // Creation order settles what is left, so items at the same depth don't swap from frame to
        // frame, which would make Compose redraw everything.
        return a.seq < b.seq;
    });
    std::vector<Renderer2D*> out;
    out.reserve(world.size());
    for (auto& e : world)
        out.push_back(e.r);
    return out;
}

// The camera's centre lands in the middle of the screen, and y is turned over because the screen
// counts downwards. On 800x600 with 100 pixels per unit and the centre at 0,0, the point 1,1 goes
// to 500,200. The view must be filled in before this is called.
Vec2 RenderSystem::Impl::WorldToScreen(Vec3 w) const {
    return Vec2{float(W()) / 2 + (w.x - view.centre.x) * view.ppu, float(H()) / 2 - (w.y - view.centre.y) * view.ppu};
}

bool RenderSystem::Impl::OnScreen(const SDL_FRect& d) const {
    // Half a box's diagonal is at most 0.71 of its longer side, so a margin of the whole longer
    // side covers every angle. A box 200 wide is dropped on the left once its x is below -400.
    float r = std::max(d.w, d.h); // generous for rotation
    return d.x + d.w + r >= 0 && d.y + d.h + r >= 0 && d.x - r <= float(W()) && d.y - r <= float(H());
}

// The order of these calls is the drawing order, since each adds to the end of the list. A
// renderer of another type adds nothing.
void RenderSystem::Impl::AddWorldItem(Hasher& hs, Renderer2D* r) {
    if (auto* sr = dynamic_cast<SpriteRenderer*>(r))
        AddSpriteItem(hs, sr);
    else if (auto* lr = dynamic_cast<LineRenderer*>(r))
        AddLineItem(hs, lr);
    else if (auto* ps = dynamic_cast<ParticleSystem*>(r))
        AddParticleItems(hs, ps);
}

void RenderSystem::Impl::AddSpriteItem(Hasher& hs, SpriteRenderer* sr) {
    if (!sr->sprite || sr->color.a <= 0) return;
    GameObject* o = sr->gameObject;
    float ppu = view.ppu;
    Vec2 size = sr->WorldSize();
    Vec3 sc = o->LossyScale();
    // The size drops the sign of the scale; a negative scale comes back below as a flip.
    float w = size.x * std::fabs(sc.x) * ppu, h = size.y * std::fabs(sc.y) * ppu;
    Vec2 p = WorldToScreen(o->Position());
    DrawItem it{sr->sprite->missing ? Kind::Placeholder : Kind::Sprite};
    it.sprite = sr->sprite;
    it.dst = {p.x - w / 2, p.y - h / 2, w, h};
    // Left before hashing: a sprite moving about outside the screen doesn't change the signature,
    // so it causes no new frame.
    if (!OnScreen(it.dst)) return;
    // SDL turns clockwise in degrees, while the world's y points up, hence the minus sign.
    it.angle = -o->Rotation().AngleZ() * 180 / PI;
    int flip = 0;
    // A mirrored scale and flipX cancel out: with flipX set and a scale of -1 there is no flip.
    if (sr->flipX != (sc.x < 0)) flip |= SDL_FLIP_HORIZONTAL;
    if (sr->flipY != (sc.y < 0)) flip |= SDL_FLIP_VERTICAL;
    it.flip = SDL_RendererFlip(flip);
    it.color = sr->color;
    hs.Add(it.kind), hs.Add(it.sprite.get()), hs.Add(it.dst), hs.Add(it.angle), hs.Add(it.flip), hs.Add(it.color);
    items.push_back(it);
}

void RenderSystem::Impl::AddLineItem(Hasher& hs, LineRenderer* lr) {
    if (lr->PositionCount() == 0) return;
    GameObject* o = lr->gameObject;
    DrawItem it{Kind::Line};
    it.line = lr;
    it.color = lr->DrawColor();
    if (it.color.a <= 0) return;
    // The points enter the signature as a version, a count and the two ends, not one by one, so a
    // moved middle point shows only through Version().
    hs.Add(it.kind), hs.Add(lr), hs.Add(lr->Version()), hs.Add(lr->PositionCount());
    hs.Add(lr->Positions().front()), hs.Add(lr->Positions().back());
    hs.Add(lr->startWidth), hs.Add(lr->endWidth), hs.Add(it.color), hs.Add(lr->useWorldSpace);
    // The transform counts only for points in the object's own space; for world points, moving the
    // object changes nothing on screen.
    if (!lr->useWorldSpace) hs.Add(o->Position()), hs.Add(o->Rotation()), hs.Add(o->LossyScale());
    items.push_back(it);
}

// Each live particle becomes a sprite item of its own, in the order Live() gives them.
void RenderSystem::Impl::AddParticleItems(Hasher& hs, ParticleSystem* ps) {
    for (auto& pt : ps->Live()) {
        float s = pt.size * view.ppu;
        if (s <= 0.01f || pt.color.a <= 0) continue;
        Vec2 p = WorldToScreen(pt.pos);
        DrawItem it{Kind::Sprite};
        // Without a usable sprite the item keeps none, and the drawing code then takes the round
        // disc instead of the placeholder colour.
        if (ps->sprite && !ps->sprite->missing) it.sprite = ps->sprite;
        it.dst = {p.x - s / 2, p.y - s / 2, s, s};
        if (!OnScreen(it.dst)) continue;
        it.color = pt.color;
        hs.Add(it.sprite.get()), hs.Add(it.dst), hs.Add(it.color);
        items.push_back(it);
    }
}

// The interface on top, in hierarchy order.
void RenderSystem::Impl::AddInterface(Hasher& hs) {
    UI::CollectElements(elements);
    for (auto& el : elements) {
        // Element rectangles count y from the bottom, SDL from the top: on a screen 600 high, y 10
        // with height 50 becomes 540.
        SDL_FRect dst{el.rect.x, float(H()) - el.rect.y - el.rect.h, el.rect.w, el.rect.h};
        if (dst.w <= 0 || dst.h <= 0) continue;
        // The image goes in first, so an element with both has its text on top.
        if (auto* img = el.object->GetComponent<Image>()) AddImageItem(hs, img, dst);
        if (auto* txt = el.object->GetComponent<Text>()) AddTextItem(hs, txt, el, dst);
    }
}

void RenderSystem::Impl::AddImageItem(Hasher& hs, Image* img, SDL_FRect dst) {
    DrawItem it{Kind::Fill};
    it.color = img->DrawColor();
    if (it.color.a <= 0) return;
    if (img->sprite) {
        it.kind = img->sprite->missing ? Kind::Placeholder : Kind::Sprite;
        it.sprite = img->sprite;
        if (img->preserveAspect && img->sprite->width > 0 && img->sprite->height > 0) {
            // The smaller ratio makes the picture fit both ways, centred: a 100x100 sprite in a
            // 400x200 box gets k = 2, so it is 200x200 and starts 100 from the left edge.
            float k = std::min(dst.w / float(img->sprite->width), dst.h / float(img->sprite->height));
            float w = img->sprite->width * k, h = img->sprite->height * k;
            dst = {dst.x + (dst.w - w) / 2, dst.y + (dst.h - h) / 2, w, h};
        }
    }
    it.dst = dst;
    hs.Add(it.kind), hs.Add(it.sprite.get()), hs.Add(it.dst), hs.Add(it.color);
    items.push_back(it);
}

void RenderSystem::Impl::AddTextItem(Hasher& hs, Text* txt, const UI::Element& el, SDL_FRect dst) {
    DrawItem it{Kind::Text};
    it.text = txt;
    it.color = txt->DrawColor();
    if (it.color.a <= 0 || txt->GetText().empty()) return;
    it.dst = dst;
    it.scale = el.scale;
    it.k = el.k;
    if (it.k.x < 1e-3f || it.k.y < 1e-3f) return;
    hs.Add(it.kind), hs.Add(txt), hs.Add(txt->GetText()), hs.Add(txt->fontSize), hs.Add(txt->bold);
    hs.Add(txt->alignment), hs.Add(it.dst), hs.Add(it.color), hs.Add(it.scale), hs.Add(it.k);
    items.push_back(it);
}

// Draws the whole list made by BuildList, from the topmost covering item up; unlike Compose it
// keeps no pixels of the last frame.
void RenderSystem::Impl::Execute() {
    if (!renderer) return;
    ++drawCount;
    if (target) SDL_SetRenderTarget(renderer, target);
    SdlDraw::BeginFrameBudget();
    // Nothing under an opaque picture that fills the screen (the backdrop) needs drawing.
    size_t first = items.size();
    // Searches from the top down and stops one past the covering item, hence the step back below:
    // if item 3 covers, first stops at 4 and becomes 3. At 0 nothing covers, and the background is
    // cleared instead.
    while (first > 0 && !CoversScreen(items[first - 1]))
        --first;
    if (first > 0) {
        --first;
    } else {
        Camera* cam = Scene::HasCurrent() ? Camera::Main() : nullptr;
        Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
        SDL_SetRenderDrawColor(renderer, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
        SDL_RenderClear(renderer);
    }
    for (size_t i = first; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        switch (it.kind) {
        case Kind::Sprite:
            DrawSprite(it);
            break;
        case Kind::Placeholder:
        case Kind::Fill: {
            Color c = it.kind == Kind::Placeholder ? Color{1, 0, 1, 1} : it.color;
            SDL_SetRenderDrawColor(renderer, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
            if (c.a >= 1) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRectF(renderer, &it.dst);
            // The mode stays set in the renderer and also applies to geometry without a texture,
            // so translucent fills and lines that follow need blending back on.
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            break;
        }
        case Kind::Line:
            DrawLine(it);
            break;
        case Kind::Text:
            DrawText(it);
            break;
        }
    }
    if (target) SDL_SetRenderTarget(renderer, nullptr);
    haveFrame = true;
    needPresent = true;
    if (drawCount % 600 == 0) Prune();
}

void RenderSystem::Impl::DrawSprite(const DrawItem& it) {
    if (!it.sprite) {
        Copy(disc, false, it.dst, it.color, it.angle, it.flip);
        return;
    }
    const SdlDraw::Tex* t = SdlDraw::SpriteTexture(renderer, serial, *it.sprite, it.dst.w, it.dst.h);
    if (t) Copy(t->texture, t->opaque, it.dst, it.color, it.angle, it.flip);
}

void RenderSystem::Impl::Copy(SDL_Texture* tex, bool opaque, SDL_FRect dst, Color tint, float angle,
                              SDL_RendererFlip flip) {
    if (!tex) return;
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    bool exact = tw == int(std::lround(dst.w)) && th == int(std::lround(dst.h));
    // A texture already of the rounded size is centred on the box at its own size: 64 wide in a
    // box of 64.3 at x 10.2 gives 10.35, rounded to 10.
    if (exact) // whole pixels: copies without scaling
        dst = {std::round(dst.x + (dst.w - float(tw)) / 2), std::round(dst.y + (dst.h - float(th)) / 2),
               float(tw), float(th)};
    // Tint, alpha and blend mode stay with the texture, which several items may share, so they are
    // set again for every copy.
    SDL_SetTextureColorMod(tex, Byte(tint.r), Byte(tint.g), Byte(tint.b));
    SDL_SetTextureAlphaMod(tex, Byte(tint.a));
    SDL_SetTextureBlendMode(tex, opaque && tint.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (angle == 0 && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer, tex, nullptr, &dst);
    else
        SDL_RenderCopyExF(renderer, tex, nullptr, &dst, angle, nullptr, flip);
}

// A wrong yes would leave out items that show, a wrong no only costs extra drawing, so lines,
// texts, placeholders and turned pictures count as not covering. The texture is asked for last,
// only for sprites that span the screen.
bool RenderSystem::Impl::CoversScreen(const DrawItem& it) {
    if (it.angle != 0 || it.color.a < 1) return false;
    if (it.dst.x > 0 || it.dst.y > 0 || it.dst.x + it.dst.w < float(W()) || it.dst.y + it.dst.h < float(H()))
        return false;
    if (it.kind == Kind::Fill) return true;
    if (it.kind != Kind::Sprite || !it.sprite) return false;
    const SdlDraw::Tex* t = SdlDraw::SpriteTexture(renderer, serial, *it.sprite, it.dst.w, it.dst.h);
    return t && t->opaque;
}

// The mesh is cached in the line's own coordinates and moved to the screen at each draw, so a
// moving camera or object needs no new mesh.
void RenderSystem::Impl::DrawLine(const DrawItem& it) {
    const LineRenderer* lr = it.line;
    auto& cache = lines[lr];
    // The cache is keyed by address, which a later line may get again; comparing the owner keeps
    // it from taking over the old mesh.
    if (cache.owner.Get() != lr->gameObject || cache.version != lr->Version() ||
        cache.count != lr->Positions().size() || cache.startWidth != lr->startWidth ||
        cache.endWidth != lr->endWidth) {
        BuildLineMesh(lr->Positions(), lr->startWidth, lr->endWidth, cache.tris);
        cache.owner = lr->gameObject;
        cache.version = lr->Version();
        cache.count = lr->Positions().size();
        cache.startWidth = lr->startWidth, cache.endWidth = lr->endWidth;
    }
    // Stamped before the early return, so Prune doesn't count a listed line as unused when there
    // is no camera or mesh.
    cache.used = drawCount;
    Camera* cam = Camera::Main();
    if (!cam || cache.tris.empty()) return;
    Vec3 c = cam->gameObject->Position();
    float ppu = cam->PixelsPerUnit();
    SDL_Color col{Byte(it.color.r), Byte(it.color.g), Byte(it.color.b), Byte(it.color.a)};
    verts.resize(cache.tris.size());
    GameObject* o = lr->gameObject;
    for (size_t i = 0; i < cache.tris.size(); ++i) {
        Vec3 w = lr->useWorldSpace ? Vec3(cache.tris[i]) : o->TransformPoint(cache.tris[i]);
        verts[i].position = {float(W()) / 2 + (w.x - c.x) * ppu, float(H()) / 2 - (w.y - c.y) * ppu};
        verts[i].color = col;
        verts[i].tex_coord = {0, 0};
    }
    // No index list: every three vertices in a row make one triangle.
    SDL_RenderGeometry(renderer, nullptr, verts.data(), int(verts.size()), nullptr, 0);
}

void RenderSystem::Impl::Prune() {
    // Caches of texts and lines that were not drawn for a while (or whose object is gone).
    for (auto it = texts.begin(); it != texts.end();) {
        // At draw 600 an entry last used at 299 goes and one used at 300 stays.
        if (!it->second.owner || drawCount - it->second.used > 300) {
            FreeText(it->second);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = lines.begin(); it != lines.end();)
        it = (!it->second.owner || drawCount - it->second.used > 300) ? lines.erase(it) : std::next(it);
    for (auto it = variants.begin(); it != variants.end();) {
        if (drawCount - it->second.used > 300) {
            // Takes off the same four bytes a pixel that GetVariant added, or its budget would
            // drift. The pixels are there for each entry, because GetVariant erases those it
            // failed to make.
            variantBytes -= size_t(it->second.pixels->w) * size_t(it->second.pixels->h) * 4;
            it = variants.erase(it);
        } else {
            ++it;
        }
    }
}
