#pragma once
// A wall that travels to and fro during a round: from where the level puts it to
// that place plus Offset and back, once every Period seconds, easing at both
// ends. It stands still before the round starts, so the player plans against its
// motion; a faint copy shows where it turns. Settings: Offset "x,y" (units) and
// Period (seconds).
#include "levels/PieceSettings.h"
#include "platform/Behaviour.h"

class Mover : public Behaviour, public PieceSettings {
  public:
    const char* TypeName() const override { return "Mover"; }
    void Start() override;
    void FixedUpdate() override;
    void Dump(nlohmann::json& out) const override;
    bool SetSetting(const std::string& name, const std::string& text, std::string& why) override;

    static constexpr float MAX_OFFSET = 8, MIN_PERIOD = 0.5f, MAX_PERIOD = 60;
    Vec2 offset{2, 0};
    float period = 4;
    // Where the mover is `t` seconds into a round, from its start position.
    Vec2 PathAt(double t) const;
    Vec2 StartPosition() const { return start; }
    double RoundTime() const { return time; }

  private:
    Vec2 start{};
    double time = 0;
    bool started = false;
};
