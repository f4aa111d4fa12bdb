#pragma once
// The couple rule: the boy and the girl vanish together when they touch; a
// crying emoji vanishes together with whatever emoji it touches.
#include "platform/Behaviour.h"

class HideEmojSex : public Behaviour {
  public:
    const char* TypeName() const override { return "HideEmojSex"; }
    bool touchedCouple = false;

    void OnCollisionEnter2D(const Collision2D& collision) override;
    void ChangeTouchedCouple(bool touched) { touchedCouple = touched; }
    void Dump(nlohmann::json& out) const override { out["touchedCouple"] = touchedCouple; }

    TWINKISS_METHODS(HideEmojSex, "ChangeTouchedCouple", &HideEmojSex::ChangeTouchedCouple)

  private:
    void DisableOneEmoj(int things, Vec2 pos);
};
