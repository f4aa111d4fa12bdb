#pragma once
// A plank on a pin at its middle: it tips under the faces and the line and
// carries a face from one side to the other. Settings: MinAngle and MaxAngle
// (degrees, both or neither) limit how far it tips.
#include "levels/PieceSettings.h"
#include "platform/Behaviour.h"

class Seesaw : public Behaviour, public PieceSettings {
  public:
    const char* TypeName() const override { return "Seesaw"; }
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;
    bool SetSetting(const std::string& name, const std::string& text, std::string& why) override;

    static constexpr float MAX_TIP = 80; // degrees either way a limit may allow
    float minAngle = 0, maxAngle = 0;
    bool limited = false;

  private:
    bool minGiven = false, maxGiven = false;
};
