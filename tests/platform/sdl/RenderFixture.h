#pragma once
// A headless engine with the renderer plugged in and the test assets on the path.
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

class RenderFixture : public ::testing::Test {
  protected:
    RenderFixture() {
        Resources::SetRoot(TWINKISS_ASSETS_DIR);
        Resources::AddRoot(TWINKISS_BUILD_ASSETS_DIR);
        Resources::AddRoot(TWINKISS_TESTS_DIR "/platform/sdl/data");
        ClearSpriteCache(); // each test sees its own load errors
        Log::Clear();
    }
    ~RenderFixture() override { engine.RemoveSystem(render.get()); }

    // Size of the screen is fixed when the renderer starts.
    void StartRenderer(int w = 1920, int h = 1080, bool drawOnDemand = false, bool backgroundRasters = false) {
        if (render) engine.RemoveSystem(render.get());
        render.reset();
        RenderSystem::Options options{w, h, true};
        options.drawOnDemand = drawOnDemand;
        options.backgroundRasters = backgroundRasters;
        render = std::make_unique<RenderSystem>(options);
        engine.AddSystem(render.get());
    }

    Camera* MakeCamera(float size, Vec3 pos = {0, 0, -10}, Color bg = {1, 1, 1, 1}) {
        GameObject* o = Scene::Current().CreateObject("Main Camera");
        o->SetPosition(pos);
        auto* cam = o->AddComponent<Camera>();
        cam->orthographicSize = size;
        cam->backgroundColor = bg;
        return cam;
    }

    GameObject* Build(const nlohmann::json& data, const char* name = "test") {
        return Scene::Current().Instantiate(Template{name, data});
    }

    // A backdrop bigger than a 960 x 540 screen under a camera of size 2.5: its part on
    // screen is made in bands and packed.
    GameObject* BuildBackdrop() {
        return Build({{"name", "bg"},
                      {"components",
                       {{{"type", "SpriteRenderer"},
                         {"sprite", "Sprites/Test/Backdrop"},
                         {"sortingLayer", "BackGround"},
                         {"size", {9, 5}}}}}});
    }

    Engine engine;
    std::unique_ptr<RenderSystem> render;
};

// Pixel of a capture at a screen point given with y up from the bottom edge.
// The bounding box of a capture's dark pixels (a text drawn dark on a light screen).
struct Ink {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
};

inline Ink DarkBox(const RenderSystem::Picture& pic) {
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

inline Color PixelAt(const RenderSystem::Picture& pic, float x, float yUp) {
    int px = int(x), py = pic.height - 1 - int(yUp);
    size_t i = (size_t(py) * size_t(pic.width) + size_t(px)) * 3;
    return {pic.rgb[i] / 255.0f, pic.rgb[i + 1] / 255.0f, pic.rgb[i + 2] / 255.0f, 1};
}

MATCHER_P(NearColor, expected, "") {
    return std::abs(arg.r - expected.r) < 0.06f && std::abs(arg.g - expected.g) < 0.06f &&
           std::abs(arg.b - expected.b) < 0.06f;
}

inline std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
