#pragma once
// Animation controllers: named integer and boolean parameters, states and
// transitions defined in data, clips that animate sprite, scale, position,
// rotation and colour/alpha over time.
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/Scene.h"

#include <map>
#include <string>
#include <vector>

class Animator : public Component {
  public:
    Animator();
    ~Animator() override;
    // Every live animator, in the order they were made (what the animation system steps).
    static const std::vector<Animator*>& All();
    const char* TypeName() const override { return "Animator"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void OnAwake() override;
    void OnEnable() override; // re-activated: restarts at the default state, parameters kept

    // Unknown parameter names log an error once and change nothing.
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const;
    const std::string& CurrentState() const;
    // A clip that plays once is still moving something (position, scale or rotation):
    // what it carries is on its way and not yet where a finger would find it.
    bool Moving() const;

    // Advances clips and evaluates transitions; called by the animation system every frame.
    void Tick(float dt);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Steps every animator and particle effect once a frame (after Update).
class AnimationSystem : public EngineSystem {
  public:
    AnimationSystem();
    ~AnimationSystem() override;
    static AnimationSystem* Current();
    void Update(float dt) override { Tick(dt); }
    void Tick(float dt);

  private:
    std::vector<Ref<Animator>> animators; // this frame's, kept to reuse their memory
    std::vector<Ref<ParticleSystem>> effects;
};
