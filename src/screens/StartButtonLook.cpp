/*
 * Dims a button and blocks its clicks while a round runs. Start records the child graphics with
 * their original alphas, and Update calls Show only when the round flag changes.
 */
#include "screens/StartButtonLook.h"

#include "progress/PlayerData.h"

TWINKISS_COMPONENT(StartButtonLook);

void StartButtonLook::Load(const nlohmann::json& data, LoadContext& ctx) {
    runningAlpha = data.value("runningAlpha", runningAlpha);
}

void StartButtonLook::Dump(nlohmann::json& out) const { out["running"] = shownRunning; }

void StartButtonLook::Start() {
    for (GameObject* child : gameObject->Children()) {
        Graphic* g = child->GetComponent<Image>();
        if (!g) g = child->GetComponent<Text>();
        if (g) dimmed.push_back({g, g->color.a});
    }
    Show(PlayerData::IsStarting());
}

void StartButtonLook::Update() {
    // The round flag is the one truth: set by the start, cleared by every verdict and reset.
    if (PlayerData::IsStarting() != shownRunning) Show(!shownRunning);
}

void StartButtonLook::Show(bool running) {
    shownRunning = running;
    if (auto* button = gameObject->GetComponent<Button>()) button->interactable = !running;
    // Scales from the recorded alpha, not the current one, so repeated rounds do not fade further:
    // 0.8 at a runningAlpha of 0.5 gives 0.4, then 0.8 again.
    for (auto& d : dimmed)
        if (Graphic* g = d.graphic.Get()) g->color.a = running ? d.alpha * runningAlpha : d.alpha;
}
