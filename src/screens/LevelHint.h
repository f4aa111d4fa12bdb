#pragma once
// The level's one-line hint (from the level side file) in the play field: shown
// while the level waits for its first line, gone once a point is drawn or a
// round runs, and back whenever the board is empty again (a retry, a rebuild).
#include "platform/Behaviour.h"
#include "platform/UI.h"

class LevelHint : public Behaviour {
  public:
    const char* TypeName() const override { return "LevelHint"; }
    void Awake() override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    // The hint for this frame's state: the level's hint, or empty while a line,
    // a round or a panel holds the play field.
    static std::string HintNow();

    // Where the hint goes (a fraction of the screen's height, from the bottom): the
    // bottom of the play field unless the level has objects there, then just under
    // the top bar, then further in; the hint is never drawn over a face if it can help it.
    static float FreeHeight();

  private:
    void Place();
    Ref<Text> text;
};
