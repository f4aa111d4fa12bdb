#pragma once
// A small headless game for round tests: engine, physics, animation and the
// visibility pass, a scene with the round's controllers, the level root and the
// player's line, and helpers to draw, start a round and watch it.
#include "app/Controllers.h"
#include "drawing/DrawLineCtrl.h"
#include "levels/SetLevelCtrl.h"
#include "levels/XMLFileCtrl.h"
#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "progress/PlayerData.h"
#include "round/AddForceCtrl.h"
#include "round/JudgeCtrl.h"
#include "round/Round.h"

#include <cstring>
#include <memory>
#include <string>

namespace round_test {

inline const char* FIXTURE_LEVELS = TWINKISS_TESTS_DIR "/fixtures/TestLevels.xml";
inline const char* SHIPPED_LEVELS = TWINKISS_ASSETS_DIR "/LevelDataDoc.xml";

// Reports what the camera stopped seeing, as the renderer does in the game.
struct VisibilitySystem : EngineSystem {
    void Visibility() override {
        if (Camera* cam = Camera::Main()) RunVisibilityPass(cam->ViewRect());
    }
};

inline const char* TEST_SCENE = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 2.5}]},
  {"name": "ResourceCtrl", "components": [{"type": "ResourceCtrl",
    "spriteArrowUp": "Sprites/Arrow/ArrowUp", "spriteArrowDown": "Sprites/Arrow/ArrowDown",
    "spriteArrowLeft": "Sprites/Arrow/ArrowLeft", "spriteArrowRight": "Sprites/Arrow/ArrowRight",
    "particleCryDestroy": "Prefab/ParticleCryDestroy", "particleSexDestroy": "Prefab/ParticleSexDestroy",
    "particleChangeToSmile": "Prefab/ParticleChangeToSmile", "particleChangeToAngry": "Prefab/ParticleChangeToAngry"}]},
  {"name": "AudioCtrl", "components": [{"type": "AudioCtrl"}]},
  {"name": "AddForceCtrl", "components": [{"type": "AddForceCtrl", "forceScale": 6}]},
  {"name": "JudgeCtrl", "components": [{"type": "JudgeCtrl", "SetLevelCtrl": "/LevelRoot"}]},
  {"name": "ParticleCtrl", "components": [{"type": "ParticleCtrl"}]},
  {"name": "ObjectTeleporter", "components": [{"type": "ObjectTeleporter"}]},
  {"name": "LevelRoot", "components": [{"type": "XMLFileCtrl"}, {"type": "SetLevelCtrl"}]},
  {"name": "Line", "components": [
    {"type": "LineRenderer", "width": 0.05, "sortingLayer": "LineLayer"},
    {"type": "EdgeCollider2D", "isTrigger": true, "friction": 0.4, "bounciness": 0.1},
    {"type": "DrawLineCtrl", "mostCloseObj": "/Line/Marker", "oldLinePrefab": "Prefab/OldLine"}],
   "children": [{"name": "Marker", "position": [11, 0, 0]}]}
]})";

class Game {
  public:
    // Builds the scene with `level` as the level being played, from `levelFile`.
    explicit Game(int level, const std::string& levelFile = FIXTURE_LEVELS,
                  const char* sceneText = TEST_SCENE) {
        Log::SetEcho(false);
        Log::Clear();
        Resources::SetRoot(TWINKISS_ASSETS_DIR);
        Resources::AddRoot(TWINKISS_BUILD_ASSETS_DIR);
        XMLFileCtrl::SetLevelFilePath(levelFile);
        Input::SetScreenSize(1920, 1080);
        engine = std::make_unique<Engine>();
        controllers = std::make_unique<ControllerOwner>(*engine);
        OwnTheControllers(*controllers);
        physics = std::make_unique<PhysicsWorld>(Vec2{0, -9.81f});
        engine->AddSystem(physics.get());
        engine->AddSystem(&animation);
        engine->AddSystem(&visibility);
        PlayerData::SetIsStarting(false);
        Round::Current().NewGame();
        if (level > 0) PlayerData::SetLevelNowPlay(level);
        Template scene{"test scene", nlohmann::json::parse(sceneText)};
        controllers->Load(scene, false); // the scene's own controllers; no others are made
        Frames(1); // first-frame work: the level is built
    }
    ~Game() {
        engine->RemoveSystem(&visibility);
        engine->RemoveSystem(&animation);
        engine->RemoveSystem(physics.get());
        engine.reset();
        controllers.reset();
        physics.reset();
        PlayerData::SetIsStarting(false);
    }

    static constexpr double DT = 1.0 / 60.0;
    void Frames(int n) { engine->RunFrames(n, DT); }
    void Seconds(double s) { engine->RunSeconds(s, DT); }

    Scene& GetScene() { return engine->GetScene(); }
    GameObject* Root() { return GetScene().Find("LevelRoot"); }
    // A direct child of the level root by object name (hidden ones too).
    GameObject* Body(const std::string& name) {
        for (auto* c : Root()->Children())
            if (c->Name() == name) return c;
        return nullptr;
    }
    DrawLineCtrl* Line() { return DrawLineCtrl::Instance(); }

    // The round start as the start button runs it (without sound and screenshot).
    bool StartRound() { return Round::Current().Start(); }

    // World point to screen pixels through the main camera.
    static Vec2 Pixels(Vec2 world) {
        Vec3 s = Camera::Main()->WorldToScreenPoint(Vec3(world));
        return {s.x, s.y};
    }
    // One finger: down at the first point, one move a frame through the rest, up.
    void Draw(const std::vector<Vec2>& worldPoints) {
        if (worldPoints.empty()) return;
        Input::FingerDown(0, Pixels(worldPoints[0]));
        Frames(1);
        for (size_t i = 1; i < worldPoints.size(); ++i) {
            Input::FingerMove(0, Pixels(worldPoints[i]));
            Frames(1);
        }
        Input::FingerUp(0);
        Frames(1);
    }

    // Runs until the judge decides or the time is up; "success", "failure" or "".
    std::string RunToVerdict(double maxSeconds) {
        for (int i = 0; i < int(maxSeconds / DT); ++i) {
            Frames(1);
            if (auto d = Round::Current().Decision()) return *d ? "success" : "failure";
        }
        return "";
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<ControllerOwner> controllers; // outlives the engine's shutdown
    std::unique_ptr<PhysicsWorld> physics;
    AnimationSystem animation;
    VisibilitySystem visibility;
};

inline int CountLines(std::string_view text) {
    int n = 0;
    for (auto& l : Log::Lines())
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace round_test
