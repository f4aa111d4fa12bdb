#pragma once
// The pushes: at a round start every emoji body and force machine gets a
// constant force in the direction its arrow child names; stopping takes every
// push away and puts the bodies to sleep.
#include "core/Singleton.h"

#include <array>
#include <vector>

class ConstantForce2D;

class AddForceCtrl : public Singleton<AddForceCtrl> {
  public:
    TWINKISS_SINGLETON_NAME(AddForceCtrl)

    static constexpr int EmojNum = 7;
    // Tag groups, in the order they are processed.
    static constexpr std::array<const char*, EmojNum> GROUP_TAGS{
        "EmojAngry", "EmojSmile", "EmojDull", "EmojBoy", "EmojGirl", "EmojCry", "MachineChange"};

    float forceScale = 1;
    std::array<std::vector<GameObject*>, EmojNum> emoj;
    Vec2 forceUp{}, forceDown{}, forceLeft{}, forceRight{}, forceNone{};
    ConstantForce2D* constantForceEmoj = nullptr;
    Vec2 forceVector{};

    void Awake() override;
    void Start() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;

    void AddForceToEmoj(bool addForce);
    // The push an object's arrow child names (down without a known name).
    Vec2 ForceOf(const GameObject* obj) const;

    TWINKISS_METHODS(AddForceCtrl, "AddForceToEmoj", &AddForceCtrl::AddForceToEmoj)

  private:
    void InitialForceVector();
};
