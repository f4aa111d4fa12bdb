// World renderers, materials, the camera and visibility reports. Backend-free:
// the SDL side only reads these components when it draws.
#include "platform/Render.h"

#include "platform/Behaviour.h"
#include "platform/Input.h"
#include "platform/LiveList.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include <unistd.h>

TWINKISS_COMPONENT(SpriteRenderer);
TWINKISS_COMPONENT(LineRenderer);
TWINKISS_COMPONENT(Camera);

namespace {
// Pieces, then the push arrows (under the blocks, so an arrow never covers one),
// then the player's line, then the effects.
constexpr const char* SORTING_LAYERS[] = {"BackGround", "Default", "Machine", "Emoj",  "Arrow",
                                          "Block",      "LineLayer", "Effect", "Front"};

// Renderers that were visible when they were hidden or destroyed; reported at the next pass.
std::vector<ObjectRef>& PendingReports() {
    // Entries are ObjectRef handles, so an object freed before the next pass resolves to null and
    // its report is dropped.
    static std::vector<ObjectRef> pending;
    return pending;
}

// Cameras stand in the order they awoke; Camera::Main takes the first that still lives.
std::vector<Ref<Camera>>& Cameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

Vec2 ScreenSize() {
    int w = Input::ScreenWidth(), h = Input::ScreenHeight();
    // Without a usable size the screen counts as 1920 x 1080, so the camera code can divide by the
    // height.
    if (w <= 0 || h <= 0) return {1920, 1080};
    return {float(w), float(h)};
}

bool Overlaps(const Rect& a, const Rect& b) {
    // Edges that only touch count as overlapping: a box from x 0 to 2 meets one that starts at x
    // 2. A box of zero size inside the view also counts, which is what a line without points
    // gives.
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

void ReportInvisible(GameObject* obj) {
    if (!obj || obj->IsDestroyPending()) return;
    // Copy: a handler may add components or destroy the object.
    std::vector<Behaviour*> behaviours;
    for (auto& c : obj->Components())
        if (c->IsBehaviour()) behaviours.push_back(static_cast<Behaviour*>(c.get()));
    // The copied pointers belong to the object, so the handle is asked before each handler: an
    // earlier one may have led to the object being freed.
    ObjectRef ref(obj);
    for (auto* b : behaviours) {
        if (!ref) return;
        b->OnBecameInvisible();
    }
}
} // namespace

int SortingLayerIndex(const std::string& name) {
    for (int i = 0; i < int(std::size(SORTING_LAYERS)); ++i)
        if (name == SORTING_LAYERS[i]) return i;
    // 1 is the place of "Default" in the table, so this has to change with the table if a layer is
    // put in before it.
    return 1;
}

// The cache key is the path as the caller wrote it: "OldLine" and "Materials/OldLine" read the
// same file but give two Material objects. Callers with the same spelling share one. A failed load
// is not remembered, so the next call reads again and logs again.
MaterialRef LoadMaterial(const std::string& path) {
    static std::map<std::string, MaterialRef> cache;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string res = path.rfind("Materials/", 0) == 0 ? path : "Materials/" + path;
    auto data = Resources::ReadJson(res, "material");
    if (!data) return nullptr;
    auto m = std::make_shared<Material>();
    m->path = path;
    // A file without a usable color gives opaque white.
    m->color = Json::ToColor(data->value("color", nlohmann::json()), Color{1, 1, 1, 1});
    cache[path] = m;
    return m;
}

// ---- Renderer2D ----

Renderer2D::Renderer2D() { LiveList<Renderer2D>().push_back(this); }
// The live list holds raw pointers, so a renderer must leave it before its memory goes.
Renderer2D::~Renderer2D() { std::erase(LiveList<Renderer2D>(), this); }
const std::vector<Renderer2D*>& Renderer2D::All() { return LiveList<Renderer2D>(); }

// Both spellings of the layer key are read, and "sortingLayerName" wins when both are there
// because it comes second. A value of the wrong type is passed over and the field keeps what it
// had.
void Renderer2D::Load(const nlohmann::json& data, LoadContext& ctx) {
    if (auto it = data.find("sortingLayer"); it != data.end() && it->is_string()) sortingLayerName = *it;
    if (auto it = data.find("sortingLayerName"); it != data.end() && it->is_string()) sortingLayerName = *it;
    if (auto it = data.find("sortingOrder"); it != data.end() && it->is_number())
        sortingOrder = Json::ToInt(*it);
}

void Renderer2D::Dump(nlohmann::json& out) const {
    out["sortingLayer"] = sortingLayerName;
    out["sortingOrder"] = sortingOrder;
    out["isVisible"] = isVisible;
}

void Renderer2D::OnEnable() {}

void Renderer2D::OnDisable() {
    // Hiding a visible renderer counts as it becoming invisible.
    if (isVisible && gameObject) PendingReports().emplace_back(gameObject);
    // Cleared so that a second OnDisable queues no second report and a renderer that is enabled
    // again counts as unseen until the next pass looks at it.
    isVisible = false;
}

// Compares each renderer's box with the view, updates isVisible and collects those that went from
// seen to unseen. Handlers run only after the walk, because they may make or destroy renderers and
// so change the list being walked.
void RunVisibilityPass(const Rect& view) {
    if (!Scene::HasCurrent()) return;
    // Taken out before any handler runs: what a handler hides now lands in the emptied list and is
    // reported by the next pass.
    auto pending = std::move(PendingReports());
    PendingReports().clear();
    Scene& scene = Scene::Current();
    std::vector<std::pair<uint64_t, ObjectRef>> left;
    for (Renderer2D* r : LiveList<Renderer2D>()) {
        GameObject* o = r->gameObject;
        // Renderers outside the current scene, inactive or about to be destroyed keep their
        // isVisible as it is. Bounds reads the object, so the null test must come first.
        if (!o || &o->GetScene() != &scene || !o->ActiveInHierarchy() || o->IsDestroyPending()) continue;
        bool seen = Overlaps(r->Bounds(), view);
        // The creation order is stored beside the handle, so sorting needs no live object. Entries
        // are per renderer: an object with two renderers that both leave the view is reported
        // twice.
        if (r->isVisible && !seen) left.emplace_back(o->CreationOrder(), o);
        r->isVisible = seen;
    }
    // Reported in the scene's creation order, as a walk over its objects gives them.
    std::stable_sort(left.begin(), left.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Objects hidden since the last pass are reported before those that moved out of view.
    for (auto& ref : pending)
        ReportInvisible(ref.Get());
    for (auto& [_, ref] : left)
        ReportInvisible(ref.Get());
}

// ---- SpriteRenderer ----

void SpriteRenderer::Load(const nlohmann::json& data, LoadContext& ctx) {
    Renderer2D::Load(data, ctx);
    if (auto it = data.find("sprite"); it != data.end() && it->is_string() && !it->get<std::string>().empty())
        sprite = LoadSpriteOrPlaceholder(*it);
    color = Json::ToColor(data.value("color", nlohmann::json()), color);
    // The current field is the fallback, so an absent key changes nothing. A value of the wrong
    // type throws, which Scene::Build catches and logs for this component.
    flipX = data.value("flipX", flipX);
    flipY = data.value("flipY", flipY);
    size = Json::ToVec2(data.value("size", nlohmann::json()), size);
}

void SpriteRenderer::Dump(nlohmann::json& out) const {
    Renderer2D::Dump(out);
    out["sprite"] = sprite ? sprite->path : "";
    out["color"] = Json::From(color);
}

// An explicit size counts only when both sides are above zero; {3, 0} falls through to the sprite.
// A picture of 200 x 100 pixels at 100 pixels per unit is 2 x 1 in the world.
Vec2 SpriteRenderer::WorldSize() const {
    if (size.x > 0 && size.y > 0) return size;
    if (sprite && sprite->width > 0 && sprite->pixelsPerUnit > 0)
        return {sprite->width / sprite->pixelsPerUnit, sprite->height / sprite->pixelsPerUnit};
    return {1, 1}; // the placeholder box
}

Rect SpriteRenderer::Bounds() const {
    Vec2 s = WorldSize();
    Vec3 scale = gameObject->LossyScale();
    // A negative scale mirrors the picture; the box still needs a positive size.
    float w = s.x * std::fabs(scale.x), h = s.y * std::fabs(scale.y);
    float a = gameObject->Rotation().AngleZ();
    float c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
    // The upright box around the turned rectangle. A 2 x 1 sprite turned by 90 degrees has c = 0
    // and sn = 1, so its box is 1 wide and 2 high.
    float bw = w * c + h * sn, bh = w * sn + h * c;
    Vec3 p = gameObject->Position();
    return {p.x - bw / 2, p.y - bh / 2, bw, bh};
}

// ---- LineRenderer ----

void LineRenderer::Load(const nlohmann::json& data, LoadContext& ctx) {
    Renderer2D::Load(data, ctx);
    // "width" sets both ends first, so "startWidth" or "endWidth" can then override one of them.
    if (auto it = data.find("width"); it != data.end() && it->is_number()) startWidth = endWidth = *it;
    startWidth = data.value("startWidth", startWidth);
    endWidth = data.value("endWidth", endWidth);
    color = Json::ToColor(data.value("color", nlohmann::json()), color);
    useWorldSpace = data.value("useWorldSpace", useWorldSpace);
    if (auto it = data.find("material"); it != data.end() && it->is_string()) material = LoadMaterial(*it);
    if (auto it = data.find("positions"); it != data.end() && it->is_array()) {
        std::vector<Vec3> pts;
        for (auto& p : *it)
            pts.push_back(Json::ToVec3(p));
        // Goes through SetPositions so that the version rises with the new points.
        SetPositions(pts);
    }
}

void LineRenderer::Dump(nlohmann::json& out) const {
    Renderer2D::Dump(out);
    out["positionCount"] = PositionCount();
    out["startWidth"] = startWidth;
    out["endWidth"] = endWidth;
    out["material"] = material ? material->path : "";
}

void LineRenderer::SetPositionCount(int n) {
    n = std::max(0, n);
    // An unchanged count leaves the version alone, so readers that compare versions see no change.
    if (n == int(points.size())) return;
    points.resize(size_t(n));
    ++version;
}

void LineRenderer::SetPosition(int i, Vec3 p) {
    // A bad index is logged and changes neither the points nor the version.
    if (i < 0 || i >= int(points.size())) {
        Log::Error("LineRenderer::SetPosition: index " + std::to_string(i) + " out of range (count " +
                   std::to_string(points.size()) + ")");
        return;
    }
    points[size_t(i)] = p;
    ++version;
}

Vec3 LineRenderer::GetPosition(int i) const {
    // Unlike SetPosition, a bad index is answered with a default point and no error line.
    if (i < 0 || i >= int(points.size())) return {};
    return points[size_t(i)];
}

void LineRenderer::SetPositions(const std::vector<Vec3>& pts) {
    points = pts;
    ++version;
}

Rect LineRenderer::Bounds() const {
    if (points.empty()) {
        // With no points the box is the object's position with zero size.
        Vec3 p = gameObject->Position();
        return {p.x, p.y, 0, 0};
    }
    // Limits start inside out, so the first point sets all four of them.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (auto p : points) {
        Vec3 w = useWorldSpace ? p : gameObject->TransformPoint(p);
        minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
        minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
    }
    // Half the wider end is added on every side. Points from x 0 to 4 with width 0.2 give r = 0.1
    // and a box from -0.1 to 4.1, 4.2 wide.
    float r = std::max(startWidth, endWidth) / 2;
    return {minX - r, minY - r, maxX - minX + 2 * r, maxY - minY + 2 * r};
}

// ---- Camera ----

void Camera::Load(const nlohmann::json& data, LoadContext& ctx) {
    orthographicSize = data.value("orthographicSize", orthographicSize);
    backgroundColor = Json::ToColor(data.value("backgroundColor", nlohmann::json()), backgroundColor);
}

void Camera::Dump(nlohmann::json& out) const {
    out["orthographicSize"] = orthographicSize;
    out["backgroundColor"] = Json::From(backgroundColor);
}

// A camera joins when it awakes and leaves when it is destroyed. Disabling its object does not
// take it off the list.
void Camera::OnAwake() { Cameras().emplace_back(this); }

void Camera::OnDestroyed() {
    auto& cams = Cameras();
    cams.erase(std::remove_if(cams.begin(), cams.end(),
                              [this](const Ref<Camera>& c) { return !c || c.Get() == this; }),
               cams.end());
}

// Drops dead handles first, so the front is the camera that awoke earliest among those still
// living, or null when there is none.
Camera* Camera::Main() {
    auto& cams = Cameras();
    cams.erase(std::remove_if(cams.begin(), cams.end(), [](const Ref<Camera>& c) { return !c; }), cams.end());
    return cams.empty() ? nullptr : cams.front().Get();
}

float Camera::PixelsPerUnit() const {
    // The floor keeps a zero or negative size from dividing by zero below.
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    // The screen height covers twice orthographicSize: 1080 pixels at size 5 give 108 pixels per
    // unit.
    return ScreenSize().y / (2 * size);
}

// The middle of the screen maps to the camera's position; its rotation plays no part. On a 1920 x
// 1080 screen at size 5 with the camera at the origin, x 1500 is (1500 - 960) / 108 = 5.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 s = ScreenSize();
    Vec3 c = gameObject->Position();
    float k = 1 / PixelsPerUnit();
    return {c.x + (screen.x - s.x / 2) * k, c.y + (screen.y - s.y / 2) * k, c.z + screen.z};
}

// The inverse of ScreenToWorldPoint: with the same numbers, world x 5 gives 960 + 5 * 108 = 1500.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec2 s = ScreenSize();
    Vec3 c = gameObject->Position();
    float k = PixelsPerUnit();
    return {s.x / 2 + (world.x - c.x) * k, s.y / 2 + (world.y - c.y) * k, world.z - c.z};
}

Rect Camera::ViewRect() const {
    Vec2 s = ScreenSize();
    // Height comes from the size and width from the screen's shape: size 5 on 1920 x 1080 gives 10
    // high and about 17.8 wide.
    float h = 2 * orthographicSize, w = h * s.x / s.y;
    Vec3 c = gameObject->Position();
    return {c.x - w / 2, c.y - h / 2, w, h};
}

void RenderSystem::Visibility() {
    if (auto* cam = Camera::Main())
        RunVisibilityPass(cam->ViewRect());
    else
        RunVisibilityPass({1e30f, 1e30f, 0, 0}); // no camera: nothing is seen
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    auto fail = [error](std::string why) {
        if (error)
            *error = std::move(why);
        else
            Log::Error("WriteFile: " + why);
        return false;
    };
    namespace fs = std::filesystem;
    if (path.empty()) {
        return fail("empty file name");
    }
    fs::path full = fs::path(path).is_absolute() ? fs::path(path) : fs::path(Paths::DataDir()) / path;
    std::error_code ec;
    // The result is not looked at here: if the folder could not be made, opening the file below
    // fails and gives the reason.
    if (full.has_parent_path()) fs::create_directories(full.parent_path(), ec);
    // Write beside it and rename over, so a crash never leaves half a file under the real name.
    fs::path tmp = full;
    // The temporary name is in the same folder, so the rename stays within one file system.
    tmp += ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        return fail("cannot create " + tmp.string() + ": " + std::strerror(errno));
    }
    // An empty vector skips fwrite and still makes an empty file.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    // The bytes must reach the disk before the rename; otherwise the real name could point at data
    // that was not yet stored. Each step puts "&& ok" last, so it runs even after a failure and
    // the file is always closed.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) {
        fs::rename(tmp, full, ec);
        ok = !ec;
    }
    if (!ok) {
        // Only the temporary file is removed; whatever stood under the real name before is still
        // there.
        fs::remove(tmp, ec);
        return fail("cannot write " + full.string() + (ec ? ": " + ec.message() : ""));
    }
    return true;
}

bool PictureIsWhole(const RenderSystem::Picture& picture) {
    // Three bytes per pixel: a 2 x 2 picture needs exactly 12. The sides are widened to size_t
    // before multiplying, so a large picture does not overflow int.
    if (picture.width > 0 && picture.height > 0 &&
        picture.rgb.size() == size_t(picture.width) * size_t(picture.height) * 3)
        return true;
    Log::Error("EncodePng: the picture is empty or its pixels do not match its size");
    return false;
}
