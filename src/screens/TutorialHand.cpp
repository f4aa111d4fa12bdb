/*
 * Animates a hand that traces a stored stroke in a loop as a lesson for level 1. Each frame Update
 * notes whether the player has drawn, asks Wanted whether the lesson still applies, and shows or
 * hides the hand object to match. While it is shown, a single clock t sets its position, scale,
 * alpha and trail. Along turns a share of the stroke into a point for both fingertip and trail, so
 * the trail ends exactly at the finger.
 */
#include "screens/TutorialHand.h"

#include "drawing/DrawLineCtrl.h"
#include "levels/SharedLevel.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "progress/PlayerData.h"
#include "round/Round.h"
#include "screens/UIController.h"
#include "screens/editor/LevelEditor.h"

#include <algorithm>
#include <cmath>

TWINKISS_COMPONENT(TutorialHand);

namespace {
// Eases 0..1 with flat ends: 0.25 gives about 0.16 and 0.5 gives 0.5. The clamp lets Update pass
// times before or after a phase, which come out as 0 or 1.
float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}
} // namespace

void TutorialHand::Awake() {
    SingleModeWhenAwake();
    hand = Scene::Current().FindIncludingInactive("TutorialHand");
    if (!hand.Get()) Log::Error("TutorialHand: the scene has no TutorialHand object");
}

void TutorialHand::Load(const nlohmann::json& data, LoadContext&) {
    loop = data.value("loop", loop);
    // A missing or non-array path keeps the current one; entries that are not two numbers are
    // dropped.
    if (auto it = data.find("path"); it != data.end() && it->is_array()) {
        path.clear();
        for (const auto& p : *it)
            if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
                path.push_back({p[0].get<float>(), p[1].get<float>()});
    }
}

void TutorialHand::Dump(nlohmann::json& out) const {
    out["wanted"] = Wanted();
    out["drewALine"] = drewALine;
}

bool TutorialHand::Wanted() const {
    // Fewer than two points make no stroke, and Along needs at least one for path.back().
    if (drewALine || path.size() < 2 || SharedLevel::Active()) return false;
    if (PlayerData::LevelNowPlay() != 1 || PlayerData::ReadMaxScoreOfLevel(1) > 0) return false;
    if (Round::Current().Running() || Round::Current().Decision()) return false;
    if (auto* editor = LevelEditor::Existing(); editor && (editor->Editing() || editor->Testing())) return false;
    auto* ui = UIController::Existing();
    if (ui && (ui->LevelChangePending() || ui->PolicyPanelShown())) return false;
    return true;
}

Vec2 TutorialHand::Along(float s) const {
    // Walks the stroke by length, so the speed does not depend on how the points are spaced. For
    // (0,0), (3,0), (3,4) and s = 0.5 the target is 3.5 of 7: the first segment uses up 3, and 0.5
    // of the next 4 gives (3, 0.5).
    float total = 0;
    for (size_t i = 1; i < path.size(); ++i) total += (path[i] - path[i - 1]).Length();
    float want = std::clamp(s, 0.0f, 1.0f) * total;
    for (size_t i = 1; i < path.size(); ++i) {
        const float len = (path[i] - path[i - 1]).Length();
        // Repeated points make a segment of length zero, which must not become the divisor.
        if (want <= len && len > 0) return path[i - 1] + (path[i] - path[i - 1]) * (want / len);
        want -= len;
    }
    // Reached when rounding leaves a remainder past the last segment, or when all points coincide.
    return path.back();
}

void TutorialHand::Show(bool show) {
    if (GameObject* h = hand.Get(); h && h->ActiveSelf() != show) h->SetActive(show);
}

void TutorialHand::Update() {
    auto* line = DrawLineCtrl::Existing();
    if (line && !line->listEdge.empty()) drewALine = true;
    const bool wanted = Wanted();
    Show(wanted);
    GameObject* h = hand.Get();
    if (!wanted || !h) {
        // The next showing starts again from the press.
        t = 0;
        return;
    }
    t = std::fmod(t + Time::DeltaTime(), loop);
    // Press (0.35 s), draw (55 % of the loop), hold, lift and fade.
    const float press = 0.35f, draw = loop * 0.55f, hold = 0.45f;
    // With loop = 2.8 the stroke runs from 0.35 to 1.89 s, rests until 2.34 and has faded by 2.64,
    // before the wrap at 2.8.
    const float s = Smooth((t - press) / draw);
    const Vec2 tip = Along(s);
    h->SetPosition({tip.x, tip.y, 0});
    const float fadeIn = std::min(1.0f, t / 0.2f);
    const float fadeOut = 1 - Smooth((t - press - draw - hold) / 0.3f);
    const float alpha = std::min(fadeIn, fadeOut);
    const float pressed = t < press ? 1.12f - 0.12f * Smooth(t / press) : 1.0f;
    if (GameObject* picture = h->FindChild("HandPicture")) {
        picture->SetLocalScale({pressed, pressed, 1});
        if (auto* sr = picture->GetComponent<SpriteRenderer>()) sr->color.a = alpha;
    }
    if (GameObject* trail = h->FindChild("HandTrail")) {
        if (auto* lr = trail->GetComponent<LineRenderer>()) {
            std::vector<Vec3> pts;
            if (t >= press) {
                const int n = 24;
                for (int i = 0; i <= n; ++i) {
                    const Vec2 p = Along(s * float(i) / float(n));
                    pts.push_back({p.x, p.y, 0});
                }
            }
            // Before the press ends the list is empty, which clears the previous loop's trail.
            lr->SetPositions(pts);
            lr->color.a = 0.55f * alpha;
        }
    }
}
