#pragma once
// The real game in-process: the Main scene, headless, with its own data folder,
// driven by automation scripts and direct calls.
#include "app/App.h"
#include "app/Driver.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/UI.h"
#include "progress/PlayerData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/twinkiss-screens-XXXXXX";
        dataDir = mkdtemp(pattern);
        Launch();
    }
    void TearDown() override {
        driver.reset();
        app.reset();
        std::filesystem::remove_all(dataDir);
    }

    // A fresh process on the same data folder.
    void Launch() {
        driver.reset();
        app.reset();
        Log::Clear();
        PlayerData::ResetMemory();
        AppOptions options;
        options.headless = true;
        options.dataDir = dataDir;
        options.seed = 7;
        if (configure) configure(options);
        app = std::make_unique<App>(options);
        ASSERT_TRUE(app->Start());
        // Most tests play past the acceptance panel, as a returning player does.
        if (policyAccepted) PlayerData::SetAcceptPolicy(true);
        driver = std::make_unique<Driver>(app->GetEngine());
        driver->Frames(1);
    }

    // A fresh process with the terms accepted, so no panel covers the game.
    void LaunchAccepted() {
        PlayerData::SetAcceptPolicy(true);
        Launch();
    }

    // Runs script lines; every check in them must hold.
    void Script(const std::string& text) {
        int code = driver->Run(text, ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::string why = driver->ScriptError();
        for (auto& f : driver->Failures())
            why += "\n" + f;
        EXPECT_EQ(code, 0) << why;
    }
    void Wait(double seconds) { app->GetEngine().RunSeconds(seconds, 1.0 / 60.0); }

    GameObject* Find(const std::string& path) { return Scene::Current().FindIncludingInactive(path); }
    bool Active(const std::string& path) {
        GameObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) {
        GameObject* o = Find(path);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->GetText() : "<no text>";
    }

    bool policyAccepted = true; // stored before the first frame of each launch
    std::string dataDir;
    // Changes the options of the next Launch (tests of the desktop services).
    std::function<void(AppOptions&)> configure;
    std::unique_ptr<App> app;
    std::unique_ptr<Driver> driver;
};
