#pragma once
// One headless game for the harnesses that feed the game's own readers: started
// once per fuzzing process (the scene takes a fifth of a second), with its data
// folder in a fresh temporary directory and the terminal kept quiet.
#include "app/App.h"
#include "platform/Log.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzzkit {

// Never destroyed: the harness ends with the process, as the game does, and a
// static destructor would run after the statics the game's shutdown still uses.
inline AppOptions Options(const std::string& dataDir) {
    Log::SetEcho(false);
    AppOptions o;
    o.headless = true;
    o.seed = 1;
    o.dataDir = dataDir;
    o.assetsDir = TWINKISS_ASSETS_DIR;
    o.screenWidth = 320, o.screenHeight = 180; // drawing is not what these harnesses test
    return o;
}

// A fresh data folder, in memory where there is /dev/shm (the store's durable writes
// would otherwise wait for the disk), removed when the process ends normally.
inline std::string TempDataDir(const std::string& name) {
    static std::vector<std::string>* made = [] { // for the exit handler
        auto* folders = new std::vector<std::string>;
        std::atexit([] {
            std::error_code ec;
            for (auto& f : *made)
                std::filesystem::remove_all(f, ec);
        });
        return folders;
    }();
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/twinkiss-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    made->push_back(pattern);
    return pattern;
}

inline App& Game() {
    static App* app = [] {
        auto* a = new App(Options(TempDataDir("fuzz")));
        if (!a->Start()) std::abort(); // the shipped game must start
        Log::SetEcho(false);
        return a;
    }();
    return *app;
}

inline void Frames(int n) {
    for (int i = 0; i < n; ++i)
        Game().GetEngine().Frame(1.0 / 60.0);
}

// The log grows with every input; keep the process's memory flat.
inline void ForgetLog() { Log::Clear(); }

} // namespace fuzzkit
