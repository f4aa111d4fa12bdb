// `sheet FILE OUT.png`: every level as the game draws it, shrunk to a numbered
// thumbnail on one picture, to see a page at a glance (and with --solutions, the
// stored solution line drawn in as the player would draw it).
#include "LevelTools.h"

#include "drawing/DrawLineCtrl.h"
#include "levels/LevelInfo.h"
#include "screens/LevelHint.h"

#include "platform/Render.h"
#include "platform/Scene.h"

#include <cstdio>
#include <filesystem>

namespace leveltool {

namespace {
// SHRINK divides 1920 and 1080 without remainder, giving thumbnails of 320 x 180; with another
// value Paste would drop the pixels left over at the right and bottom edges.
constexpr int COLUMNS = 6, SHRINK = 6, GAP = 8;

// Digits 0-9 as 3x5 bitmaps, row by row from the top.
const char* DIGITS[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                          "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                          "111101111101111", "111101111001111"};

// The rectangle is clipped to the picture, so callers may pass one that hangs over an edge. The
// right and bottom limits are exclusive.
void Fill(RenderSystem::Picture& p, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = std::max(0, y0); y < std::min(p.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x0 + w); ++x) {
            // Pixels are stored row after row, three bytes each.
            uint8_t* px = &p.rgb[size_t(3 * (y * p.width + x))];
            px[0] = r, px[1] = g, px[2] = b;
        }
}

// Paints a white plate and then the digits on it, so a number stays readable over any picture. n
// must not be negative, since each character is used as an index into DIGITS.
void Number(RenderSystem::Picture& p, int x0, int y0, int n) {
    const std::string text = std::to_string(n);
    constexpr int DOT = 4;
    // A digit takes three dots and one dot of space, with one more dot as the left margin: "42"
    // needs 2 * 16 + 4 = 36 pixels across. Five rows and a margin above and below make 28 pixels
    // in height.
    Fill(p, x0, y0, int(text.size()) * 4 * DOT + DOT, 7 * DOT, 255, 255, 255);
    for (size_t k = 0; k < text.size(); ++k) {
        const char* bits = DIGITS[text[k] - '0'];
        // Bit i sits in column i % 3 and row i / 3: bit 7 is the middle dot, column 1 of row 2.
        for (int i = 0; i < 15; ++i)
            if (bits[i] == '1')
                Fill(p, x0 + DOT + int(k) * 4 * DOT + (i % 3) * DOT, y0 + DOT + (i / 3) * DOT, DOT, DOT, 20,
                     20, 40);
    }
}

// Darkens the frame's rows from the top down to `rows` (the band no line reaches).
void Shade(RenderSystem::Picture& p, int rows) {
    for (int y = 0; y < std::min(rows, p.height); ++y)
        for (int x = 0; x < p.width; ++x) {
            uint8_t* px = &p.rgb[size_t(3 * (y * p.width + x))];
            px[0] = uint8_t(px[0] * 3 / 5), px[1] = uint8_t(px[1] * 3 / 5), px[2] = uint8_t(px[2] * 3 / 4);
        }
}

// A frame around a rectangle of the frame (pixels, y down), `t` pixels thick.
void Outline(RenderSystem::Picture& p, int x0, int y0, int w, int h, int t, uint8_t r, uint8_t g, uint8_t b) {
    Fill(p, x0, y0, w, t, r, g, b);
    Fill(p, x0, y0 + h - t, w, t, r, g, b);
    Fill(p, x0, y0, t, h, r, g, b);
    Fill(p, x0 + w - t, y0, t, h, r, g, b);
}

// The top bar's band and the hint's box, where the game puts them on this level.
void MarkBandAndHint(RenderSystem::Picture& frame, int level) {
    Shade(frame, int(float(frame.height) * (1 - DrawLineCtrl::UI_BAND)));
    const std::string hint = LevelInfo::Get(level).hint;
    if (hint.empty()) return;
    const Rect box = LevelHint::TextBounds(hint, LevelHint::Height(level));
    Outline(frame, int(box.x), frame.height - int(box.y + box.h), int(box.w), int(box.h), SHRINK, 230, 120, 20);
}

// Box-filtered copy of the frame into the sheet at (x0, y0).
void Paste(RenderSystem::Picture& sheet, const RenderSystem::Picture& frame, int x0, int y0) {
    // Unlike Fill, this does not clip: the caller must leave room in the sheet for the whole
    // thumbnail at (x0, y0).
    const int w = frame.width / SHRINK, h = frame.height / SHRINK;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The sums need more than a byte: 36 source pixels can add up to 9180 per colour
            // before the division brings them back to 0-255.
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < SHRINK; ++dy)
                for (int dx = 0; dx < SHRINK; ++dx) {
                    const uint8_t* s =
                        &frame.rgb[size_t(3 * ((y * SHRINK + dy) * frame.width + x * SHRINK + dx))];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += s[c];
                }
            uint8_t* d = &sheet.rgb[size_t(3 * ((y0 + y) * sheet.width + x0 + x))];
            for (int c = 0; c < 3; ++c)
                d[c] = uint8_t(sum[c] / (SHRINK * SHRINK));
        }
}
} // namespace

int SheetMain(const std::vector<std::string>& args) {
    std::string file, out, solutions, asked = "1-90";
    std::vector<int> levels = AllLevels();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--levels" && i + 1 < args.size()) {
            asked = args[++i];
            if (!ParseLevels(asked, levels)) {
                std::fprintf(stderr, "sheet: --levels needs A-B[,C-D...] within 1-90\n");
                return 2;
            }
        } else if (args[i] == "--solutions" && i + 1 < args.size()) {
            solutions = args[++i];
        } else if (file.empty()) {
            file = args[i];
        } else if (out.empty()) {
            out = args[i];
        } else {
            std::fprintf(stderr, "sheet: unexpected argument \"%s\"\n", args[i].c_str());
            return 2;
        }
    }
    if (file.empty() || out.empty() || !std::filesystem::is_regular_file(file)) {
        std::fprintf(stderr, "usage: leveltool sheet FILE OUT.png [--levels A-B] [--solutions DIR]\n");
        return 2;
    }
    // Named before the session starts, so a relative name means the caller's folder.
    out = std::filesystem::absolute(out).string();
    LevelSession session(file, true);
    RenderSystem* render = RenderSystem::Current();
    if (!session.Ok() || !render) return 2;
    // The level only: the interface would cover the top of every thumbnail.
    if (GameObject* canvas = Scene::Current().FindIncludingInactive("Canvas")) canvas->SetActive(false);
    const int tw = LevelSession::REFERENCE_WIDTH / SHRINK, th = LevelSession::REFERENCE_HEIGHT / SHRINK;
    const int rows = (int(levels.size()) + COLUMNS - 1) / COLUMNS;
    RenderSystem::Picture sheet;
    sheet.width = COLUMNS * (tw + GAP) + GAP;
    sheet.height = rows * (th + GAP) + GAP;
    sheet.rgb.assign(size_t(3 * sheet.width * sheet.height), 90);
    for (size_t k = 0; k < levels.size(); ++k) {
        session.Build(levels[k]);
        if (!solutions.empty()) {
            Stroke s = ReadSolutionStroke(solutions + "/level" + std::to_string(levels[k]) + ".txt");
            if (s.size() >= 2) session.DrawLine(s);
        }
        render->ForceRedraw();
        RenderSystem::Picture frame = render->Capture();
        if (frame.width != LevelSession::REFERENCE_WIDTH || frame.height != LevelSession::REFERENCE_HEIGHT) {
            std::fprintf(stderr, "sheet: the frame is %dx%d, not the reference size\n", frame.width,
                         frame.height);
            return 2;
        }
        MarkBandAndHint(frame, levels[k]);
        int x0 = GAP + int(k % COLUMNS) * (tw + GAP), y0 = GAP + int(k / COLUMNS) * (th + GAP);
        Paste(sheet, frame, x0, y0);
        Number(sheet, x0 + 4, y0 + 4, levels[k]);
    }
    auto png = EncodePng(sheet);
    if (png.empty() || !WriteFile(out, png)) {
        std::fprintf(stderr, "sheet: cannot write %s\n", out.c_str());
        return 2;
    }
    std::printf("wrote %s: %zu levels\n", out.c_str(), levels.size());
    return 0;
}

} // namespace leveltool
