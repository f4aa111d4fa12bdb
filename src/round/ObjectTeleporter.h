#pragma once
// The teleport service: moves a body to the exit of a channel (or to a point)
// without touching its velocity or rotation.
#include "core/ResourceCtrl.h"
#include "core/Singleton.h"

class SceneTransitionDestination;

class ObjectTeleporter : public Singleton<ObjectTeleporter> {
  public:
    TWINKISS_SINGLETON_NAME(ObjectTeleporter)
    bool transitioning = false;

    void Awake() override;
    void Dump(nlohmann::json& out) const override { out["transitioning"] = transitioning; }

    static void Teleport(GameObject* obj, ResourceCtrl::EtransitionTag originTag);
    static void Teleport(GameObject* obj, GameObject* destination);
    static void Teleport(GameObject* obj, Vec3 destinationPosition);
    static void Teleport(GameObject* obj, Vec3 destinationPosition, Vec3 addMove);
    static SceneTransitionDestination* GetDestination(ResourceCtrl::EtransitionTag destinationTag);

    Routine Transition(ObjectRef obj, Vec3 destinationPosition);
};
