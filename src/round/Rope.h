#pragma once
// A rope from a fixed point (the piece's position) to the body nearest below it
// in the level: a face, a machine ball or a crate hangs on it and swings when
// hit. Setting: Length, the rope's length (default: as far as that body is when
// the level is built); the body must lie within reach of the anchor.
#include "levels/PieceSettings.h"
#include "platform/Behaviour.h"

class LineRenderer;
class Rigidbody2D;

class Rope : public Behaviour, public PieceSettings {
  public:
    const char* TypeName() const override { return "Rope"; }
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;
    bool SetSetting(const std::string& name, const std::string& text, std::string& why) override;

    static constexpr float MAX_LENGTH = 4;
    static constexpr float REACH_SLACK = 0.05f; // a body this much beyond the length is still tied
    float length = 0;                           // 0: the distance to the held body at the start
    Vec2 Anchor() const;
    GameObject* HeldObject() const;
    // The body a rope at `anchor` of `length` holds among `siblings`: the nearest free body (dynamic,
    // not pinned, not another rope) within reach. nullptr when none.
    static GameObject* FindHeld(const std::vector<GameObject*>& siblings, const GameObject* self, Vec2 anchor,
                                float length);

  private:
    ObjectRef held;
    bool snapped = false;
    void Tie();
};
