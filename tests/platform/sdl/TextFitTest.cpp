// A text longer than its box (a longer language) shrinks before it wraps, every
// script finds a font that has its glyphs, and a glyph no font has is said once.
#include "RenderFixture.h"

#include "platform/Lang.h"
#include "platform/Log.h"
#include "platform/UI.h"

namespace {
class TextFit : public RenderFixture {
  protected:
    void TearDown() override {
        Lang::Set("en");
        RenderFixture::TearDown();
    }
    // The text at 60 px in a box of w x h layout units on a 1920x1080 screen (1:1).
    Ink Draw(const std::string& s, float w, float h) {
        StartRenderer(1920, 1080);
        MakeCamera(2.5f);
        GameObject* canvas = Build(
            {{"name", "Canvas"},
             {"components", {{{"type", "Canvas"}, {"referenceResolution", {1920, 1080}}}}},
             {"children",
              {{{"name", "Label"},
                {"components",
                 {{{"type", "RectTransform"}, {"sizeDelta", {w, h}}},
                  {{"type", "Text"}, {"text", s}, {"fontSize", 60}, {"bold", true}, {"color", "#000000"}}}}}}}});
        EXPECT_NE(canvas, nullptr);
        engine.RunFrames(2, 1.0 / 60);
        Ink ink = DarkBox(render->Capture());
        if (canvas) canvas->SetActive(false);
        return ink;
    }
};
} // namespace

TEST_F(TextFit, ALongWordShrinksOntoOneLineAndALongSentenceThenWraps) {
    const Ink roomy = Draw("Datenschutzerklärung", 1400, 100);
    ASSERT_GT(roomy.maxX, 0) << "nothing drawn";
    ASSERT_GT(roomy.Width(), 500);
    const Ink tight = Draw("Datenschutzerklärung", 500, 100);
    EXPECT_LE(tight.Width(), 500);               // inside its box
    EXPECT_LT(tight.Height(), roomy.Height() * 1.05); // one line, not the word broken over two
    EXPECT_GE(tight.Width(), roomy.Width() * 0.55);   // no smaller than the smallest size

    // Too long for one line even at the smallest size: wrapped, within the width.
    const Ink wrapped = Draw("Wiederherstellen fehlgeschlagen, bitte versuch es später noch einmal", 500, 100);
    EXPECT_LE(wrapped.Width(), 500);
    EXPECT_GT(wrapped.Height(), roomy.Height() * 1.4);

    // A paragraph's box (room for lines) wraps at full size, as before.
    const Ink paragraph = Draw("Draw one line. Bring them together.", 500, 400);
    EXPECT_LE(paragraph.Width(), 500);
    EXPECT_GT(paragraph.Height(), roomy.Height() * 1.4);
}

TEST_F(TextFit, EachScriptHasAFontAndAMissingGlyphIsLoggedOnce) {
    Log::Clear();
    for (const char* lang : {"ru", "tr", "ja", "zh_CN"}) {
        ASSERT_TRUE(Lang::Set(lang));
        for (const char* s : {"Играть", "Geri yükleme başarılı", "ステージをシェア", "分享你的关卡", "日本語 简体中文"})
            EXPECT_GT(Draw(s, 1400, 100).maxX, 0) << lang << ": " << s;
    }
    EXPECT_FALSE(Log::Contains("glyph"));

    const std::string odd = "Play \xF4\x8F\xBF\xBD"; // U+10FFFD: no font has it
    Draw(odd, 1400, 100);
    Draw(odd, 1400, 100);
    int lines = 0;
    for (const LogLine& l : Log::Lines())
        if (l.text.find("glyph") != std::string::npos) {
            ++lines;
            EXPECT_EQ(l.level, LogLevel::Warning);
            EXPECT_NE(l.text.find("U+10FFFD"), std::string::npos) << l.text;
            EXPECT_NE(l.text.find(odd), std::string::npos) << l.text;
        }
    EXPECT_EQ(lines, 1);
}
