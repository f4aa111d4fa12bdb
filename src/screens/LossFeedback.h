#pragma once
// What a lost round shows, without a panel: the face that broke the rule is marked
// (`FailMarker`, a world object: at the screen's edge where the face left, pointing
// out, or a ring where a face stayed unhappy) from the verdict until the player
// next touches the screen; the face is squashed for a moment, and the transition
// overlay shows a picture of its own for the loss.
#include "core/Singleton.h"
#include "platform/Render.h"
#include "round/Round.h"

class LossFeedback : public Singleton<LossFeedback> {
  public:
    TWINKISS_SINGLETON_NAME(LossFeedback)

    float squashTime = 0.4f;   // how long the unhappy face is squashed
    float edgeInset = 0.78f;   // world units the marker keeps from the screen's edges
    float topBarShare = 0.13f; // of the screen's height, under the top bar

    void Awake() override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    // The round was lost: mark the cause the judge named (none: nothing is marked).
    void Show(const std::optional<LossCause>& cause);
    // The marker goes (a touch, a new level).
    void Hide();
    // Where the marker stands for a cause, inside the visible world rectangle, and
    // the way its arrow points (radians, 0 to the right).
    static Vec2 MarkerSpot(const LossCause& cause, const Rect& visible, float& angle);
    // The world the camera shows, less the top bar's band, inset by `inset`.
    Rect VisibleWorld(float inset) const;

  private:
    GameObject* Marker();
    ObjectRef marker;
    ObjectRef squashed; // the unhappy face, while it is squashed
    Vec3 squashedScale{1, 1, 1};
    float squashLeft = 0;
    float shownFor = 0;
    bool lossPicture = false; // the overlay shows the loss's picture
    SpriteRef happyPicture;
};
