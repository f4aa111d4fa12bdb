#pragma once
// What leaving the screen means for an emoji body: most kinds lose the round at
// once, an angry one is only removed. Also keeps the arrow upright in a round.
#include "platform/Behaviour.h"

class OutScreen : public Behaviour {
  public:
    const char* TypeName() const override { return "OutScreen"; }
    bool haveArrowChild = false;
    ObjectRef childArrow;

    void Awake() override;
    void Update() override;
    void OnBecameInvisible() override;
    void JudgeWhenOut(GameObject* outObj);

    TWINKISS_METHODS(OutScreen, "JudgeWhenOut", &OutScreen::JudgeWhenOut)
};
