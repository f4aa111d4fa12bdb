#pragma once
// A force machine: an emoji that bumps into it takes the machine's push and its
// arrow shows the new direction. The direction is written in the machine's name.
#include "platform/Behaviour.h"
#include "platform/Render.h"

class ChangeEmojForceMachineBall : public Behaviour {
  public:
    const char* TypeName() const override { return "ChangeEmojForceMachineBall"; }
    Vec3 force{};
    std::string machineTag;
    float forceScale = 10;
    Vec2 forceUp{}, forceDown{}, forceLeft{}, forceRight{}, forceNone{};
    SpriteRef spriteForce;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnBecameInvisible() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;

    void AddForceToMachine();

    TWINKISS_METHODS(ChangeEmojForceMachineBall, "AddForceToMachine",
                     &ChangeEmojForceMachineBall::AddForceToMachine)
};
