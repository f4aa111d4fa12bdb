// Rasters made on the worker thread (as in a window): the frame never waits for a new
// size, and what it finally shows is what rasterizing in the frame shows.
#include "RenderFixture.h"

#include "platform/UI.h"

#include <chrono>
#include <thread>

namespace {
class BackgroundRasters : public RenderFixture {
  protected:
    BackgroundRasters() {
        StartRenderer(960, 540, false, true);
        MakeCamera(2.5f);
        BuildBackdrop();
    }
    // Frames until the worker has handed over more rasters than `count` (a few seconds at most).
    bool FramesUntilRastersPast(int count) {
        for (int i = 0; i < 500; ++i) {
            engine.RunFrames(1, 1.0 / 60);
            if (RenderSystem::PicturesRasterized() > count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

bool Same(const RenderSystem::Picture& a, const RenderSystem::Picture& b) { return a.rgb == b.rgb; }
} // namespace

TEST_F(BackgroundRasters, ANewSizeIsDrawnFromTheNearestUntilItsOwnIsInThenLooksAsMadeInTheFrame) {
    GameObject* face = Build({{"name", "face"},
                              {"components",
                               {{{"type", "SpriteRenderer"},
                                 {"sprite", "Sprites/Test/Face"},
                                 {"sortingLayer", "Emoj"}}}}});
    engine.RunFrames(2, 1.0 / 60); // the first raster: made in the frame, nothing stands in for it
    const int before = RenderSystem::PicturesRasterized();
    face->SetLocalScale({1.7f, 1.7f, 1});
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_TRUE(render->DrewLastFrame()); // the face grew at once, scaled from its raster
    const auto standIn = render->Capture();
    ASSERT_TRUE(FramesUntilRastersPast(before));
    engine.RunFrames(1, 1.0 / 60);
    const auto own = render->Capture();
    EXPECT_FALSE(Same(standIn, own));
    engine.RunFrames(5, 1.0 / 60);
    EXPECT_EQ(RenderSystem::PicturesRasterized(), before + 1); // one size, made once

    // A renderer that rasterizes in the frame draws the same pixels.
    StartRenderer(960, 540);
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_TRUE(Same(own, render->Capture()));
}

TEST_F(BackgroundRasters, AHiddenPanelsPicturesAreMadeAheadAndItsFirstFrameMakesNone) {
    Build({{"name", "Canvas"},
           {"components", {{{"type", "Canvas"}}}},
           {"children",
            {{{"name", "Panel"},
              {"active", false},
              {"scale", {0, 0, 1}}, // pops in from nothing
              {"components",
               {{{"type", "RectTransform"}, {"sizeDelta", {400, 300}}},
                {{"type", "Image"}, {"sprite", "Sprites/Test/Green"}}}}}}}});
    engine.RunFrames(1, 1.0 / 60); // the first frame makes what it shows
    const int before = RenderSystem::PicturesRasterized();
    ASSERT_TRUE(FramesUntilRastersPast(before)); // never shown, yet made
    const int ahead = RenderSystem::PicturesRasterized();
    GameObject* panel = Scene::Current().FindIncludingInactive("/Canvas/Panel");
    panel->SetActive(true);
    panel->SetLocalScale({1, 1, 1});
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_TRUE(render->DrewLastFrame());
    EXPECT_EQ(RenderSystem::PicturesRasterized(), ahead);
}
