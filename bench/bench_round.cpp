// Level build, a whole headless round, and the drawing step.
#include "app/Controllers.h"
#include "drawing/DrawLineCtrl.h"
#include "levels/XMLFileCtrl.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "progress/PlayerData.h"
#include "round/Round.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// The paths inside must match the object names: JudgeCtrl refers to /LevelRoot, which carries
// XMLFileCtrl, and DrawLineCtrl to the Marker child of Line.
const char* SCENE = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 2.5}]},
  {"name": "ResourceCtrl", "components": [{"type": "ResourceCtrl", "spriteArrowRight": "Sprites/Arrow/ArrowRight"}]},
  {"name": "AddForceCtrl", "components": [{"type": "AddForceCtrl", "forceScale": 6}]},
  {"name": "JudgeCtrl", "components": [{"type": "JudgeCtrl", "SetLevelCtrl": "/LevelRoot"}]},
  {"name": "LevelRoot", "components": [{"type": "XMLFileCtrl"}]},
  {"name": "Line", "components": [{"type": "LineRenderer"}, {"type": "EdgeCollider2D", "isTrigger": true},
    {"type": "DrawLineCtrl", "mostCloseObj": "/Line/Marker"}], "children": [{"name": "Marker"}]}
]})";

// The index goes into both tags and after the prefab name. Level 1's entry 3 is an EmojSmile at x
// -3.4, y 1, so it starts <childOrderNum3><prefab>EmojSmile 3</prefab><Pos>-3.40,1.00,0.00</Pos>.
// An entry is well under 512 characters; snprintf would cut a longer one short and leave broken
// XML.
std::string Entry(int i, const char* prefab, float x, float y) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "<childOrderNum%d><prefab>%s %d</prefab><Pos>%.2f,%.2f,0.00</Pos>"
                  "<Rote>0.00,0.00,0.00,1.00</Rote><Scale>1.00,1.00,1.00</Scale></childOrderNum%d>",
                  i, prefab, i, x, y, i);
    return buf;
}

// Level 1: 40 entries of mixed kinds. Level 2: 20 bodies in a walled box.
std::string LevelText() {
    const char* kinds[] = {"EmojBoy", "EmojGirl",          "EmojDull", "EmojSmile",
                           "Block",   "ForceMachineRIGHT", "Round",    "Bar"};
    // The stated count must agree with the entries that follow: 40 here, from eight kinds used
    // five times each, and 24 in level 2, from 20 bodies, two bars and two blocks.
    std::string s = "<LevelData><level1><childsCount>40</childsCount>";
    for (int i = 0; i < 40; ++i)
        s += Entry(i, kinds[i % 8], -4 + 0.2f * float(i), float(i % 5) - 2);
    s += "</level1><level2><childsCount>24</childsCount>";
    int n = 0;
    for (int i = 0; i < 20; ++i) {
        const char* k = i % 4 == 0   ? "EmojSmileRight"
                        : i % 4 == 1 ? "EmojSmileLeft"
                        : i % 4 == 2 ? "EmojSmile"
                                     : "EmojSmileUp";
        // Rows of nine: body 10 is in column 1, row 1, at (-2.3, -0.6). The division i / 9 is a
        // whole-number one on purpose, as it picks the row.
        s += Entry(n++, k, -3 + 0.7f * float(i % 9), -1.5f + 0.9f * float(i / 9));
    }
    s += Entry(n++, "Bar", 0, -2.3f);
    s += Entry(n++, "Bar", 0, 2.3f);
    // Written out by hand because Entry fixes the scale at 1, and the side walls need 0.5 by 5.
    // The numbers 22 and 23 follow on from n, which the bars have brought to 22.
    s += "<childOrderNum22><prefab>Block</prefab><Pos>-4.2,0,0</Pos><Rote>0,0,0,1</Rote><Scale>0.5,5,1</"
         "Scale></childOrderNum22>";
    s += "<childOrderNum23><prefab>Block</prefab><Pos>4.2,0,0</Pos><Rote>0,0,0,1</Rote><Scale>0.5,5,1</"
         "Scale></childOrderNum23>";
    s += "</level2></LevelData>";
    return s;
}

// The parts are held by pointer so that the destructor can choose the order in which they go.
struct World {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ControllerOwner> controllers; // outlives the engine's shutdown
    std::unique_ptr<PhysicsWorld> physics;
    AnimationSystem animation;
    World() {
        Log::SetEcho(false);
        Resources::SetRoot(TWINKISS_ASSETS_DIR);
        Resources::AddRoot(TWINKISS_BUILD_ASSETS_DIR);
        Input::SetScreenSize(1920, 1080);
        PlayerData::SetIsStarting(false);
        engine = std::make_unique<Engine>();
        controllers = std::make_unique<ControllerOwner>(*engine);
        OwnTheControllers(*controllers);
        physics = std::make_unique<PhysicsWorld>();
        engine->AddSystem(physics.get());
        engine->AddSystem(&animation);
        Template t{"bench scene", nlohmann::json::parse(SCENE)};
        // The levels come from the text built above, not from a file, and are parsed before the
        // scene that uses them is loaded.
        XMLFileCtrl::ParseLevelText(LevelText(), "bench levels");
        controllers->Load(t, false);
        engine->RunFrames(1, 1.0 / 60);
    }
    // The systems are taken out first, as the engine holds only raw pointers to them. The resets
    // then run engine, controllers, physics; left to the language, members would go in reverse
    // order of declaration, with physics and controllers before the engine.
    ~World() {
        engine->RemoveSystem(&animation);
        engine->RemoveSystem(physics.get());
        engine.reset();
        controllers.reset();
        physics.reset();
        // This flag is static and outlives the World, so it is put back for the next one.
        PlayerData::SetIsStarting(false);
    }
};

void BM_Build40EntryLevel(benchmark::State& state) {
    World w;
    XMLFileCtrl* files = XMLFileCtrl::Instance();
    Scene& scene = w.engine->GetScene();
    files->LoadLevelDataXml(1); // templates cached
    // Destroyed objects wait until this call, so the child count below is only right after it.
    scene.FlushDestroyed();
    if (files->gameObject->ChildCount() != 40) {
        // Echo was switched off in World, so the stored errors are printed here to show why the
        // build failed.
        for (auto& l : Log::Lines())
            if (l.level == LogLevel::Error) std::fprintf(stderr, "%s\n", l.text.c_str());
        state.SkipWithError("the 40-entry level did not build");
        return;
    }
    for (auto _ : state) {
        files->LoadLevelDataXml(1);
        // Inside the timed part, so the figure covers clearing away destroyed objects as well as
        // building new ones.
        scene.FlushDestroyed();
        // As in the game, a physics step follows every build: Box2D's list of moved
        // proxies is emptied there, else it grows with every build and the figure
        // would depend on how long the benchmark runs. The step is not timed.
        state.PauseTiming();
        w.physics->FixedStep(1.0f / 60);
        state.ResumeTiming();
    }
    state.counters["children"] = files->gameObject->ChildCount();
}
BENCHMARK(BM_Build40EntryLevel)->Unit(benchmark::kMicrosecond);

void BM_Round20Bodies10Seconds(benchmark::State& state) {
    for (auto _ : state) {
        // Nothing here pauses the timer, so each iteration's time includes making the World,
        // building the level and tearing everything down, besides the round itself.
        World w;
        XMLFileCtrl::Instance()->LoadLevelDataXml(2);
        w.engine->RunFrames(1, 1.0 / 60);
        if (!Round::Current().Start()) {
            state.SkipWithError("the round did not start");
            return;
        }
        // 600 frames of 1/60 s are 10 seconds of game time, run as fast as the machine allows.
        w.engine->RunFrames(600, 1.0 / 60);
        benchmark::DoNotOptimize(XMLFileCtrl::Instance()->gameObject->ChildCount());
    }
}
BENCHMARK(BM_Round20Bodies10Seconds)->Unit(benchmark::kMillisecond);

void BM_DrawStep500PointLine(benchmark::State& state) {
    World w;
    DrawLineCtrl* line = DrawLineCtrl::Instance();
    for (int i = 0; i < 500; ++i)
        line->DrawTo({-4 + 0.016f * float(i), (i % 2) * 0.05f, 0});
    LineRenderer* lr = line->lineRenderer.Get();
    const Vec3 next{4.5f, 0.5f, 0};
    for (auto _ : state) {
        bool added = line->DrawTo(next);
        benchmark::DoNotOptimize(added);
        // Take the point back so every step meets the same 500-point line.
        --line->LengthOfLinePoints;
        // The count, the index, the edge list and the renderer all describe the same line and have
        // to shrink together. The renderer comes last because it reads the count already lowered,
        // back from 501 to 500. This undoing is part of the measured time.
        --line->index;
        line->listEdge.pop_back();
        lr->SetPositionCount(line->LengthOfLinePoints);
    }
    state.counters["points"] = line->LengthOfLinePoints;
}
BENCHMARK(BM_DrawStep500PointLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
