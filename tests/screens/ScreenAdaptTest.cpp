// Fitting the view to the screen: the camera size by aspect ratio and the
// notch shift of the corner buttons.
#include "core/CameraCtrl.h"
#include "core/IphoneXUIAdapt.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
// Checks how the view adapts to the screen: the camera size chosen from the aspect ratio, and the
// sideways shift of tagged elements on one notched screen size. The tests build a fresh engine,
// create the objects, wake the scene and run a frame, then read the resulting values or the log.
// The screen size has to be set before that frame, because the components work from it.
struct ScreenCase {
    int width, height;
    float size;
};

class ScreenAdapt : public ::testing::Test {
  protected:
    // The screen size belongs to Input and outlives the engine of a test, so the last case would
    // otherwise carry over into later tests.
    void TearDown() override { Input::SetScreenSize(1920, 1080); }
};
} // namespace

TEST_F(ScreenAdapt, CameraSizeFollowsTheAspectRatio) {
    // The switch lies just under a ratio of 1.4: 1400 by 1000 is exactly 1.4 and gets 2.5, while
    // 1399 by 1000 gets 3.0. Portrait 1080 by 1920 is about 0.56 and so falls on the 3.0 side.
    const ScreenCase cases[] = {{1400, 1000, 2.5f}, {1399, 1000, 3.0f}, {2048, 1536, 3.0f},
                                {1920, 1080, 2.5f}, {2436, 1125, 2.5f}, {1024, 768, 3.0f},
                                {1080, 1920, 3.0f}};
    for (auto c : cases) {
        Engine engine;
        Input::SetScreenSize(c.width, c.height);
        GameObject* cam = engine.GetScene().CreateObject("Main Camera");
        cam->AddComponent<Camera>();
        cam->AddComponent<CameraCtrl>();
        engine.GetScene().AwakePending();
        engine.Frame(1.0 / 60);
        EXPECT_FLOAT_EQ(Camera::Main()->orthographicSize, c.size) << c.width << "x" << c.height;
    }
}

TEST_F(ScreenAdapt, NoCameraOrNoScreenAreaIsReportedNotApplied) {
    Engine engine;
    Log::Clear();
    engine.GetScene().CreateObject("CameraCtrl")->AddComponent<CameraCtrl>();
    engine.GetScene().AwakePending();
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(Log::Contains("no main camera"));
    // A height of zero leaves no ratio to compute, and size 0 marks that there is nothing to
    // apply.
    EXPECT_EQ(CameraCtrl::SizeForScreen(1920, 0), 0);
}

TEST_F(ScreenAdapt, OnlyTheNotchedLandscapeScreenMovesTaggedElements) {
    // Both sides must match in this order. One pixel less in width, a larger screen of nearly the
    // same ratio and the portrait form all leave the elements in place.
    struct Case {
        int width, height;
        bool moves;
    } cases[] = {{2436, 1125, true}, {2435, 1125, false}, {2688, 1242, false}, {1125, 2436, false}};
    for (auto c : cases) {
        Engine engine;
        Input::SetScreenSize(c.width, c.height);
        Scene& scene = engine.GetScene();
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        // Tag, position and active state are complete before the adapting component is added,
        // because the shift happens only once.
        auto element = [&](const char* name, const char* tag, Vec2 pos, bool active = true) {
            GameObject* o = scene.CreateObject(name, canvas);
            o->SetTag(tag);
            o->AddComponent<RectTransform>()->anchoredPosition = pos;
            o->SetActive(active);
            return o->GetComponent<RectTransform>();
        };
        auto* topLeft = element("Home", "UITopLeftNode", {80, -60});
        auto* topRight = element("Settings", "UITopRightNode", {-120, -60});
        auto* left = element("Board", "UILeftNode", {110, 110});
        auto* hidden = element("Hidden", "UITopRightNode", {-120, -60}, false);
        canvas->AddComponent<IphoneXUIAdapt>();
        scene.AwakePending();
        engine.Frame(1.0 / 60);
        // The shift goes inwards from the near edge: 80 becomes 130 on the left, -120 becomes -170
        // on the right, and y stays.
        float d = c.moves ? 50.0f : 0.0f;
        EXPECT_EQ(topLeft->anchoredPosition, (Vec2{80 + d, -60})) << c.width;
        EXPECT_EQ(topRight->anchoredPosition, (Vec2{-120 - d, -60})) << c.width;
        EXPECT_EQ(left->anchoredPosition, (Vec2{110 + d, 110})) << c.width;
        // Hidden shares its tag and position with Settings, so being inactive is the only reason
        // it stays put.
        EXPECT_EQ(hidden->anchoredPosition, (Vec2{-120, -60})) << "inactive elements stay";
        // Once only: later frames move nothing further.
        engine.Frame(1.0 / 60);
        EXPECT_EQ(topRight->anchoredPosition, (Vec2{-120 - d, -60}));
    }
}

TEST_F(ScreenAdapt, ATaggedObjectWithoutLayoutIsReported) {
    Engine engine;
    Input::SetScreenSize(2436, 1125);
    Log::Clear();
    // The tag makes this object a candidate for the shift, but without a RectTransform it has no
    // anchored position to change.
    engine.GetScene().CreateObject("Loose")->SetTag("UILeftNode");
    engine.GetScene().CreateObject("Adapt")->AddComponent<IphoneXUIAdapt>();
    engine.GetScene().AwakePending();
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(Log::Contains("has no RectTransform"));
}
