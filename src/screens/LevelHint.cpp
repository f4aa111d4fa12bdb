#include "screens/LevelHint.h"

#include "drawing/DrawLineCtrl.h"
#include "levels/LevelInfo.h"
#include "levels/SetLevelCtrl.h"
#include "levels/SharedLevel.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "progress/PlayerData.h"
#include "screens/UIController.h"

#include <algorithm>
#include <cmath>

TWINKISS_COMPONENT(LevelHint);

void LevelHint::Awake() {
    text = gameObject->GetComponent<Text>();
    if (!text) Log::Error("LevelHint: " + Name() + " has no Text to show the hint in");
}

namespace {
// The hint's text in the scene, whose box and font size give the hint's bounds.
GameObject* HintObject() { return Scene::Current().FindIncludingInactive("HintText"); }

float CanvasScale(GameObject* obj) {
    for (GameObject* o = obj; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) return c->ScaleFactor();
    return 1;
}

float OverlapArea(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}
} // namespace

bool LevelHint::ShapeBounds(GameObject* piece, Rect& out) {
    bool any = false;
    // The piece's own shapes: a dull face's sensing area is a child and is not drawn.
    for (auto* c : piece->GetComponents<Collider2D>()) {
        Rect b;
        if (!c->HasShape() || !c->WorldBounds(b)) continue;
        if (!any) {
            out = b;
        } else {
            const float x1 = std::max(out.x + out.w, b.x + b.w), y1 = std::max(out.y + out.h, b.y + b.h);
            out.x = std::min(out.x, b.x), out.y = std::min(out.y, b.y);
            out.w = x1 - out.x, out.h = y1 - out.y;
        }
        any = true;
    }
    return any;
}

std::vector<Rect> LevelHint::PieceBounds() {
    std::vector<Rect> out;
    Camera* cam = Camera::Main();
    auto* root = SetLevelCtrl::Existing();
    if (!cam || !root) return out;
    for (GameObject* o : root->gameObject->Children()) {
        if (!o->ActiveSelf()) continue;
        Rect world{};
        const bool any = ShapeBounds(o, world);
        if (!any) { // a piece without shapes is drawn about half a unit around its centre
            const Vec3 p = o->Position();
            world = {p.x - 0.45f, p.y - 0.45f, 0.9f, 0.9f};
        }
        const Vec3 a = cam->WorldToScreenPoint({world.x, world.y, 0});
        const Vec3 b = cam->WorldToScreenPoint({world.x + world.w, world.y + world.h, 0});
        out.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
    }
    return out;
}

Rect LevelHint::TextBounds(const std::string& hint, float fromBottom) {
    const float sw = float(Input::ScreenWidth()), sh = float(Input::ScreenHeight());
    GameObject* obj = HintObject();
    auto* rt = obj ? obj->GetComponent<RectTransform>() : nullptr;
    auto* text = obj ? obj->GetComponent<Text>() : nullptr;
    const float scale = CanvasScale(obj);
    const Vec2 box = rt ? rt->sizeDelta : Vec2{1800, 80};
    const float font = float(text ? text->fontSize : 44);
    // A bold line of this font is about 0.56 of its size wide per character; an empty
    // hint is taken as wide as its box.
    float w = hint.empty() ? box.x : std::min(box.x, 0.56f * font * float(hint.size()) + font);
    w *= scale;
    const float h = box.y * scale;
    return {sw / 2 - w / 2, fromBottom * sh - h / 2, w, h};
}

float LevelHint::FreeHeight(const std::string& hint) {
    // Heights (fractions of the screen, from the bottom) tried in turn: the bottom,
    // just under the top bar, then further in from both ends.
    static constexpr float LOW = 0.074f, HIGH = 0.815f, STEP = 0.037f;
    std::vector<float> tries;
    for (float lo = LOW, hi = HIGH; lo <= hi + 1e-4f; lo += STEP, hi -= STEP) {
        tries.push_back(lo);
        if (hi - lo > 1e-4f) tries.push_back(hi);
    }
    const std::vector<Rect> pieces = PieceBounds();
    float best = LOW, least = 1e30f;
    for (float y : tries) {
        const float covered = Covered(hint, y, pieces, 0.01f); // a little air around the text
        if (covered <= 0) return y;
        if (covered < least) least = covered, best = y;
    }
    return best;
}

float LevelHint::Covered(const std::string& hint, float fromBottom, const std::vector<Rect>& pieces,
                         float air) {
    const Rect box = TextBounds(hint, fromBottom);
    float covered = 0;
    const float pad = air * float(Input::ScreenHeight());
    for (const Rect& p : pieces)
        covered += OverlapArea(box, {p.x - pad, p.y - pad, p.w + 2 * pad, p.h + 2 * pad});
    return covered;
}

float LevelHint::Height(int level) {
    const LevelInfo::Entry& e = LevelInfo::Get(level);
    // The level's own height is kept only where it is clear of the pieces on this
    // screen: another shape of screen lays the pieces out otherwise.
    if (e.hintAt > 0 && Covered(e.hint, e.hintAt, PieceBounds(), 0) <= 0) return e.hintAt;
    return FreeHeight(e.hint);
}

bool LevelHint::Place(const std::string& hint) {
    auto* rt = gameObject->GetComponent<RectTransform>();
    Canvas* canvas = nullptr;
    for (GameObject* o = gameObject; o && !canvas; o = o->Parent())
        canvas = o->GetComponent<Canvas>();
    if (!rt || !canvas) return true;
    float height = 0;
    if (SharedLevel::Active()) {
        // Nobody placed this level's pieces around a hint: it shows only where it is clear of them.
        height = FreeHeight(hint);
        if (Covered(hint, height, PieceBounds(), 0.01f) > 0) return false;
    } else {
        height = hint == LevelInfo::Get(PlayerData::LevelNowPlay()).hint ? Height(PlayerData::LevelNowPlay())
                                                                         : FreeHeight(hint);
    }
    rt->anchorMin = rt->anchorMax = {0.5f, 0};
    rt->anchoredPosition = {rt->anchoredPosition.x, height * float(Input::ScreenHeight()) / canvas->ScaleFactor()};
    return true;
}

std::string LevelHint::HintNow() {
    if (PlayerData::IsStarting()) return {};
    if (auto* ui = UIController::Existing(); ui && ui->panelOpen) return {};
    if (auto* line = DrawLineCtrl::Existing(); line && line->LengthOfLinePoints > 0) return {};
    // A shared level has no hint of its own (the ninety's current one would speak of another level).
    if (SharedLevel::Active()) return SHARED_HINT;
    return LevelInfo::Get(PlayerData::LevelNowPlay()).hint;
}

void LevelHint::Update() {
    Text* t = text.Get();
    if (!t) return;
    std::string hint = HintNow();
    if (hint.empty()) unplaced.clear();
    if (t->GetText() == hint || (!unplaced.empty() && unplaced == SharedLevel::Code())) return;
    // The level is built by now; a hint with no clear place is not shown, nor tried again
    // each frame on that level.
    if (!hint.empty() && !Place(hint)) {
        unplaced = SharedLevel::Code();
        hint.clear();
    }
    t->SetText(std::move(hint)); // an empty text is not drawn
}

void LevelHint::Dump(nlohmann::json& out) const { out["shown"] = text && !text->GetText().empty(); }
