#pragma once
// Moves the corner buttons inwards on the one landscape screen with a notch at
// the side (2436 pixels wide). Runs once; later size changes are not followed.
#include "platform/Behaviour.h"

#include <vector>

class IphoneXUIAdapt : public Behaviour {
  public:
    const char* TypeName() const override { return "IphoneXUIAdapt"; }

    static constexpr int NOTCH_SCREEN_WIDTH = 2436;
    static constexpr float NOTCH_SHIFT = 50;

    bool isNeedAdapt = false;
    std::vector<ObjectRef> topLeftNodeObjList;
    std::vector<ObjectRef> topRightNodeObjList;
    std::vector<ObjectRef> leftNodeObjList;

    void Awake() override;
    void Start() override;
    void Dump(nlohmann::json& out) const override;
};
