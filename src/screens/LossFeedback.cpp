#include "screens/LossFeedback.h"

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <algorithm>
#include <cmath>

TWINKISS_COMPONENT(LossFeedback);

namespace {
constexpr float PI = 3.14159265f;
constexpr const char* LOSS_PICTURE = "Sprites/UI/LogoLoss";

Image* OverlayPicture() {
    GameObject* o = Scene::Current().FindIncludingInactive("AnimImage/AnimLogo");
    return o ? o->GetComponent<Image>() : nullptr;
}

bool OverlayShown() {
    GameObject* o = Scene::Current().FindIncludingInactive("AnimImage");
    return o && o->ActiveSelf();
}
} // namespace

void LossFeedback::Awake() {
    SingleModeWhenAwake();
    Marker();
}

void LossFeedback::Dump(nlohmann::json& out) const {
    GameObject* m = marker.Get();
    out["shown"] = m && m->ActiveSelf();
    out["lossPicture"] = lossPicture;
}

GameObject* LossFeedback::Marker() {
    if (!marker.Get()) {
        marker = Scene::Current().FindIncludingInactive("FailMarker");
        if (!marker.Get()) Log::Error("LossFeedback: the scene has no FailMarker");
    }
    return marker.Get();
}

Rect LossFeedback::VisibleWorld(float inset) const {
    Camera* cam = Camera::Main();
    const float sh = float(std::max(1, Input::ScreenHeight())), sw = float(std::max(1, Input::ScreenWidth()));
    const float halfH = cam ? cam->orthographicSize : 2.5f, halfW = halfH * sw / sh;
    const Vec3 c = cam ? cam->gameObject->Position() : Vec3{};
    const float top = c.y + halfH - 2 * halfH * topBarShare;
    return {c.x - halfW + inset, c.y - halfH + inset, 2 * halfW - 2 * inset, top - (c.y - halfH) - 2 * inset};
}

Vec2 LossFeedback::MarkerSpot(const LossCause& cause, const Rect& visible, float& angle) {
    const Vec2 spot{std::clamp(cause.where.x, visible.x, visible.x + visible.w),
                    std::clamp(cause.where.y, visible.y, visible.y + visible.h)};
    angle = 0;
    if (!cause.leftScreen) return spot;
    // Point the way the face went: from the spot towards where it left, or its heading
    // when it left right at the spot (the edge it crossed).
    Vec2 out = cause.where - spot;
    if (out.x * out.x + out.y * out.y < 1e-6f) out = cause.heading;
    if (out.x * out.x + out.y * out.y < 1e-6f) {
        // Nothing to tell the way by: the nearest edge.
        const float dl = spot.x - visible.x, dr = visible.x + visible.w - spot.x;
        const float db = spot.y - visible.y, dt = visible.y + visible.h - spot.y;
        const float m = std::min({dl, dr, db, dt});
        out = m == dl ? Vec2{-1, 0} : m == dr ? Vec2{1, 0} : m == db ? Vec2{0, -1} : Vec2{0, 1};
    }
    angle = std::atan2(out.y, out.x);
    return spot;
}

void LossFeedback::Show(const std::optional<LossCause>& cause) {
    // The overlay that covers the rebuild shows the couple apart, not the happy couple.
    if (Image* picture = OverlayPicture()) {
        if (!lossPicture) happyPicture = picture->sprite;
        if (SpriteRef sad = LoadSprite(LOSS_PICTURE)) picture->sprite = sad;
        lossPicture = true;
    }
    GameObject* m = Marker();
    if (!cause || !m) return;
    float angle = 0;
    const Vec2 spot = MarkerSpot(*cause, VisibleWorld(edgeInset), angle);
    m->SetPosition({spot.x, spot.y, 0});
    if (GameObject* arrow = m->Child(0)) {
        arrow->SetActive(cause->leftScreen);
        // The arrow sits on the ring's rim, towards the way the face left.
        arrow->SetLocalPosition({0.4f * std::cos(angle), 0.4f * std::sin(angle), 0});
        arrow->SetRotation(Quat::FromAngleZ(angle));
    }
    m->SetActive(true);
    shownFor = 0;
    Log::Info(std::string("FailMarker: ") + cause->face + (cause->leftScreen ? " left the screen" : " stayed unhappy"));
    // The unhappy face, still on screen until the rebuild, squashes.
    if (!cause->leftScreen) {
        GameObject* root = Scene::Current().Find("LevelRoot");
        GameObject* best = nullptr;
        float bestD = 0.05f;
        if (root)
            for (GameObject* c : root->Children()) {
                const Vec3 p = c->Position();
                const float d = std::hypot(p.x - cause->where.x, p.y - cause->where.y);
                if (c->Tag() == cause->face && d < bestD) best = c, bestD = d;
            }
        if (best) {
            squashed = best;
            squashedScale = best->LocalScale();
            squashLeft = squashTime;
        }
    }
}

void LossFeedback::Hide() {
    if (GameObject* m = marker.Get()) m->SetActive(false);
}

void LossFeedback::Update() {
    // The overlay's own picture comes back once the loss's overlay is over.
    if (lossPicture && !OverlayShown()) {
        if (Image* picture = OverlayPicture()) picture->sprite = happyPicture;
        lossPicture = false;
    }
    if (squashLeft > 0) {
        squashLeft -= Time::DeltaTime();
        if (GameObject* face = squashed.Get()) {
            const float t = std::max(0.0f, squashLeft) / squashTime; // 1 -> 0
            const float wobble = std::sin((1 - t) * 3 * PI) * t * 0.28f;
            face->SetLocalScale({squashedScale.x * (1 + wobble), squashedScale.y * (1 - wobble), squashedScale.z});
            if (squashLeft <= 0) face->SetLocalScale(squashedScale);
        }
    }
    GameObject* m = marker.Get();
    if (!m || !m->ActiveSelf()) return;
    // Until the player next touches the screen; the touch itself still draws.
    for (const Touch& t : Input::Touches())
        if (t.phase == TouchPhase::Began) {
            Hide();
            return;
        }
    shownFor += Time::DeltaTime();
    // A gentle pulse so the eye finds it.
    const float s = 1 + 0.12f * std::sin(shownFor * 2 * PI * 1.2f);
    m->SetLocalScale({s, s, 1});
}
