#include "screens/LevelHint.h"

#include "drawing/DrawLineCtrl.h"
#include "levels/LevelInfo.h"
#include "levels/SetLevelCtrl.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "progress/PlayerData.h"
#include "screens/UIController.h"

TWINKISS_COMPONENT(LevelHint);

void LevelHint::Awake() {
    text = gameObject->GetComponent<Text>();
    if (!text) Log::Error("LevelHint: " + Name() + " has no Text to show the hint in");
}

float LevelHint::FreeHeight() {
    // Heights (fractions of the screen, from the bottom) tried in turn: the bottom,
    // just under the top bar, then further in.
    static constexpr float TRIES[] = {0.074f, 0.815f, 0.185f, 0.704f, 0.296f, 0.593f};
    static constexpr float HALF = 0.045f; // half the text's height
    Camera* cam = Camera::Main();
    auto* root = SetLevelCtrl::Existing();
    const float h = float(Input::ScreenHeight());
    if (!cam || !root || h <= 0) return TRIES[0];
    // Every object is taken to reach about half a unit around its centre.
    const float reach =
        std::fabs(cam->WorldToScreenPoint({0, 0.45f, 0}).y - cam->WorldToScreenPoint({0, 0, 0}).y) / h;
    float best = TRIES[0];
    int fewest = 1 << 30;
    for (float y : TRIES) {
        int covered = 0;
        for (GameObject* o : root->gameObject->Children()) {
            if (!o->ActiveSelf()) continue;
            float oy = cam->WorldToScreenPoint(o->Position()).y / h;
            if (std::fabs(oy - y) < reach + HALF) ++covered;
        }
        if (covered == 0) return y;
        if (covered < fewest) fewest = covered, best = y;
    }
    return best;
}

void LevelHint::Place() {
    auto* rt = gameObject->GetComponent<RectTransform>();
    Canvas* canvas = nullptr;
    for (GameObject* o = gameObject; o && !canvas; o = o->Parent())
        canvas = o->GetComponent<Canvas>();
    if (!rt || !canvas) return;
    rt->anchorMin = rt->anchorMax = {0.5f, 0};
    rt->anchoredPosition = {rt->anchoredPosition.x,
                            FreeHeight() * float(Input::ScreenHeight()) / canvas->ScaleFactor()};
}

std::string LevelHint::HintNow() {
    if (PlayerData::IsStarting()) return {};
    if (auto* ui = UIController::Existing(); ui && ui->panelOpen) return {};
    if (auto* line = DrawLineCtrl::Existing(); line && line->LengthOfLinePoints > 0) return {};
    return LevelInfo::Get(PlayerData::LevelNowPlay()).hint;
}

void LevelHint::Update() {
    Text* t = text.Get();
    if (!t) return;
    std::string hint = HintNow();
    if (t->GetText() == hint) return;
    if (!hint.empty()) Place();  // the level is built by now
    t->SetText(std::move(hint)); // an empty text is not drawn
}

void LevelHint::Dump(nlohmann::json& out) const { out["shown"] = text && !text->GetText().empty(); }
