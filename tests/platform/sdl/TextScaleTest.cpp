// A panel that scales (popping in) scales its texts as pictures: the lines stay
// as they are at full size instead of wrapping into the smaller box.
#include "RenderFixture.h"

#include "platform/UI.h"

namespace {
class TextScale : public RenderFixture {
  protected:
    // "Well done!" in a box that holds it on one line at full size with little to spare.
    Ink DrawAtScale(float scale) {
        StartRenderer(1920, 1080);
        MakeCamera(2.5f);
        nlohmann::json text = {{"name", "Label"},
                               {"components",
                                {{{"type", "RectTransform"}, {"sizeDelta", {400, 100}}},
                                 {{"type", "Text"},
                                  {"text", "Well done!"},
                                  {"fontSize", 60},
                                  {"bold", true},
                                  {"color", "#000000"}}}}};
        GameObject* canvas =
            Build({{"name", "Canvas"},
                   {"components", {{{"type", "Canvas"}, {"referenceResolution", {1920, 1080}}}}},
                   {"children",
                    {{{"name", "Card"},
                      {"scale", {scale, scale, 1}},
                      {"components", {{{"type", "RectTransform"}, {"sizeDelta", {860, 660}}}}},
                      {"children", {text}}}}}});
        EXPECT_NE(canvas, nullptr);
        engine.RunFrames(1, 1.0 / 60);
        Ink ink = DarkBox(render->Capture());
        if (canvas) canvas->SetActive(false); // the next drawing starts from a clean screen
        return ink;
    }
};
} // namespace

TEST_F(TextScale, TextsShrinkAndGrowWithTheirPanelOnTheSameLines) {
    const Ink full = DrawAtScale(1);
    ASSERT_GT(full.maxX, 0) << "nothing drawn";
    for (float scale : {0.6f, 0.8f, 1.06f}) {
        SCOPED_TRACE(scale);
        Ink ink = DrawAtScale(scale);
        // One line scaled, not two lines of full-size letters.
        EXPECT_NEAR(ink.Width(), full.Width() * scale, 4);
        EXPECT_NEAR(ink.Height(), full.Height() * scale, 4);
        // Still centred where the panel is.
        EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, (full.minX + full.maxX) / 2.0, 3);
    }
}
