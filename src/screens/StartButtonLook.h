#pragma once
// The start button while a round runs: it cannot be pressed and its pill, icon
// and label are dimmed, so the player sees the round is on until the verdict.
#include "platform/Behaviour.h"
#include "platform/UI.h"

#include <vector>

class StartButtonLook : public Behaviour {
  public:
    const char* TypeName() const override { return "StartButtonLook"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void Start() override;
    void Update() override;

    float runningAlpha = 0.45f; // the icon's and the label's alpha while a round runs

  private:
    void Show(bool running);
    bool shownRunning = false;
    struct Dimmed {
        Ref<Graphic> graphic;
        float alpha; // as the scene set it
    };
    std::vector<Dimmed> dimmed; // the icon and the label
};
