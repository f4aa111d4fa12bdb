#pragma once
// The bought hint on the play field: the first third of a winning line, drawn like
// the failed line's ghost in the hint colour, on the level whose hint the player
// owns, from the level's build until it is won (and again when it is played again).
// It sits on an object that is always there and shows or hides the line's object
// ("line", the scene's HintLine), so a script asks "expect active HintLine".
#include "platform/Behaviour.h"
#include "platform/Render.h"

class HintLine : public Behaviour {
  public:
    const char* TypeName() const override { return "HintLine"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    // The hint belongs on the screen now.
    static bool ShownNow();

  private:
    ObjectRef lineObject;
    Ref<LineRenderer> line;
    int drawnLevel = 0; // the level whose points the line holds
};
