#pragma once
// Short visual effects: creates an effect object from its template at a
// position under this controller and removes it when its time is over.
#include "core/Singleton.h"

class ParticleCtrl : public Singleton<ParticleCtrl> {
  public:
    TWINKISS_SINGLETON_NAME(ParticleCtrl)

    float particleLength = 0;
    const Template* particlePrefab = nullptr;
    ObjectRef createdParticle;
    int32_t i = 0;

    void Awake() override;
    void Dump(nlohmann::json& out) const override { out["i"] = i; }

    void PlayParticle(int thingsNum, Vec2 pos);
    // An effect of the pieces' own (glass shards): `effect` at `pos`, gone after `length` seconds.
    void PlayEffect(const Template& effect, Vec2 pos, float length);
    Routine DestroySelf(float length);
};
