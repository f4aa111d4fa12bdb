#pragma once
// A pad that throws back whatever hits it (its collider's bounciness does the
// throwing); the pad squashes for a moment and says "boing".
#include "audio/AudioCtrl.h"
#include "platform/Behaviour.h"

class Bouncer : public Behaviour {
  public:
    const char* TypeName() const override { return "Bouncer"; }
    void Awake() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;

    float squash = 0.55f;     // the pad's height at the deepest of a squash, as a share of its own
    float squashTime = 0.2f;  // seconds to spring back
    float quietImpulse = 0.5f; // softer touches neither squash nor sound
    int bounces = 0;
    static constexpr float PAD_HEIGHT = 0.3f; // the picture's height, in the pad's own units

  private:
    AudioClipRef boing;
    Routine Squash();
};
