/*
 * Start picks an orthographic size from the screen's pixel size and gives it to the main camera;
 * on failure it logs and leaves the camera alone.
 */
#include "core/CameraCtrl.h"

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Render.h"

TWINKISS_COMPONENT(CameraCtrl);

void CameraCtrl::Awake() { SingleModeWhenAwake(); }

void CameraCtrl::Start() { ChangeCameraSize(); }

float CameraCtrl::SizeForScreen(int width, int height) {
    // Avoids dividing by zero; the caller takes 0 as failure.
    if (width <= 0 || height <= 0) return 0;
    float aspect = float(width) / float(height);
    // 2048x1536 is 1.33 and gets 3.0; 1920x1080 is 1.78 and gets 2.5.
    return aspect < PROPORTION_IPAD ? 3.0f : 2.5f;
}

void CameraCtrl::ChangeCameraSize() {
    Camera* cam = Camera::Main();
    if (!cam) {
        Log::Error("CameraCtrl: the scene has no main camera; the view is not fitted to the screen");
        return;
    }
    float size = SizeForScreen(Input::ScreenWidth(), Input::ScreenHeight());
    if (size <= 0) {
        Log::Error("CameraCtrl: the screen size " + std::to_string(Input::ScreenWidth()) + "x" +
                   std::to_string(Input::ScreenHeight()) + " has no area; the camera keeps its size");
        return;
    }
    cam->orthographicSize = size;
}
