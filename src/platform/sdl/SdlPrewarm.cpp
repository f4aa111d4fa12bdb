// First rasters made ahead: when the scene changes (the start, a level built), every
// picture it can show gets a raster on the worker before a frame needs one, so the
// frame that first shows a panel, a piece or an effect only takes it over. Found from
// what is loaded, not from a list: the interface at rest (hidden panels too), every
// sprite in the scene, and every picture the loaded templates name.
#include "platform/sdl/SdlRenderImpl.h"

#include "platform/Resources.h"

#include <map>
#include <set>

using namespace SdlFrame;

namespace {
// Redone at most this often (in drawn frames) while objects come and go (particles).
constexpr uint64_t PREWARM_EVERY = 30;

void SpritePaths(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s.rfind("Sprites/", 0) == 0) out.insert(s);
    } else if (j.is_structured()) {
        for (const auto& v : j)
            SpritePaths(v, out);
    }
}

struct TemplatePictures {
    std::set<const Template*> read;
    std::set<std::string> paths;
    std::map<std::string, SpriteRef> svg; // the paths that are SVG pictures (PNG ones are decoded once anyway)
};
TemplatePictures& Pictures() {
    static TemplatePictures p;
    return p;
}
} // namespace

void RenderSystem::Impl::PrewarmScene() {
    if (!SdlDraw::BackgroundRasters() || !Scene::HasCurrent()) return;
    Scene& scene = Scene::Current();
    if (scene.ObjectCount() == prewarmCount && scene.Serial() == prewarmScene) return;
    if (scene.Serial() == prewarmScene && drawCount < prewarmAfter) return;
    prewarmCount = scene.ObjectCount(), prewarmScene = scene.Serial();
    prewarmAfter = drawCount + PREWARM_EVERY;

    // The interface at rest: the sizes its pictures are drawn at once a panel is in.
    UI::CollectRestingElements(resting);
    for (const UI::Element& el : resting) {
        auto* img = el.object->GetComponent<Image>();
        if (!img || !img->sprite || img->sprite->missing) continue;
        float w = el.rect.w, h = el.rect.h;
        if (img->preserveAspect && img->sprite->width > 0 && img->sprite->height > 0) {
            float k = std::min(w / float(img->sprite->width), h / float(img->sprite->height));
            w = float(img->sprite->width) * k, h = float(img->sprite->height) * k;
        }
        if (w >= 1 && h >= 1) SdlDraw::PrewarmRaster(*img->sprite, w, h);
    }
    const float ppu = view.camera ? view.ppu : 1;
    for (Renderer2D* r : Renderer2D::All()) {
        auto* sr = dynamic_cast<SpriteRenderer*>(r);
        if (!sr || !sr->sprite || sr->sprite->missing || !sr->gameObject ||
            &sr->gameObject->GetScene() != &scene)
            continue;
        Vec2 size = sr->WorldSize();
        Vec3 sc = sr->gameObject->LossyScale();
        float w = size.x * std::fabs(sc.x) * ppu, h = size.y * std::fabs(sc.y) * ppu;
        if (w < 1 || h < 1) w = size.x * ppu, h = size.y * ppu; // grows in from nothing
        if (w <= float(W()) && h <= float(H())) SdlDraw::PrewarmRaster(*sr->sprite, w, h);
    }
    // Pictures only a template names (effects, pieces, animation frames): at their own
    // size in the world; one that has a raster by now is left alone.
    auto& pictures = Pictures();
    Resources::ForEachLoadedTemplate([&](const Template& t) {
        if (!pictures.read.insert(&t).second) return;
        std::set<std::string> paths;
        SpritePaths(t.data, paths);
        for (const std::string& path : paths)
            if (pictures.paths.insert(path).second && Resources::Find(path, {".svg"}))
                pictures.svg[path] = LoadSprite(path);
    });
    for (const auto& [path, s] : pictures.svg) {
        if (!s || s->missing || s->pixelsPerUnit <= 0) continue;
        float w = float(s->width) / s->pixelsPerUnit * ppu, h = float(s->height) / s->pixelsPerUnit * ppu;
        if (w >= 1 && h >= 1 && w <= float(W()) && h <= float(H())) SdlDraw::PrewarmRaster(*s, w, h);
    }
}
