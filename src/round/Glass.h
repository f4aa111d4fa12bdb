#pragma once
// A pane that shatters and is gone when something hits it hard enough; a gentle
// touch leaves it whole. What broke it flies on through, a little slowed.
// Setting: Strength, the hardest hit it takes (an impulse: closing speed times
// mass; a face rolling at full speed hits with about 6).
#include "audio/AudioCtrl.h"
#include "levels/PieceSettings.h"
#include "platform/Behaviour.h"

class Glass : public Behaviour, public PieceSettings {
  public:
    const char* TypeName() const override { return "Glass"; }
    void Awake() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    bool SetSetting(const std::string& name, const std::string& text, std::string& why) override;

    static constexpr float MAX_STRENGTH = 100;
    float strength = 3.5f;
    float keptSpeed = 0.8f; // share of its speed the breaker keeps
    bool broken = false;

  private:
    AudioClipRef crash;
    const Template* shards = nullptr;
};
