// Interface layout, touch routing, bindings to behaviour methods, toggles and sliders.
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
// Builds canvases from JSON templates, feeds finger events to Input, steps the engine and checks
// what the interface did. Taps reach this recording behaviour through bindings that name the
// object /UIController and one of its methods, and each call is kept as a string, so that one
// comparison covers order, argument and count. The fixture owns the engine and the renderer and
// sets up the receiver before a test adds its own canvas. Finger events are each followed by a
// frame before the outcome is checked.
class Receiver : public Behaviour {
  public:
    const char* TypeName() const override { return "UITestReceiver"; }
    // Pairs each name with its method. The tests' bindings use these strings, so a renamed entry
    // needs the same change in the Click calls.
    TWINKISS_METHODS(Receiver, "ClickButton", &Receiver::ClickButton, "ChoseLevelByBtn",
                     &Receiver::ChoseLevelByBtn, "SetMusic", &Receiver::SetMusic, "StartGameLevel",
                     &Receiver::StartGameLevel)
    void ClickButton(std::string what) { calls.push_back("ClickButton " + what); }
    void ChoseLevelByBtn(int n) { calls.push_back("ChoseLevelByBtn " + std::to_string(n)); }
    void SetMusic(bool on) { calls.push_back(std::string("SetMusic ") + (on ? "on" : "off")); }
    void StartGameLevel() { calls.push_back("StartGameLevel"); }
    std::vector<std::string> calls;
};
TWINKISS_COMPONENT(Receiver);

// With both anchors and the pivot at zero, the position is the lower left corner and sizeDelta is
// the whole size: Anchored(100, 100, 300, 100) covers x 100 to 400 and y 100 to 200 while the
// canvas scale is 1.
nlohmann::json Anchored(float x, float y, float w, float h) {
    // Anchored at the lower left corner, layout units.
    return {{"type", "RectTransform"}, {"anchorMin", {0, 0}},        {"anchorMax", {0, 0}},
            {"pivot", {0, 0}},         {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
}

// Image and Button sit on the same object, so a test can read the pressed look from the Image
// beside the Button. onClick is a list of bindings, as Click returns it.
nlohmann::json ButtonNode(const char* name, float x, float y, float w, float h, nlohmann::json onClick,
                          bool interactable = true) {
    return {{"name", name},
            {"components",
             {Anchored(x, y, w, h),
              {{"type", "Image"}},
              {{"type", "Button"}, {"interactable", interactable}, {"onClick", onClick}}}}};
}

class UITest : public ::testing::Test {
  protected:
    UITest() {
        Resources::SetRoot(TWINKISS_ASSETS_DIR);
        Resources::AddRoot(TWINKISS_BUILD_ASSETS_DIR);
        // Lines left by an earlier test could otherwise satisfy a Log::Contains check.
        Log::Clear();
        engine.AddSystem(&render);
        receiverObj = Scene::Current().CreateObject("UIController");
        receiver = receiverObj->AddComponent<Receiver>();
    }
    // render is declared after engine and is therefore destroyed first. Taking it out here keeps
    // the engine from being left with the address of a dead system.
    ~UITest() override { engine.RemoveSystem(&render); }

    // Wraps the children in a root object that carries the Canvas component. The returned root is
    // where FindChild paths such as "TopRight/Fill" start. A test may call this more than once to
    // stack canvases.
    GameObject* Canvas(nlohmann::json children) {
        return Scene::Current().Instantiate(Template{
            "ui", {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", children}}});
    }
    // Runs a frame after each finger event, so that press, move and release are seen one at a
    // time: two frames for a tap on the spot, three for a drag.
    void Tap(Vec2 down, Vec2 up) {
        Input::FingerDown(0, down);
        engine.RunFrames(1, 1.0 / 60);
        // FingerUp takes no position, so a release elsewhere needs a move first.
        if (down != up) {
            Input::FingerMove(0, up);
            engine.RunFrames(1, 1.0 / 60);
        }
        Input::FingerUp(0);
        engine.RunFrames(1, 1.0 / 60);
    }
    nlohmann::json Click(const char* method, nlohmann::json arg = nullptr) {
        nlohmann::json b = {{"target", "/UIController"}, {"method", method}};
        // Only a null argument is left out. A false or 0 is a real argument and stays in the
        // binding, which SetMusic(false) relies on.
        if (!arg.is_null()) b["arg"] = arg;
        return nlohmann::json::array({b});
    }

    Engine engine;
    // The same size as the canvas reference, so one layout unit is one pixel and tests can tap at
    // the coordinates they lay out.
    RenderSystem render{RenderSystem::Options{1920, 1080, true}};
    GameObject* receiverObj;
    Receiver* receiver;
};
} // namespace

TEST_F(UITest, AnchoredRectanglesNestAndFollowTheCanvasScale) {
    GameObject* c = Canvas({{{"name", "TopRight"},
                             {"components",
                              {{{"type", "RectTransform"},
                                {"anchorMin", {1, 1}},
                                {"anchorMax", {1, 1}},
                                {"pivot", {1, 1}},
                                {"anchoredPosition", {-120, -60}},
                                {"sizeDelta", {200, 100}}}}},
                             {"children",
                              {{{"name", "Fill"},
                                {"components",
                                 {{{"type", "RectTransform"},
                                   {"anchorMin", {0, 0}},
                                   {"anchorMax", {0.5, 1}},
                                   {"sizeDelta", {-10, -10}}}}}}}}}});
    ASSERT_NE(c, nullptr);
    auto* tr = c->FindChild("TopRight")->GetComponent<RectTransform>();
    Rect r = tr->ScreenRect();
    // Anchor and pivot are both the top right corner, so the offset places that corner: it lands
    // at 1800, 1020 and the rectangle starts at 1600, 920.
    EXPECT_FLOAT_EQ(r.x, 1920 - 120 - 200);
    EXPECT_FLOAT_EQ(r.y, 1080 - 60 - 100);
    EXPECT_FLOAT_EQ(r.w, 200);
    Rect f = c->FindChild("TopRight/Fill")->GetComponent<RectTransform>()->ScreenRect();
    // Fill is anchored to the left half of its parent: 0.5 * 200 - 10 = 90 wide and 100 - 10 = 90
    // high. The 10 units taken off are split between both sides, hence the 5.
    EXPECT_FLOAT_EQ(f.x, r.x + 5);
    EXPECT_FLOAT_EQ(f.w, 90);
    EXPECT_FLOAT_EQ(f.h, 90);
    // Scaling an element scales it about its pivot, children included.
    c->FindChild("TopRight")->SetLocalScale({0.5f, 0.5f, 1});
    r = tr->ScreenRect();
    // The pivot lies on the right edge, so that edge stays at 1800 while the left one moves from
    // 1600 to 1700.
    EXPECT_FLOAT_EQ(r.x + r.w, 1920 - 120);
    EXPECT_FLOAT_EQ(r.w, 100);
    EXPECT_FLOAT_EQ(c->FindChild("TopRight/Fill")->GetComponent<RectTransform>()->ScreenRect().w, 45);

    // A 4:3 screen, reference 1920x1080 matched halfway.
    Input::SetScreenSize(2048, 1536);
    // Averaging the logarithms gives the geometric mean of the two ratios: 1.067 for the width and
    // 1.422 for the height make about 1.232.
    float expected = std::exp2((std::log2(2048 / 1920.0f) + std::log2(1536 / 1080.0f)) / 2);
    // The fixture's Canvas method hides the component type of that name, hence the leading colons.
    EXPECT_NEAR(c->GetComponent<::Canvas>()->ScaleFactor(), expected, 1e-5);
    // Back to full size, so that the canvas factor is the only scale left in the checks below.
    c->FindChild("TopRight")->SetLocalScale({1, 1, 1});
    r = tr->ScreenRect();
    EXPECT_NEAR(r.w, 200 * expected, 1e-3);
    EXPECT_NEAR(r.x + r.w, 2048 - 120 * expected, 1e-3);
    // The fixture does not set the screen size itself, so it is put back for tests that count on
    // 1920x1080.
    Input::SetScreenSize(1920, 1080);
}

TEST_F(UITest, TopmostButtonTakesTheTouchAndFiresOnReleaseInside) {
    // Under spans x 100 to 400 and Over 200 to 500. They overlap from 200 to 400, where the later
    // sibling lies on top.
    Canvas({ButtonNode("Under", 100, 100, 300, 100, Click("ClickButton", "Under")),
            ButtonNode("Over", 200, 100, 300, 100, Click("ClickButton", "Over"))});
    EXPECT_EQ(UI::HitTest({250, 150})->Name(), "Over");
    EXPECT_EQ(UI::HitTest({150, 150})->Name(), "Under");
    EXPECT_EQ(UI::HitTest({50, 50}), nullptr);
    Tap({250, 150}, {250, 150});
    EXPECT_EQ(receiver->calls, std::vector<std::string>{"ClickButton Over"});
    // The finger slides ten pixels but lifts inside the same button, which still counts as a
    // click.
    Tap({150, 150}, {160, 160});
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"ClickButton Over", "ClickButton Under"}));
}

TEST_F(UITest, ReleaseOutsideOrOnADisabledButtonDoesNotFire) {
    GameObject* c = Canvas({ButtonNode("Home", 100, 100, 200, 100, Click("ClickButton", "Home")),
                            ButtonNode("Locked", 600, 100, 200, 100, Click("ClickButton", "Locked"), false)});
    auto* home = c->FindChild("Home")->GetComponent<Button>();
    Input::FingerDown(0, {150, 150});
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_TRUE(home->pressed);
    EXPECT_NE(c->FindChild("Home")->GetComponent<Image>()->DrawColor(), (Color{1, 1, 1, 1})); // pressed look
    // Home ends at x 300 and y 200, so the finger has left it before it lifts. The release must
    // clear the pressed state without calling the binding.
    Input::FingerMove(0, {900, 900});
    engine.RunFrames(1, 1.0 / 60);
    Input::FingerUp(0);
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_FALSE(home->pressed);
    Tap({650, 150}, {650, 150});
    EXPECT_TRUE(receiver->calls.empty());
    // A disabled button that lies on top still takes the touch: the one below does not fire.
    Canvas({ButtonNode("Cover", 100, 100, 200, 100, Click("ClickButton", "Cover"), false)});
    // Cover has the same rectangle as Home but belongs to a canvas made later, so it gets the
    // touch first.
    Tap({150, 150}, {150, 150});
    EXPECT_TRUE(receiver->calls.empty());
    // Disabled while held: the release does nothing.
    Input::FingerDown(0, {150, 150});
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_FALSE(home->pressed);
}

TEST_F(UITest, BindingsCallTheNamedMethodWithTextIntBoolOrNoArgument) {
    Canvas({ButtonNode("Next", 0, 0, 100, 100, Click("ClickButton", "Next")),
            ButtonNode("Level7", 200, 0, 100, 100, Click("ChoseLevelByBtn", 7)),
            ButtonNode("Music", 400, 0, 100, 100, Click("SetMusic", false)),
            ButtonNode("Start", 600, 0, 100, 100, Click("StartGameLevel")),
            ButtonNode("Nobody", 800, 0, 100, 100,
                       nlohmann::json::array({{{"target", "/Missing"}, {"method", "ClickButton"}}}))});
    // Buttons are 100 wide and start every 200 units, so each x is the middle of one of them.
    for (float x : {50, 250, 450, 650, 850})
        Tap({x, 50}, {x, 50});
    // Five taps but four calls: the binding to /Missing reaches no receiver and leaves only a log
    // line with the path.
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"ClickButton Next", "ChoseLevelByBtn 7",
                                                         "SetMusic off", "StartGameLevel"}));
    EXPECT_TRUE(Log::Contains("/Missing"));
}

TEST_F(UITest, ToggleFlipsOnTapCallsListenersAndBindingsAndShowsItsCheckmark) {
    // The onValueChanged binding has no argument of its own. The toggle passes its new state,
    // which is why the receiver records on and then off.
    GameObject* c =
        Canvas({{{"name", "AcceptToggle"},
                 {"components",
                  {Anchored(0, 0, 100, 100),
                   {{"type", "Image"}},
                   {{"type", "Toggle"},
                    {"isOn", false},
                    {"graphic", "AcceptToggle/Checkmark"},
                    {"onValueChanged", {{{"target", "/UIController"}, {"method", "SetMusic"}}}}}}},
                 {"children", {{{"name", "Checkmark"}, {"components", {Anchored(0, 0, 50, 50)}}}}}}});
    auto* toggle = c->FindChild("AcceptToggle")->GetComponent<Toggle>();
    GameObject* check = c->FindChild("AcceptToggle")->FindChild("Checkmark");
    // The checkmark is hidden before any frame has run: isOn from the template is applied to the
    // graphic at once.
    EXPECT_FALSE(check->ActiveSelf());
    std::vector<bool> heard;
    toggle->onValueChanged.push_back([&](bool on) { heard.push_back(on); });
    Tap({50, 50}, {50, 50});
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(check->ActiveSelf());
    Tap({50, 50}, {50, 50});
    toggle->SetIsOn(false); // no change: nobody is told
    // Two entries for two taps. The second tap already turned the toggle off, so SetIsOn(false)
    // adds no third.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"SetMusic on", "SetMusic off"}));
}

TEST_F(UITest, SliderClampsAndItsFillFollowsTheValue) {
    GameObject* c = Canvas(
        {{{"name", "ScoreSlider"},
          {"components",
           {Anchored(100, 100, 400, 20),
            {{"type", "Slider"},
             {"minValue", 0},
             {"maxValue", 1000},
             {"fillRect", "ScoreSlider/Fill"},
             {"interactable", false}}}},
          {"children",
           {{{"name", "Fill"},
             {"components", {{{"type", "RectTransform"}, {"sizeDelta", {0, 0}}}, {{"type", "Image"}}}}}}}}});
    auto* slider = c->FindChild("ScoreSlider")->GetComponent<Slider>();
    // The slider is not interactable, yet code can still set its value.
    slider->SetValue(873.4f);
    EXPECT_FLOAT_EQ(slider->Value(), 873.4f);
    auto* fill = c->FindChild("ScoreSlider/Fill")->GetComponent<RectTransform>();
    // Fill has no size of its own, so the width comes from the slider: 873.4 out of 1000 over 400
    // units is 349.36.
    EXPECT_NEAR(fill->ScreenRect().w, 400 * 0.8734f, 1e-2);
    // Values outside the range are pulled to the nearer end: 1500 becomes 1000 and -3 becomes 0.
    slider->SetValue(1500);
    EXPECT_FLOAT_EQ(slider->Value(), 1000);
    slider->SetValue(-3);
    EXPECT_FLOAT_EQ(slider->Value(), 0);
    EXPECT_FLOAT_EQ(fill->ScreenRect().w, 0);
}

TEST_F(UITest, TextIsDrawnInItsRectangleAndHiddenElementsAreNot) {
    // A black background leaves the interface as the only source of bright pixels.
    Scene::Current().CreateObject("cam")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    GameObject* c = Canvas(
        {{{"name", "LevelNowText"},
          {"components",
           {Anchored(100, 100, 600, 120),
            {{"type", "Text"},
             {"text", "Level:12"},
             {"fontSize", 80},
             {"bold", true},
             {"color", {1, 1, 1, 1}}}}}},
         {{"name", "Hidden"},
          {"active", false},
          {"components", {Anchored(1000, 100, 200, 200), {{"type", "Image"}, {"color", {1, 0, 0, 1}}}}}}});
    engine.RunFrames(1, 1.0 / 60);
    auto pic = render.Capture();
    auto bright = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Layout y grows upwards while the picture stores its top row first, so y 100 is
                // row 979. Each pixel takes three bytes.
                size_t i = (size_t(1080 - 1 - y) * 1920 + size_t(x)) * 3;
                // Testing red alone is enough, as both the white text and the red hidden image
                // would show up in it.
                if (pic.rgb[i] > 128) ++n;
            }
        return n;
    };
    EXPECT_GT(bright(100, 100, 700, 220), 2000); // glyph pixels
    // Everything from y 300 upwards must stay black, so glyphs that strayed far above their
    // rectangle would be caught.
    EXPECT_EQ(bright(0, 300, 1920, 1080), 0);
    // If drawn, the hidden image would fill this area with 40000 red pixels.
    EXPECT_EQ(bright(1000, 100, 1200, 300), 0);
    // Changing the text redraws; setting the same text does not.
    int frames = render.FramesDrawn();
    c->FindChild("LevelNowText")->GetComponent<Text>()->SetText("Level:12");
    engine.RunFrames(1, 1.0 / 60);
    // The engine did step a frame. Only the drawing is skipped when nothing has changed.
    EXPECT_EQ(render.FramesDrawn(), frames);
    c->FindChild("LevelNowText")->GetComponent<Text>()->SetText("Level:13");
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_EQ(render.FramesDrawn(), frames + 1);
}
