#pragma once
// The coins balance in the top bar (`CoinsHudText`, digits only), checked every
// frame so a new balance shows at once. When coins are earned a few coins fly
// from the middle of the screen into it, and the number counts up as they land.
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"

#include <vector>

class CoinsHud : public Behaviour {
  public:
    const char* TypeName() const override { return "CoinsHud"; }
    void Awake() override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    float flight = 0.45f; // seconds a coin flies
    float countFor = 0.35f; // the count-up once the first coin lands (within 0.5 s of the change)

  private:
    void Fly();
    Ref<Text> text;
    int shown = -1, target = 0, from = 0;
    float t = 0;
    bool counting = false;
    AudioClipRef chink;
    std::vector<Ref<RectTransform>> coins; // the flying coins, children of this object
};
