// Frames that redraw only what changed must look exactly like whole redraws.
#include "RenderFixture.h"

#include "platform/Particles.h"
#include "platform/UI.h"

#include <cmath>
#include <functional>

namespace {
class DirtyFrames : public RenderFixture {
  protected:
    DirtyFrames() {
        StartRenderer(960, 540);
        MakeCamera(2.5f);
        backdrop = Build({{"name", "bg"},
                          {"components",
                           {{{"type", "SpriteRenderer"},
                             {"sprite", "Sprites/Test/Backdrop"},
                             {"sortingLayer", "BackGround"},
                             {"size", {9, 5}}}}}});
        for (int i = 0; i < 6; ++i)
            faces.push_back(Build({{"name", "face" + std::to_string(i)},
                                   {"position", {-3 + 1.1 * i, 0.3 * (i % 3), 0}},
                                   {"scale", {0.6, 0.6, 1}},
                                   {"components",
                                    {{{"type", "SpriteRenderer"},
                                      {"sprite", i % 2 ? "Sprites/Test/Face" : "Sprites/Test/Green"},
                                      {"sortingLayer", "Emoj"}}}}}));
        line = Build({{"name", "line"},
                      {"components",
                       {{{"type", "LineRenderer"},
                         {"sortingLayer", "LineLayer"},
                         {"color", {0.1, 0.1, 0.6, 0.7}},
                         {"width", 0.08},
                         {"positions", {{-3, -1, 0}, {-1, -0.5, 0}, {0, -1.5, 0}}}}}}})
                   ->GetComponent<LineRenderer>();
        Build(
            {{"name", "Canvas"},
             {"components", {{{"type", "Canvas"}}}},
             {"children",
              {{{"name", "Score"},
                {"components",
                 {{{"type", "RectTransform"}, {"anchoredPosition", {0, 400}}, {"sizeDelta", {400, 80}}},
                  {{"type", "Text"}, {"text", "Level:1"}, {"fontSize", 40}, {"color", {0, 0, 0, 1}}}}}},
               {{"name", "Panel"},
                {"components",
                 {{{"type", "RectTransform"}, {"anchoredPosition", {-300, -300}}, {"sizeDelta", {300, 120}}},
                  {{"type", "Image"}, {"color", {0.2, 0.6, 0.9, 0.6}}}}}}}}});
        score = Scene::Current().FindIncludingInactive("/Canvas/Score")->GetComponent<Text>();
        engine.RunFrames(1, 1.0 / 60);
    }

  public:
    GameObject* backdrop = nullptr;
    std::vector<GameObject*> faces;
    LineRenderer* line = nullptr;
    Text* score = nullptr;
};

struct Change {
    const char* what;
    bool small; // redraws a small part of the screen
    std::function<void(DirtyFrames&)> apply;
};
} // namespace

TEST_F(DirtyFrames, EveryPartlyRedrawnFrameEqualsAWholeRedraw) {
    const Change changes[] = {
        {"a face moves", true,
         [](DirtyFrames& f) {
             f.faces[1]->SetPosition({-1.7f, 0.5f, 0});
         }},
        {"two faces move across each other", true,
         [](DirtyFrames& f) {
             f.faces[2]->SetPosition({-0.6f, 0.2f, 0});
             f.faces[3]->SetPosition({-0.4f, 0.3f, 0});
         }},
        {"faces roll", true,
         [](DirtyFrames& f) {
             for (int i = 0; i < 3; ++i)
                 f.faces[size_t(i)]->SetRotation(Quat::FromAngleZ(0.4f + 0.7f * float(i)));
         }},
        {"a face fades and flips", true,
         [](DirtyFrames& f) {
             auto* r = f.faces[4]->GetComponent<SpriteRenderer>();
             r->color = {1, 0.5f, 0.5f, 0.5f};
             r->flipX = true;
         }},
        {"a face is hidden", true, [](DirtyFrames& f) { f.faces[5]->SetActive(false); }},
        {"the line grows over a face", true,
         [](DirtyFrames& f) {
             f.line->SetPositionCount(5);
             f.line->SetPosition(3, {1, -0.8f, 0});
             f.line->SetPosition(4, {2.2f, 0.3f, 0});
         }},
        {"the line's middle point moves", true,
         [](DirtyFrames& f) {
             f.line->SetPosition(1, {-1.2f, 0, 0});
         }},
        {"the score changes", true, [](DirtyFrames& f) { f.score->SetText("Level:12"); }},
        {"a face goes behind the line", false,
         [](DirtyFrames& f) {
             f.faces[0]->GetComponent<SpriteRenderer>()->sortingLayerName = "Default";
             f.faces[0]->SetPosition({-2, -0.8f, 0});
         }},
        {"the face comes back", true, [](DirtyFrames& f) { f.faces[5]->SetActive(true); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(*this);
        engine.RunFrames(1, 1.0 / 60);
        ASSERT_TRUE(render->DrewLastFrame());
        if (c.small) {
            EXPECT_LT(render->LastRedrawShare(), 0.5);
        }
        auto partial = render->Capture();
        render->ForceRedraw();
        EXPECT_EQ(render->LastRedrawShare(), 1.0);
        auto whole = render->Capture();
        ASSERT_EQ(partial.rgb.size(), whole.rgb.size());
        size_t differing = 0;
        for (size_t i = 0; i < whole.rgb.size(); ++i)
            differing += partial.rgb[i] != whole.rgb[i];
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(DirtyFrames, CameraMoveRedrawsAllAndNoChangeRedrawsNothing) {
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_FALSE(render->DrewLastFrame());
    Camera::Main()->gameObject->SetPosition({0.3f, 0, -10});
    engine.RunFrames(1, 1.0 / 60);
    ASSERT_TRUE(render->DrewLastFrame());
    EXPECT_EQ(render->LastRedrawShare(), 1.0);
    // A turn too small to show on screen is not a change.
    faces[0]->SetRotation(Quat::FromAngleZ(0.001f));
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_FALSE(render->DrewLastFrame());
}

namespace {
size_t Differing(const RenderSystem::Picture& a, const RenderSystem::Picture& b) {
    if (a.rgb.size() != b.rgb.size()) return ~size_t(0);
    size_t n = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        n += a.rgb[i] != b.rgb[i];
    return n;
}
} // namespace

// Headless runs that nobody looks at draw nothing; a capture shows the state as it is.
TEST_F(DirtyFrames, OnDemandFramesAreDrawnOnlyWhenCaptured) {
    faces[1]->SetPosition({-1.7f, 0.5f, 0});
    line->SetPosition(1, {-1.2f, 0, 0});
    engine.RunFrames(1, 1.0 / 60);
    auto everyFrame = render->Capture();

    StartRenderer(960, 540, true);
    faces[2]->SetPosition({0.5f, -0.4f, 0});
    engine.RunFrames(5, 1.0 / 60);
    EXPECT_EQ(render->FramesDrawn(), 0);
    EXPECT_FALSE(render->DrewLastFrame());
    render->ForceRedraw(); // what a screenshot does
    auto first = render->Capture();
    EXPECT_GT(Differing(first, everyFrame), 0u); // face 2 moved since

    // Changes over frames nobody drew: the capture brings only them up to date, and
    // equals a whole redraw.
    faces[2]->SetPosition({-1.7f, 0.5f, 0});
    score->SetText("Level:7");
    engine.RunFrames(3, 1.0 / 60);
    EXPECT_EQ(render->FramesDrawn(), 1);
    auto later = render->Capture();
    EXPECT_EQ(render->FramesDrawn(), 2);
    EXPECT_LT(render->LastRedrawShare(), 0.5);
    render->ForceRedraw();
    EXPECT_EQ(Differing(later, render->Capture()), 0u);
}

// A held frame (the share picture of a round's start) draws nothing until it is
// developed, then shows that moment even after everything in it changed or went.
TEST_F(DirtyFrames, AHeldFrameIsDrawnOnlyWhenDevelopedAndShowsItsMoment) {
    StartRenderer(960, 540, true);
    faces[1]->SetPosition({-1.7f, 0.5f, 0});
    line->SetPosition(1, {-1.2f, 0, 0});
    score->SetText("Level:3");
    engine.RunFrames(2, 1.0 / 60);
    int rasterized = RenderSystem::PicturesRasterized();
    auto held = render->Hold();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(render->FramesDrawn(), 0);
    EXPECT_EQ(RenderSystem::PicturesRasterized(), rasterized);
    auto then = render->Capture();

    faces[2]->SetPosition({0.5f, -0.4f, 0});
    score->SetText("Level:4");
    line->SetPosition(2, {1, 1, 0});
    Scene::Current().Destroy(faces[4]);
    Scene::Current().Destroy(line->gameObject);
    engine.RunFrames(3, 1.0 / 60);
    auto developed = render->Develop(*held);
    EXPECT_EQ(Differing(developed, then), 0u);
    EXPECT_EQ(Differing(render->Develop(*held), developed), 0u);
    // The next capture shows the state as it is now, as a whole redraw would.
    auto now = render->Capture();
    EXPECT_GT(Differing(now, developed), 0u);
    render->ForceRedraw();
    EXPECT_EQ(Differing(now, render->Capture()), 0u);
}

// A picture whose size changes every frame is rasterized at a few size steps, not
// once a frame; once its size holds it gets its own raster and looks as if drawn fresh.
TEST_F(DirtyFrames, AnimatedSizesRasterizeAtStepsAndSettleOnTheirOwnSize) {
    GameObject* pop =
        Build({{"name", "pop"},
               {"scale", {0.1, 0.1, 1}},
               {"components",
                {{{"type", "SpriteRenderer"}, {"sprite", "Sprites/Test/Face"}, {"sortingLayer", "Front"}}}}});
    engine.RunFrames(1, 1.0 / 60);
    const int before = RenderSystem::PicturesRasterized();
    const int FRAMES = 60;
    for (int i = 1; i <= FRAMES; ++i) {
        float k = 0.1f + 2.4f * float(i) / FRAMES;
        pop->SetLocalScale({k, k, 1});
        engine.RunFrames(1, 1.0 / 60);
    }
    const int during = RenderSystem::PicturesRasterized() - before;
    EXPECT_GT(during, 3);
    EXPECT_LE(during, 20);
    engine.RunFrames(10, 1.0 / 60);
    EXPECT_EQ(RenderSystem::PicturesRasterized() - before, during + 1); // the settled size
    auto settled = render->Capture();
    render->ForceRedraw();
    EXPECT_EQ(Differing(settled, render->Capture()), 0u);

    StartRenderer(960, 540);
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_EQ(Differing(settled, render->Capture()), 0u);
}

// A picture that pulses for good (a "new best" badge) passes the same sizes in every
// beat: after the first beats it is drawn from rasters it has, never rasterized anew.
TEST_F(DirtyFrames, APulseThatRepeatsRasterizesNoMoreAfterItsFirstBeats) {
    GameObject* badge =
        Build({{"name", "badge"},
               {"components",
                {{{"type", "SpriteRenderer"}, {"sprite", "Sprites/Test/Face"}, {"sortingLayer", "Front"}}}}});
    const int BEAT = 72; // 1.2 s at 60 frames a second
    auto beat = [&] {
        for (int i = 0; i < BEAT; ++i) {
            float k = 1.5f + 0.2f * std::sin(6.2831853f * float(i) / BEAT);
            badge->SetLocalScale({k, k, 1});
            engine.RunFrames(1, 1.0 / 60);
        }
    };
    beat();
    beat();
    const int before = RenderSystem::PicturesRasterized();
    for (int i = 0; i < 5; ++i)
        beat();
    EXPECT_EQ(RenderSystem::PicturesRasterized() - before, 0);
}
