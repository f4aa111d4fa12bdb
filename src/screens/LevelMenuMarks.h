#pragma once
// The level menu shows where the player is: locked levels greyed with the lock in
// the middle, the level being played ringed (`CurrentLevelMark`), and a press on a
// locked level or page shakes it with a soft knock. Sits on the menu panel, so it
// works while the menu is shown.
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/UI.h"

class LevelMenuMarks : public Behaviour {
  public:
    const char* TypeName() const override { return "LevelMenuMarks"; }
    void Awake() override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    // A press on a locked level button or page button: it shakes and knocks softly.
    static void LockedPress(GameObject* pressed);

    float shakeTime = 0.35f;

  private:
    void Mark();
    void Shake();
    ObjectRef shaking;
    Vec2 shakingHome{};
    float shakeLeft = 0;
    AudioClipRef knock;
    SpriteRef openPicture, lockedPicture;
    Color openColor{};
    float t = 0;
    int markedLevel = 0; // the level CurrentLevelMark rings, 0 for none
};
