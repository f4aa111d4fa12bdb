// The core controllers: shared art and vocabularies, and start-up / shutdown of
// the stored progress.
#include "core/GameLogic.h"
#include "core/ResourceCtrl.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "progress/PlayerData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Malformed JSON makes parse throw, so a typo in a test's scene text fails that test instead of
// loading an empty scene.
Template Tpl(const char* json) { return Template{"test", nlohmann::json::parse(json)}; }
} // namespace

TEST(ResourceCtrl, CreatedOnFirstUseAndReusedAfter) {
    // The engine comes first because the object that Instance() creates lands in this engine's
    // scene, as the type search below shows.
    Engine engine;
    ResourceCtrl* r = ResourceCtrl::Instance();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->gameObject->Name(), "ResourceCtrl");
    EXPECT_EQ(ResourceCtrl::Instance(), r);
    EXPECT_EQ(engine.GetScene().FindObjectsOfType<ResourceCtrl>().size(), 1u);
    // Without designer settings the references are empty.
    EXPECT_FALSE(r->spriteArrowUp);
    EXPECT_EQ(r->particleSexDestroy, nullptr);
}

TEST(ResourceCtrl, OfTwoInTheSceneOneSurvivesTheFrame) {
    Engine engine;
    engine.GetScene().Load(Tpl(R"({"objects":[{"name":"R1","components":[{"type":"ResourceCtrl"}]},
                                             {"name":"R2","components":[{"type":"ResourceCtrl"}]}]})"));
    // Both copies exist until the frame ends, since destruction is deferred. The second frame
    // further down checks that the survivor does not go as well.
    engine.Frame(1.0 / 60);
    auto left = engine.GetScene().FindObjectsOfType<ResourceCtrl>();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ResourceCtrl::Instance(), left[0]);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(ResourceCtrl::Instance(), left[0]);
}

TEST(ResourceCtrl, ChoseParticlePrefabTable) {
    Engine engine;
    ResourceCtrl* r = ResourceCtrl::Instance();
    Template cry{"Prefab/Cry", {}}, sex{"Prefab/Sex", {}}, angry{"Prefab/Angry", {}},
        smile{"Prefab/Smile", {}};
    r->particleCryDestroy = &cry;
    r->particleSexDestroy = &sex;
    r->particleChangeToAngry = &angry;
    r->particleChangeToSmile = &smile;
    // Kinds 0 to 3 each pick one template and its length; a kind outside that range, such as 7 or
    // -1, must give no template and length 0.
    struct Case {
        int kind;
        const Template* obj;
        float length;
    } cases[] = {{0, &cry, 1.5f},   {1, &sex, 1.5f}, {2, &angry, 1.0f},
                 {3, &smile, 1.5f}, {7, nullptr, 0}, {-1, nullptr, 0}};
    for (auto& c : cases) {
        // Both outputs start at values that the unknown kinds must not leave behind, so kinds 7
        // and -1 pass only if the call overwrites them with nullptr and 0.
        float length = -1;
        const Template* obj = &cry;
        r->ChoseParticlePrefab(c.kind, length, obj);
        EXPECT_EQ(obj, c.obj) << c.kind;
        EXPECT_EQ(length, c.length) << c.kind;
    }
}

TEST(GameLogic, LoadsAtCreationAndSavesWithItsLineWhenDestroyed) {
    auto dir = fs::temp_directory_path() / "twinkiss-gamelogic";
    // Progress left on disk by an earlier run would break the expected first level of 1.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Prefs::Store().Configure((dir / "prefs.bin").string());
    // Player data and the log are static and outlive any single test, so both are cleared before
    // the counts and levels below mean anything.
    PlayerData::ResetMemory();
    Log::Clear();
    {
        Engine engine;
        engine.AddSystem(&Prefs::Store());
        // Two of them: the duplicate still sets the key and loads, and being destroyed, saves and logs.
        engine.GetScene().Load(Tpl(R"({"objects":[{"name":"G1","components":[{"type":"GameLogic"}]},
                                                 {"name":"G2","components":[{"type":"GameLogic"}]}]})"));
        EXPECT_EQ(PlayerData::LevelNowPlay(), 1);
        EXPECT_EQ(PlayerData::LevelMax(), 1);
        engine.Frame(1.0 / 60);
        EXPECT_EQ(engine.GetScene().FindObjectsOfType<GameLogic>().size(), 1u);
        int saves = 0;
        for (auto& l : Log::Lines())
            saves += l.text == "save Data by Qev.";
        EXPECT_EQ(saves, 1) << "the duplicate's destruction saves";
        // Set after the duplicate has already saved, so 12 can reach the next launch only through
        // the save made at shutdown.
        PlayerData::SetLevelMax(12);
        engine.Shutdown();
        // The log is not cleared in between, so this recount is a total: one line from the
        // duplicate and one from the survivor.
        saves = 0;
        for (auto& l : Log::Lines())
            saves += l.text == "save Data by Qev.";
        EXPECT_EQ(saves, 2);
        engine.RemoveSystem(&Prefs::Store());
    }
    // A new launch reads what the last one wrote.
    PlayerData::ResetMemory();
    // With memory reset and the same file configured again, the 12 below has to come from storage
    // and not from leftover statics.
    Prefs::Store().Configure((dir / "prefs.bin").string());
    {
        Engine engine;
        engine.GetScene().Load(Tpl(R"({"objects":[{"name":"G","components":[{"type":"GameLogic"}]}]})"));
        // Only the highest level was set to 12 above, yet the level to play is 12 too.
        EXPECT_EQ(PlayerData::LevelNowPlay(), 12);
    }
    fs::remove_all(dir);
}
