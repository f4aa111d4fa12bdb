// One frame of a typical level at 1920x1080 on the software renderer: a backdrop,
// 40 sprites, a 300-point line, 80 interface elements of which 25 are texts.
// A whole redraw, then the frames of a round (only what changed is drawn again):
// a few sprites move, a set of emoji roll, all 20 emoji move and roll, nothing changed.
// TWINKISS_BENCH_SHOT=file.png writes the frame for a look.
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/UI.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {
struct Level {
    Engine engine;
    std::unique_ptr<RenderSystem> render;
    // Owned by the scene. The benchmarks below index it directly, up to 38 (19 * 2), so it must
    // keep its 40 entries.
    std::vector<GameObject*> sprites;
    LineRenderer* line = nullptr;
    Text* score = nullptr;

    Level() {
        Log::SetEcho(false);
        Resources::SetRoot(TWINKISS_ASSETS_DIR);
        Resources::AddRoot(TWINKISS_BUILD_ASSETS_DIR);
        Resources::AddRoot(TWINKISS_ASSETS_DIR "/../tests/platform/sdl/data");
        // Level owns the renderer; the engine is handed only a raw pointer to it.
        render = std::make_unique<RenderSystem>(RenderSystem::Options{1920, 1080, true});
        engine.AddSystem(render.get());
        Scene& s = engine.GetScene();
        GameObject* cam = s.CreateObject("Main Camera");
        cam->SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->orthographicSize = 2.5f;
        GameObject* bg = s.CreateObject("BackGround");
        auto* bgr = bg->AddComponent<SpriteRenderer>();
        bgr->sprite = LoadSprite("Sprites/Test/Backdrop");
        bgr->sortingLayerName = "BackGround";
        // The camera's orthographic size is half the view height, so the view is 5 units high and
        // 5 * 1920 / 1080 = 8.89 wide. The backdrop just covers it.
        bgr->size = {8.9f, 5};
        for (int i = 0; i < 40; ++i) {
            GameObject* o = s.CreateObject("Emoj" + std::to_string(i));
            // Ten columns and four rows: sprite 23 is in column 3, row 2, at about (-1.3, 0.4).
            o->SetPosition({-4 + float(i % 10) * 0.9f, -2 + float(i / 10) * 1.2f, 0});
            o->SetLocalScale({0.5f, 0.5f, 1});
            auto* r = o->AddComponent<SpriteRenderer>();
            // Multiples of 3 get the Green sprite, 14 of the 40; the other 26 get Face.
            r->sprite = LoadSprite(i % 3 ? "Sprites/Test/Face" : "Sprites/Test/Green");
            r->sortingLayerName = "Emoj";
            sprites.push_back(o);
        }
        line = s.CreateObject("Line")->AddComponent<LineRenderer>();
        line->sortingLayerName = "LineLayer";
        line->color = {0.1f, 0.1f, 0.1f, 1};
        std::vector<Vec3> pts;
        for (int i = 0; i < 300; ++i) {
            float t = float(i) / 299;
            pts.push_back({-4 + 8 * t, std::sin(t * 12) * 1.5f, 0});
        }
        line->SetPositions(pts);
        // Interface: 55 images/buttons and 25 texts.
        nlohmann::json children = nlohmann::json::array();
        for (int i = 0; i < 80; ++i) {
            // Ten columns and eight rows, measured from the canvas's lower left corner because the
            // anchors and pivot are all zero. Element 37 is in column 7, row 3, at (1300, 750).
            float x = float(i % 10) * 180 + 40, y = float(i / 10) * 50 + 600;
            nlohmann::json rect = {{"type", "RectTransform"},    {"anchorMin", {0, 0}},
                                   {"anchorMax", {0, 0}},        {"pivot", {0, 0}},
                                   {"anchoredPosition", {x, y}}, {"sizeDelta", {160, 44}}};
            nlohmann::json node = {{"name", "E" + std::to_string(i)}, {"components", {rect}}};
            // Five of every 16 elements are texts, so 80 elements give 25. Of the other 55, the 30
            // odd ones use the button sprite and the 25 even ones are plain half-clear colour, so
            // both kinds of image are drawn.
            if (i % 16 < 5)
                node["components"].push_back({{"type", "Text"},
                                              {"text", "Level:" + std::to_string(i)},
                                              {"fontSize", 30},
                                              {"color", {0.1, 0.2, 0.4, 1}}});
            else if (i % 2)
                node["components"].push_back({{"type", "Image"}, {"sprite", "Sprites/Test/Button"}});
            else
                node["components"].push_back({{"type", "Image"}, {"color", {0.2, 0.6, 0.9, 0.8}}});
            children.push_back(node);
        }
        s.Instantiate(Template{
            "bench", {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", children}}});
        // E0 is a text because 0 % 16 is below 5. Changing the split above so that element 0
        // becomes an image would break this lookup and the benchmarks that set the score.
        score = s.FindIncludingInactive("/Canvas/E0")->GetComponent<Text>();
        engine.RunFrames(2, 1.0 / 60); // rasterize and cache once, as a running game would have
    }
};

// One level serves every benchmark here, so whatever one moves, turns or rewrites is still so when
// the next begins. It is built on the first call, which each benchmark makes before its timed
// loop.
Level& TheLevel() {
    static Level level;
    return level;
}

void BM_DrawTypicalLevelFrame(benchmark::State& state) {
    Level& l = TheLevel();
    // Calls the renderer directly, without an engine frame, so the figure is for drawing alone.
    for (auto _ : state)
        l.render->ForceRedraw();
    // After the loop, so neither the capture nor the PNG encoding is timed. The library may call
    // this function more than once while it settles the iteration count; each call writes the file
    // anew.
    if (const char* shot = std::getenv("TWINKISS_BENCH_SHOT")) {
        auto png = EncodePng(l.render->Capture());
        FILE* f = std::fopen(shot, "wb");
        // The comma keeps both calls under the if, so a path that cannot be opened writes nothing
        // and closes nothing.
        if (f) std::fwrite(png.data(), 1, png.size(), f), std::fclose(f);
    }
}
BENCHMARK(BM_DrawTypicalLevelFrame)->Unit(benchmark::kMillisecond);

// A frame where the emoji move and the score changes: the usual frame of a round.
void BM_FrameWithMovingSprites(benchmark::State& state) {
    Level& l = TheLevel();
    int n = 0;
    for (auto _ : state) {
        ++n;
        // Odd frames move all 40 sprites right by 0.01 and even frames move them back, so they
        // change every frame without wandering off, however long the benchmark runs.
        for (auto* o : l.sprites)
            o->SetPosition(o->Position() + Vec3{(n % 2) ? 0.01f : -0.01f, 0, 0});
        // The number wraps to 0 after 999, so the text differs from the last frame's but never
        // grows past three digits.
        l.score->SetText(std::to_string(n % 1000));
        l.engine.Frame(1.0 / 60);
        // If the renderer took the frame for unchanged, the time would be that of a skipped frame,
        // so the run is marked as failed instead of reported.
        if (!l.render->DrewLastFrame()) state.SkipWithError("frame was not drawn");
    }
}
BENCHMARK(BM_FrameWithMovingSprites)->Unit(benchmark::kMillisecond);

void BM_FrameFewSpritesMove(benchmark::State& state) {
    Level& l = TheLevel();
    int n = 0;
    for (auto _ : state) {
        ++n;
        // Sprites 0, 7 and 14: a small part of the 40, in two different rows.
        for (int i = 0; i < 3; ++i) {
            GameObject* o = l.sprites[size_t(i * 7)];
            o->SetPosition(o->Position() + Vec3{(n % 2) ? 0.02f : -0.02f, 0.01f * float(i), 0});
        }
        l.engine.Frame(1.0 / 60);
        if (!l.render->DrewLastFrame()) state.SkipWithError("frame was not drawn");
    }
}
BENCHMARK(BM_FrameFewSpritesMove)->Unit(benchmark::kMillisecond);

// Emoji rolling in place: 20 faces turn 3 degrees a frame.
void BM_FrameRollingEmoji(benchmark::State& state) {
    Level& l = TheLevel();
    static float angle = 0; // runs of the benchmark go on turning
    for (auto _ : state) {
        angle += 3;
        // Takes the even-numbered sprites, 0 to 38. Each is 17 degrees ahead of the one before, so
        // they don't all show the same angle: on the first frame the third stands at 3 + 34 = 37
        // degrees, turned into radians for FromAngleZ.
        for (int i = 0; i < 20; ++i)
            l.sprites[size_t(i * 2)]->SetRotation(
                Quat::FromAngleZ((angle + float(i) * 17) * 3.14159265f / 180));
        l.engine.Frame(1.0 / 60);
        if (!l.render->DrewLastFrame()) state.SkipWithError("frame was not drawn");
    }
}
BENCHMARK(BM_FrameRollingEmoji)->Unit(benchmark::kMillisecond);

// The frame of a round: all 20 emoji move and roll, the score text changes.
void BM_FrameRoundAllEmojiMoveAndRoll(benchmark::State& state) {
    Level& l = TheLevel();
    // Static so that a repeated run takes up the motion where the last one left it. Starting again
    // from 0 in the middle of a cycle would add a lasting shift to the positions, which TheLevel
    // keeps.
    static int n = 0;
    for (auto _ : state) {
        ++n;
        for (int i = 0; i < 20; ++i) {
            GameObject* o = l.sprites[size_t(i * 2)];
            float a = float(n) * 4 + float(i) * 17;
            // The x step changes sign every 20 frames and the y step every 10, so over 40 frames
            // the moves cancel: each emoji strays at most 0.24 sideways and 0.1 up or down.
            o->SetPosition(o->Position() +
                           Vec3{(n % 40 < 20) ? 0.012f : -0.012f, (n % 20 < 10) ? 0.01f : -0.01f, 0});
            o->SetRotation(Quat::FromAngleZ(a * 3.14159265f / 180));
        }
        l.score->SetText(std::to_string(n % 1000));
        l.engine.Frame(1.0 / 60);
        if (!l.render->DrewLastFrame()) state.SkipWithError("frame was not drawn");
    }
}
BENCHMARK(BM_FrameRoundAllEmojiMoveAndRoll)->Unit(benchmark::kMillisecond);

void BM_FrameNothingChanged(benchmark::State& state) {
    Level& l = TheLevel();
    // Draws whatever an earlier benchmark left changed in the shared level; without this untimed
    // frame the first timed one could be a real redraw and fail the check at the end.
    l.engine.Frame(1.0 / 60);
    int before = l.render->FramesDrawn();
    for (auto _ : state)
        l.engine.Frame(1.0 / 60);
    // Compared once after the loop, so the check adds nothing to the very short frames being
    // timed.
    if (l.render->FramesDrawn() != before) state.SkipWithError("an unchanged frame was drawn");
}
BENCHMARK(BM_FrameNothingChanged)->Unit(benchmark::kMicrosecond);

// Rebuilding the 300-point line's mesh when a point is added (drawing).
void BM_FrameLineGrows(benchmark::State& state) {
    Level& l = TheLevel();
    // A copy, changed and handed back whole. The count stays at 300; only the last point rises by
    // 0.001, enough to make each set of positions differ from the one before.
    auto pts = l.line->Positions();
    for (auto _ : state) {
        pts.back().y += 0.001f;
        l.line->SetPositions(pts);
        l.render->Render();
    }
}
BENCHMARK(BM_FrameLineGrows)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
