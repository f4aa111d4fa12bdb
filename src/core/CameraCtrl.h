#pragma once
// Fits the main camera to the screen's shape once, before the first frame:
// tablet-shaped screens see a taller slice of the world.
#include "core/Singleton.h"

class CameraCtrl : public Singleton<CameraCtrl> {
  public:
    TWINKISS_SINGLETON_NAME(CameraCtrl)

    // Width-to-height ratio below which the screen counts as tablet-shaped.
    static constexpr float PROPORTION_IPAD = 1.4f;

    void Awake() override;
    void Start() override;
    void ChangeCameraSize();

    // The camera size for a screen of that many pixels (0 for a screen with no area).
    static float SizeForScreen(int width, int height);

    TWINKISS_METHODS(CameraCtrl, "ChangeCameraSize", &CameraCtrl::ChangeCameraSize)
};
