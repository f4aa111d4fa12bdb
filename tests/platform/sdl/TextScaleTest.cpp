// A panel that scales (popping in) scales its texts as pictures: the lines stay
// as they are at full size instead of wrapping into the smaller box.
#include "RenderFixture.h"

#include "platform/UI.h"

namespace {
struct Ink {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
};

// Bounding box of the dark pixels of a capture (the text on a white screen).
Ink DarkBox(const RenderSystem::Picture& pic) {
    Ink ink;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            size_t i = (size_t(y) * size_t(pic.width) + size_t(x)) * 3;
            if (pic.rgb[i] + pic.rgb[i + 1] + pic.rgb[i + 2] > 3 * 128) continue;
            ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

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
