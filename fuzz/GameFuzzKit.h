#pragma once
// One headless game for the harnesses that feed the game's own readers: started
// once per fuzzing process (the scene takes a fifth of a second), with its data
// folder in a fresh temporary directory and the terminal kept quiet.
#include "app/App.h"
#include "platform/Log.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace fuzzkit {

inline App& Game() {
    static std::unique_ptr<App> app = [] {
        Log::SetEcho(false);
        char dir[] = "/tmp/twinkiss-fuzz-XXXXXX";
        AppOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = mkdtemp(dir) ? dir : "/tmp";
        o.assetsDir = TWINKISS_ASSETS_DIR;
        auto a = std::make_unique<App>(o);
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
