/*
 * Shows or hides the bought hint's line by asking ShownNow each frame. Load finds the line's
 * object and its LineRenderer; Update fills in the points when the level has changed and then
 * switches the object. Without a LineRenderer, Update does nothing.
 */
#include "screens/HintLine.h"

#include "levels/HintLines.h"
#include "levels/SharedLevel.h"
#include "platform/Log.h"
#include "progress/PlayerData.h"
#include "round/Round.h"
#include "screens/UIController.h"

TWINKISS_COMPONENT(HintLine);

void HintLine::Load(const nlohmann::json& data, LoadContext& ctx) {
    auto it = data.find("line");
    if (it == data.end() || !it->is_string()) {
        Log::Error(ctx.source + ": HintLine.line should be an object path");
        return;
    }
    ctx.ResolveObject(*it, [this](GameObject* o) {
        lineObject = o;
        line = o->GetComponent<LineRenderer>();
        if (!line) Log::Error("HintLine: " + o->Path() + " has no LineRenderer");
    });
}

void HintLine::Dump(nlohmann::json& out) const {
    out["level"] = drawnLevel;
    out["points"] = line.Get() ? line->PositionCount() : 0;
}

bool HintLine::ShownNow() {
    const int level = PlayerData::LevelNowPlay();
    if (SharedLevel::Active() || !PlayerData::HintBought(level) || !HintLines::Has(level)) return false;
    // Only a decided win hides the hint here; an undecided or lost round leaves it on.
    if (Round::Current().Decision() == std::optional<bool>(true) || Round::Current().Replaying()) return false;
    const UIController* ui = UIController::Existing();
    return !(ui && ui->scorePanel && ui->scorePanel->ActiveSelf());
}

void HintLine::Update() {
    LineRenderer* lr = line.Get();
    if (!lr) return;
    const bool show = ShownNow();
    const int level = PlayerData::LevelNowPlay();
    // Points are loaded once per level, not each frame. drawnLevel changes only here, so hiding
    // the hint and showing it again on the same level reuses them.
    if (show && drawnLevel != level) {
        std::vector<Vec3> points;
        for (Vec2 p : HintLines::Of(level))
            points.emplace_back(p.x, p.y, 0.0f);
        lr->SetPositions(points);
        drawnLevel = level;
    }
    // lineObject needs no check of its own: `line` was found on that very object, and a null
    // `line` has already returned.
    if (lineObject->ActiveSelf() != show) lineObject->SetActive(show);
}
