#include "screens/LevelHint.h"

#include "drawing/DrawLineCtrl.h"
#include "levels/LevelInfo.h"
#include "platform/Log.h"
#include "progress/PlayerData.h"
#include "screens/UIController.h"

TWINKISS_COMPONENT(LevelHint);

void LevelHint::Awake() {
    text = gameObject->GetComponent<Text>();
    if (!text) Log::Error("LevelHint: " + Name() + " has no Text to show the hint in");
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
    if (t->GetText() != hint) t->SetText(std::move(hint)); // an empty text is not drawn
}

void LevelHint::Dump(nlohmann::json& out) const { out["shown"] = text && !text->GetText().empty(); }
