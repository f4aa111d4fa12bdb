// Camera conversions, visibility reports, drawing into the headless frame,
// redraw-on-change, PNG output.
#include "RenderFixture.h"

#include "platform/Input.h"
#include "platform/UI.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <array>

#include <filesystem>
#include <fstream>

namespace {
// Counts the calls to OnBecameInvisible and notes whether the object was still active during the
// latest one. Tests hold a pointer to the probe and read its counts after running frames.
class VisibilityProbe : public Behaviour {
  public:
    const char* TypeName() const override { return "VisibilityProbe"; }
    void OnBecameInvisible() override {
        ++reports;
        // The tally for the destroyed object is kept outside the probe, because the test must read
        // it after the object and its probe are gone.
        if (gameObject->Name() == "doomed") ++doomedReports;
        activeWhenReported = gameObject->ActiveInHierarchy();
    }
    int reports = 0;
    // Starts as true, so a false value proves that a report arrived while the object was inactive.
    bool activeWhenReported = true;
    static inline int doomedReports = 0;
};

// Screen size in pixels with the camera's orthographic size, which is half the visible height in
// world units.
struct ScreenCase {
    int w, h;
    float size;
};
} // namespace

class CameraConversion : public RenderFixture, public ::testing::WithParamInterface<ScreenCase> {};

// The camera sits off the origin at (1, -0.5), so a conversion that left out its position would
// miss each of the expected points.
TEST_P(CameraConversion, ScreenAndWorldPointsMatchTheVisibleArea) {
    auto [w, h, size] = GetParam();
    StartRenderer(w, h);
    Camera* cam = MakeCamera(size, {1, -0.5f, -10});
    // The visible width follows the screen's shape: size 3 on 2048 x 1536 gives a half-width of 4,
    // and size 2.5 on 1920 x 1080 gives about 4.44.
    float halfW = size * float(w) / float(h);
    // Depth = -camera z lands on the z = 0 plane.
    Vec3 centre = cam->ScreenToWorldPoint({w / 2.0f, h / 2.0f, 10});
    EXPECT_NEAR(centre.x, 1, 1e-4);
    EXPECT_NEAR(centre.y, -0.5f, 1e-4);
    EXPECT_NEAR(centre.z, 0, 1e-4);
    // Screen point (0, 0) is the bottom left corner. For the 2048 x 1536 case it lands at x = 1 -
    // 4 = -3 and y = -0.5 - 3 = -3.5.
    Vec3 lowerLeft = cam->ScreenToWorldPoint({0, 0, 10});
    EXPECT_NEAR(lowerLeft.x, 1 - halfW, 1e-4);
    EXPECT_NEAR(lowerLeft.y, -0.5f - size, 1e-4);
    Vec3 upperRight = cam->ScreenToWorldPoint({float(w), float(h), 10});
    EXPECT_NEAR(upperRight.y, -0.5f + size, 1e-4);
    Rect view = cam->ViewRect();
    EXPECT_NEAR(view.h, 2 * size, 1e-4);
    EXPECT_NEAR(view.w, 2 * halfW, 1e-4);
    // There and back again must give the same pixel. The tolerance is in pixels here, not world
    // units: one unit covers 256 pixels on the 2048 x 1536 screen.
    Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint({123, 456, 10}));
    EXPECT_NEAR(back.x, 123, 1e-2);
    EXPECT_NEAR(back.y, 456, 1e-2);
}

// Three aspect ratios, 4:3, 16:9 and a wider one, so that the half-width differs in each case: 4,
// about 4.44 and about 5.41.
INSTANTIATE_TEST_SUITE_P(Screens, CameraConversion,
                         ::testing::Values(ScreenCase{2048, 1536, 3.0f}, ScreenCase{1920, 1080, 2.5f},
                                           ScreenCase{2436, 1125, 2.5f}));

// No frame is run: starting the renderer must be enough for Input to know the screen size.
TEST_F(RenderFixture, RendererReportsTheScreenSizeToInput) {
    StartRenderer(2048, 1536);
    EXPECT_TRUE(render->Ok());
    EXPECT_EQ(Input::ScreenWidth(), 2048);
    EXPECT_EQ(Input::ScreenHeight(), 1536);
}

// Four objects cover the cases: one moves out of view, one is deactivated in view, one stays
// outside throughout, and one is destroyed in view.
TEST_F(RenderFixture, BecameInvisibleWhenLeavingTheViewOrHiddenButNeverForUnseenOrDestroyed) {
    StartRenderer();
    MakeCamera(2.5f);
    // Returns the object with its probe, so that the counts can be read without looking the
    // component up again.
    auto make = [&](const char* name, Vec3 pos) {
        GameObject* o = Scene::Current().CreateObject(name);
        o->SetPosition(pos);
        o->AddComponent<SpriteRenderer>()->sprite = LoadSprite("Sprites/Test/Red");
        return std::make_pair(o, o->AddComponent<VisibilityProbe>());
    };
    auto [leaver, leaverProbe] = make("leaver", {0, 0, 0});
    auto [hidden, hiddenProbe] = make("hidden", {1, 1, 0});
    auto [unseen, unseenProbe] = make("unseen", {50, 0, 0});
    GameObject* doomed = make("doomed", {-1, 0, 0}).first;
    // A static count outlives a test, so it is set back before the frames that could raise it.
    VisibilityProbe::doomedReports = 0;
    // The first frame settles what is in view. Without it, none of the objects would have been
    // seen, and leaving could not be told from never having been there.
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_TRUE(leaver->GetComponent<SpriteRenderer>()->isVisible);
    EXPECT_FALSE(unseen->GetComponent<SpriteRenderer>()->isVisible);

    leaver->SetPosition({4.0f, 0, 0}); // the sprite's right half is still in view (edge at 4.44)
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_EQ(leaverProbe->reports, 0);
    // At x = 5 the one unit wide sprite spans 4.5 to 5.5, wholly past the view's edge at 4.44.
    leaver->SetPosition({5.0f, 0, 0});
    hidden->SetActive(false);
    // From the next frame on the pointer may dangle, so doomed is not touched again; the static
    // count stands in for its probe.
    Scene::Current().Destroy(doomed);
    // A move from one place out of view to another is no change of visibility.
    unseen->SetPosition({60, 0, 0});
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_EQ(leaverProbe->reports, 1);
    EXPECT_TRUE(leaverProbe->activeWhenReported);
    EXPECT_EQ(hiddenProbe->reports, 1);
    // The report reaches the component although its object is already inactive, so delivery must
    // not be limited to active objects.
    EXPECT_FALSE(hiddenProbe->activeWhenReported);
    EXPECT_EQ(unseenProbe->reports, 0);
    EXPECT_EQ(VisibilityProbe::doomedReports, 0);

    // Reported once, not every frame it stays out.
    engine.RunFrames(3, 1.0 / 60);
    EXPECT_EQ(VisibilityProbe::doomedReports, 0);
    EXPECT_EQ(leaverProbe->reports, 1);
    EXPECT_EQ(hiddenProbe->reports, 1);
    // Coming back and leaving again reports again.
    leaver->SetPosition({0, 0, 0});
    engine.RunFrames(1, 1.0 / 60);
    // This time the sprite leaves through the bottom edge, which lies 2.5 units below the centre,
    // so the vertical bounds are tested too.
    leaver->SetPosition({0, -10, 0});
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_EQ(leaverProbe->reports, 2);
}

// Deactivating counts as becoming invisible just for an object that was in view. This one sits at
// y = 20 while the view ends at 2.5.
TEST_F(RenderFixture, HidingAnObjectNeverSeenGivesNoReport) {
    StartRenderer();
    MakeCamera(2.5f);
    GameObject* o = Scene::Current().CreateObject("late");
    o->SetPosition({0, 20, 0});
    o->AddComponent<SpriteRenderer>()->sprite = LoadSprite("Sprites/Test/Red");
    auto* probe = o->AddComponent<VisibilityProbe>();
    engine.RunFrames(1, 1.0 / 60);
    o->SetActive(false);
    engine.RunFrames(2, 1.0 / 60);
    EXPECT_EQ(probe->reports, 0);
}

// One frame holds a plain sprite, a tinted one, a line and an interface panel, and single pixels
// are then compared. At size 2.5 on 1080 rows, one world unit is 1080 / 5 = 216 pixels.
TEST_F(RenderFixture, HeadlessFrameShowsSpritesLinesAndInterfaceWhereTheyAre) {
    StartRenderer();
    Camera* cam = MakeCamera(2.5f, {0, 0, -10}, {1, 1, 1, 1});
    GameObject* red = Build({{"name", "red"},
                             {"position", {1.5, 1, 0}},
                             {"components", {{{"type", "SpriteRenderer"}, {"sprite", "Sprites/Test/Red"}}}}});
    ASSERT_NE(red, nullptr);
    // A tinted, flipped, rotated sprite keeps its colour.
    GameObject* tinted = Build({{"name", "tinted"},
                                {"position", {-2, -1, 0}},
                                {"rotation", 30},
                                {"components",
                                 {{{"type", "SpriteRenderer"},
                                   {"sprite", "Sprites/Test/Red"},
                                   {"color", {0, 1, 1, 1}},
                                   {"flipX", true}}}}});
    ASSERT_NE(tinted, nullptr);
    GameObject* line = Build({{"name", "line"},
                              {"components",
                               {{{"type", "LineRenderer"},
                                 {"material", "TestBlue"},
                                 {"width", 0.1},
                                 {"positions", {{-3, 2, 0}, {-1, 2, 0}, {-1, 0.5, 0}}}}}}});
    ASSERT_NE(line, nullptr);
    // The panel's anchors and pivot are all at the lower left corner, so its position of (10, 10)
    // is measured from the corner of the screen.
    GameObject* canvas = Build({{"name", "Canvas"},
                                {"components", {{{"type", "Canvas"}}}},
                                {"children",
                                 {{{"name", "Panel"},
                                   {"components",
                                    {{{"type", "RectTransform"},
                                      {"anchorMin", {0, 0}},
                                      {"anchorMax", {0, 0}},
                                      {"pivot", {0, 0}},
                                      {"anchoredPosition", {10, 10}},
                                      {"sizeDelta", {200, 100}}},
                                     {{"type", "Image"}, {"color", {0, 0.5, 0, 1}}}}}}}}});
    ASSERT_NE(canvas, nullptr);
    engine.RunFrames(1, 1.0 / 60);
    auto pic = render->Capture();
    // The size checks are fatal because PixelAt indexes the buffer without bounds checks.
    ASSERT_EQ(pic.width, 1920);
    ASSERT_EQ(pic.height, 1080);
    // Three bytes a pixel and no padding between rows, which the index arithmetic in PixelAt and
    // DarkBox relies on.
    ASSERT_EQ(pic.rgb.size(), size_t(1920 * 1080 * 3));

    // World (1.5, 1) becomes screen (960 + 324, 540 + 216) = (1284, 756) with y up; PixelAt turns
    // that into row 1079 - 756 = 323 from the top.
    Vec3 at = cam->WorldToScreenPoint(red->Position());
    EXPECT_THAT(PixelAt(pic, at.x, at.y), NearColor(Color{1, 0, 0, 1}));
    // 1x1 world units = 216 px: 100 px right of the centre is still red, 120 px is background.
    EXPECT_THAT(PixelAt(pic, at.x + 100, at.y + 100), NearColor(Color{1, 0, 0, 1}));
    EXPECT_THAT(PixelAt(pic, at.x + 120, at.y), NearColor(Color{1, 1, 1, 1}));
    // The sample is taken at the object's own position, the point that a turn about it leaves in
    // place.
    Vec3 t = cam->WorldToScreenPoint(tinted->Position());
    EXPECT_THAT(PixelAt(pic, t.x, t.y), NearColor(Color{0, 0, 0, 1})); // red tinted cyan
    Vec3 l = cam->WorldToScreenPoint({-2, 2, 0});
    EXPECT_THAT(PixelAt(pic, l.x, l.y), NearColor(Color{0, 0, 1, 1}));
    // The line is 21.6 pixels wide, 10.8 to each side. The point 6 right and 6 up of the corner
    // lies past the ends of both segments, and even outside a flat bevel, so a round or pointed
    // join has to cover it.
    Vec3 corner = cam->WorldToScreenPoint({-1, 2, 0}); // the join is filled
    EXPECT_THAT(PixelAt(pic, corner.x + 6, corner.y + 6), NearColor(Color{0, 0, 1, 1}));
    // 0.2 units below the line is about 43 pixels, well outside its half-width of 10.8.
    Vec3 offLine = cam->WorldToScreenPoint({-2, 1.8f, 0});
    EXPECT_THAT(PixelAt(pic, offLine.x, offLine.y), NearColor(Color{1, 1, 1, 1}));
    // At one layout unit to the pixel the panel spans x from 10 to 210 and y from 10 to 110, so x
    // = 100 is inside and x = 215 is just past its right edge.
    EXPECT_THAT(PixelAt(pic, 100, 50), NearColor(Color{0, 0.5f, 0, 1}));
    EXPECT_THAT(PixelAt(pic, 215, 50), NearColor(Color{1, 1, 1, 1}));
}

// Three sprites share the same spot. The blue one has the lowest order and is created first, so
// neither order alone nor creation order would put it on top; its layer must.
TEST_F(RenderFixture, SortingLayerThenOrderDecidesWhatIsOnTop) {
    StartRenderer();
    Camera* cam = MakeCamera(2.5f);
    auto make = [&](const char* layer, int order, Color c) {
        return Build({{"name", layer},
                      {"components",
                       {{{"type", "SpriteRenderer"},
                         {"sprite", "Sprites/Test/White"},
                         {"sortingLayer", layer},
                         {"sortingOrder", order},
                         {"color", Json::From(c)}}}}});
    };
    make("LineLayer", -5, {0, 0, 1, 1}); // top layer, even with a low order
    make("Emoj", 10, {0, 1, 0, 1});
    make("Default", 50, {1, 0, 0, 1});
    engine.RunFrames(1, 1.0 / 60);
    Vec3 c = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_THAT(PixelAt(render->Capture(), c.x, c.y), NearColor(Color{0, 0, 1, 1}));
}

// A failed load must not stop the game: the object is still built, the log names the path, and a
// box marks the place on screen.
TEST_F(RenderFixture, MissingOrBrokenSpriteLogsItsPathAndDrawsAMagentaBox) {
    StartRenderer();
    Camera* cam = MakeCamera(2.5f);
    GameObject* o =
        Build({{"name", "ghost"},
               {"components", {{{"type", "SpriteRenderer"}, {"sprite", "Sprites/Test/NoSuchPicture"}}}}});
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(Log::Contains("Sprites/Test/NoSuchPicture"));
    // A file that exists but cannot be read as a picture gives null as well, and the log then
    // names the file itself.
    EXPECT_EQ(LoadSprite("Sprites/Test/Broken"), nullptr);
    EXPECT_TRUE(Log::Contains("Broken.svg"));
    engine.RunFrames(1, 1.0 / 60);
    Vec3 c = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_THAT(PixelAt(render->Capture(), c.x, c.y), NearColor(Color{1, 0, 1, 1}));
    // Code clearing the picture (an arrow without a direction) draws nothing.
    o->GetComponent<SpriteRenderer>()->sprite = nullptr;
    engine.RunFrames(1, 1.0 / 60);
    // The white background shows that a null sprite set by code is kept apart from a name that
    // failed to load, which keeps its box.
    EXPECT_THAT(PixelAt(render->Capture(), c.x, c.y), NearColor(Color{1, 1, 1, 1}));
}

TEST_F(RenderFixture, SvgKeepsItsShapeAndNaturalSizeFromTheViewBox) {
    // Loaded before a renderer is started: the natural size must be known without one.
    auto green = LoadSprite("Sprites/Test/Green");
    ASSERT_NE(green, nullptr);
    // 200 x 100 picture pixels make 2 x 1 world units, so 100 of them go to a unit.
    EXPECT_EQ(green->width, 200);
    EXPECT_EQ(green->height, 100);
    StartRenderer();
    Camera* cam = MakeCamera(2.5f);
    GameObject* o = Scene::Current().CreateObject("wide");
    o->AddComponent<SpriteRenderer>()->sprite = green;
    o->SetLocalScale({2, 2, 1});
    engine.RunFrames(1, 1.0 / 60);
    auto pic = render->Capture();
    Vec3 c = cam->WorldToScreenPoint({0, 0, 0});
    // 2x1 units scaled by 2 = 4x2 units: 1.9 units right is inside, 1.1 up is outside.
    EXPECT_THAT(PixelAt(pic, c.x + 1.9f * 216, c.y), NearColor(Color{0, 1, 0, 1}));
    // 1.1 units up is about 238 pixels, past the half-height of 216. A picture stretched to a
    // square would cover this point.
    EXPECT_THAT(PixelAt(pic, c.x, c.y + 1.1f * 216), NearColor(Color{1, 1, 1, 1}));
}

// A frame is drawn again when something visible has changed. FramesDrawn counts the drawings, not
// the frames run.
TEST_F(RenderFixture, UnchangedFramesAreNotDrawnAgain) {
    StartRenderer();
    MakeCamera(2.5f);
    GameObject* o = Scene::Current().CreateObject("mover");
    o->AddComponent<SpriteRenderer>()->sprite = LoadSprite("Sprites/Test/Red");
    auto* line = Scene::Current().CreateObject("line")->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 0}, {1, 1, 0}});
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_TRUE(render->DrewLastFrame());
    EXPECT_EQ(render->FramesDrawn(), 1);
    engine.RunFrames(5, 1.0 / 60);
    EXPECT_FALSE(render->DrewLastFrame());
    EXPECT_EQ(render->FramesDrawn(), 1);

    // Each change gets a frame of its own, so a kind of change that went unnoticed would fail its
    // own check: position, line point, colour, then active state.
    o->SetPosition({0.5f, 0, 0});
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_TRUE(render->DrewLastFrame());
    line->SetPosition(1, {2, 1, 0});
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_TRUE(render->DrewLastFrame());
    o->GetComponent<SpriteRenderer>()->color = {1, 1, 1, 0.5f};
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_TRUE(render->DrewLastFrame());
    o->SetActive(false);
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_TRUE(render->DrewLastFrame());
    // One first drawing plus four changes makes five; the five idle frames added nothing.
    EXPECT_EQ(render->FramesDrawn(), 5);
    engine.RunFrames(2, 1.0 / 60);
    EXPECT_EQ(render->FramesDrawn(), 5);
    // Draws at once, without a frame being run and without any change in the scene.
    render->ForceRedraw();
    EXPECT_EQ(render->FramesDrawn(), 6);
}

TEST_F(RenderFixture, CaptureEncodesAsPngAndWritesIntoTheDataFolder) {
    StartRenderer(320, 200);
    MakeCamera(2.5f, {0, 0, -10}, {0, 0, 1, 1});
    engine.RunFrames(1, 1.0 / 60);
    auto pic = render->Capture();
    auto png = EncodePng(pic);
    // A PNG file begins with an 8 byte signature, so this fatal check also guards the reads of
    // bytes 1 to 3 below.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), int(png.size()));
    // The 1 makes SDL_image close the stream itself, even on failure. The stream reads straight
    // from png, which must stay alive until then.
    SDL_Surface* back = IMG_Load_RW(rw, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 320);
    EXPECT_EQ(back->h, 200);
    Uint8 r, g, b;
    SDL_LockSurface(back);
    // Reads four bytes at the top left pixel and keeps the low three, since a picture with three
    // bytes a pixel has the next pixel's first byte in the fourth.
    SDL_GetRGB(*static_cast<Uint32*>(back->pixels) & 0xFFFFFF, back->format, &r, &g, &b);
    SDL_UnlockSurface(back);
    SDL_FreeSurface(back);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(r, 0);

    // The process id keeps test runs going on side by side out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("twinkiss-render-" + std::to_string(::getpid()));
    Paths::SetDataDir(dir.string());
    // Nothing has made the shots folder yet, so WriteFile has to create the missing folders on the
    // way.
    EXPECT_TRUE(WriteFile("shots/202401011200000042.png", png));
    std::ifstream in(dir / "shots/202401011200000042.png", std::ios::binary);
    std::vector<char> read((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(read.size(), png.size());
    EXPECT_TRUE(WriteFile("shots/202401011200000042.png", {1, 2, 3})); // replaces
    // Exactly 3 bytes: the old contents are gone, neither added to nor partly left behind.
    EXPECT_EQ(std::filesystem::file_size(dir / "shots/202401011200000042.png"), 3u);
    std::filesystem::remove_all(dir);

    // A picture without pixels gives an empty result and a log line rather than a file that cannot
    // be opened.
    EXPECT_TRUE(EncodePng(RenderSystem::Picture{}).empty());
    EXPECT_TRUE(Log::Contains("EncodePng"));
}

TEST_F(RenderFixture, MaterialsLoadTheirColourAndMissingOnesSayWhich) {
    auto m = LoadMaterial("TestBlue");
    ASSERT_NE(m, nullptr);
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(m->color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(LoadMaterial("NoSuchMaterial"), nullptr);
    EXPECT_TRUE(Log::Contains("Materials/NoSuchMaterial"));
    // An unknown layer name falls back to the Default layer instead of failing.
    EXPECT_EQ(SortingLayerIndex("Unknown"), SortingLayerIndex("Default"));
    EXPECT_LT(SortingLayerIndex("Default"), SortingLayerIndex("LineLayer"));
}

// Needs a display (run under xvfb-run); skipped without one.
TEST_F(RenderFixture, WindowMapsTheMouseThroughTheLetterboxAndCapturesTheFrame) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    // The last value asks for a real window. StartRenderer passes true there, so this test builds
    // its renderer by hand and adds it to the engine itself.
    RenderSystem::Options opt{1920, 1080, false};
    opt.vsync = false;
    render = std::make_unique<RenderSystem>(opt);
    ASSERT_TRUE(render->Ok());
    engine.AddSystem(render.get());
    Camera* cam = MakeCamera(2.5f, {0, 0, -10}, {0, 0, 1, 1});
    GameObject* red = Scene::Current().CreateObject("red");
    red->AddComponent<SpriteRenderer>()->sprite = LoadSprite("Sprites/Test/Red");
    render->PumpEvents();
    engine.RunFrames(1, 1.0 / 60);
    auto pic = render->Capture();
    ASSERT_EQ(pic.width, 1920);
    Vec3 c = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_THAT(PixelAt(pic, c.x, c.y), NearColor(Color{1, 0, 0, 1}));
    EXPECT_THAT(PixelAt(pic, 10, 10), NearColor(Color{0, 0, 1, 1}));

    // A click a quarter of the way into the window's drawing area.
    SDL_Window* win = SDL_GetMouseFocus() ? SDL_GetMouseFocus() : SDL_GetKeyboardFocus();
    int ww = 0, wh = 0;
    // Neither focus need be set when no pointer rests on the window, so the last resort is id 1,
    // the first that SDL hands out.
    if (!win) win = SDL_GetWindowFromID(1);
    ASSERT_NE(win, nullptr);
    SDL_GetWindowSize(win, &ww, &wh);
    // The frame is scaled to fit and centred. A 1024 x 768 window gives k = 0.533 and bars of 96
    // pixels above and below, so the click goes to (256, 96 + 144) = (256, 240).
    float k = std::min(ww / 1920.0f, wh / 1080.0f);
    float ox = (ww - 1920 * k) / 2, oy = (wh - 1080 * k) / 2;
    // Zeroing the event leaves its mouse id at 0, which marks it as coming from a real mouse and
    // not from a touch.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(win);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = int(ox + 480 * k);
    e.button.y = int(oy + 270 * k);
    SDL_PushEvent(&e);
    SDL_Event touchMouse = e;
    touchMouse.button.which = SDL_TOUCH_MOUSEID; // a touch's copy: must not count twice
    SDL_PushEvent(&touchMouse);
    EXPECT_TRUE(render->PumpEvents());
    engine.RunFrames(1, 1.0 / 60);
    ASSERT_EQ(Input::TouchCount(), 1);
    // Cutting the click to whole window pixels loses up to 1 / k screen pixels, nearly 2 at k =
    // 0.533, hence the tolerance of 3.
    EXPECT_NEAR(Input::GetTouch(0).position.x, 480, 3);
    EXPECT_NEAR(Input::GetTouch(0).position.y, 1080 - 270, 3); // y counts up from the bottom
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // PumpEvents returns false once the game should end, and true while it goes on.
    EXPECT_FALSE(render->PumpEvents());
}

// Needs a display without a window manager (xvfb-run starts none); skipped without a display.
// Nobody grants a fullscreen request there: the window must cover the display itself, or
// the game draws at the display's size into a window that kept its own.
TEST_F(RenderFixture, FullscreenWithoutAWindowManagerResizesTheRealWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    RenderSystem::Options opt{800, 450, false};
    opt.vsync = false;
    render = std::make_unique<RenderSystem>(opt);
    ASSERT_TRUE(render->Ok());
    SDL_Window* win = nullptr;
    // Goes through the low window ids and keeps the last one that exists; this needs no focus,
    // which may be absent without a window manager.
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) win = w;
    ASSERT_NE(win, nullptr);
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to learn its layout, so it must be filled in before
    // the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11)
        GTEST_SKIP() << "not an X display: " << SDL_GetError();
    // RTLD_NOLOAD gives a handle just when the library is already in the process, as it is once
    // SDL talks to an X display. The test therefore need not link against it.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(x11, nullptr);
    auto sync = reinterpret_cast<int (*)(Display*, int)>(dlsym(x11, "XSync"));
    auto attributes = reinterpret_cast<int (*)(Display*, Window, XWindowAttributes*)>(dlsym(x11, "XGetWindowAttributes"));
    ASSERT_TRUE(sync && attributes);
    // The X server's own idea of the window's size, and SDL's.
    auto sizes = [&] {
        // A resize passes from SDL to the server and comes back as events, so ten rounds of 20 ms
        // let both sides settle before measuring.
        for (int i = 0; i < 10; ++i) {
            // Waits until the server has handled the requests sent so far. The 0 keeps the waiting
            // events in the queue, where SDL still needs them.
            sync(info.info.x11.display, 0);
            render->PumpEvents();
            SDL_Delay(20);
        }
        XWindowAttributes a{};
        attributes(info.info.x11.display, info.info.x11.window, &a);
        int w = 0, h = 0;
        SDL_GetWindowSize(win, &w, &h);
        // The server's width and height come first, then SDL's, so entries 0 and 2 must agree, and
        // so must 1 and 3.
        return std::array<int, 4>{a.width, a.height, w, h};
    };
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);

    render->ToggleFullscreen();
    auto full = sizes();
    EXPECT_EQ(full[0], display.w);
    EXPECT_EQ(full[1], display.h);
    EXPECT_EQ(full[2], full[0]) << "SDL draws at a width the window does not have";
    EXPECT_EQ(full[3], full[1]);

    // Leaving fullscreen must bring back the 800 x 450 the window started with, again on both
    // sides.
    render->ToggleFullscreen();
    auto back = sizes();
    EXPECT_EQ(back[0], 800);
    EXPECT_EQ(back[1], 450);
    EXPECT_EQ(back[2], 800);
    EXPECT_EQ(back[3], 450);
}
