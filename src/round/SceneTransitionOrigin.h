#pragma once
// A teleport entrance: an emoji entering its area comes out of the exit of the
// same channel with the speed it had, and is held upright for about a second.
#include "core/ResourceCtrl.h"
#include "levels/TeleportChannel.h"
#include "platform/Behaviour.h"

class SceneTransitionOrigin : public Behaviour, public TeleportChannel {
  public:
    const char* TypeName() const override { return "SceneTransitionOrigin"; }
    ResourceCtrl::EtransitionTag originTag = ResourceCtrl::EtransitionTag::A;
    ObjectRef emojTran;
    int32_t i = 0;
    ResourceCtrl::EtransitionTag Channel() const override { return originTag; }
    void SetChannel(ResourceCtrl::EtransitionTag tag) override { originTag = tag; }
    bool IsExit() const override { return false; }

    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void OnTriggerEnter2D(Collider2D* other) override;
    void RotateStaticEmoj();

    TWINKISS_METHODS(SceneTransitionOrigin, "RotateStaticEmoj", &SceneTransitionOrigin::RotateStaticEmoj)
};
