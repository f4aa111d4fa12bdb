#pragma once
// Level 1 of a fresh game teaches by a hand: `TutorialHand` (a world object) draws
// the shape of a solution in a loop, its trail growing behind the fingertip,
// behind the start panel and after it, until the player's first line. It never
// shows again once level 1 is won.
#include "core/Singleton.h"
#include "platform/Math.h"

#include <vector>

class TutorialHand : public Singleton<TutorialHand> {
  public:
    TWINKISS_SINGLETON_NAME(TutorialHand)

    // The stroke the hand draws, world points (a line that wins level 1).
    std::vector<Vec2> path;
    float loop = 2.8f; // seconds a stroke takes, with its pauses

    void Awake() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    // Whether the hand is wanted in this frame's state.
    bool Wanted() const;
    // The point of the stroke a share `s` (0..1) of its length along.
    Vec2 Along(float s) const;

  private:
    void Show(bool show);
    ObjectRef hand;
    bool drewALine = false; // this launch: the player has drawn; the hand is done
    float t = 0;
};
