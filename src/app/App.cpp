#include "app/App.h"

#include "app/Driver.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Time.h"

#include <SDL.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>

#ifndef TWINKISS_DEFAULT_ASSETS
#define TWINKISS_DEFAULT_ASSETS "assets"
#endif
#ifndef TWINKISS_GENERATED_ASSETS
#define TWINKISS_GENERATED_ASSETS "assets"
#endif

const char* Usage() {
    return "usage: twinkiss [--headless] [--script FILE] [--seed N] [--data-dir DIR] [--assets DIR]\n"
           "                [--screen WxH] [--scene NAME] [--level-file FILE]\n";
}

namespace {
// Taken as the process starts, for the start-up line in the log.
const auto processStart = std::chrono::steady_clock::now();

bool ParseUnsigned(std::string_view s, uint64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
} // namespace

int ParseCommandLine(int argc, const char* const* argv, AppOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--script") {
            const char* v = value("a file");
            if (!v) return 2;
            out.script = v;
        } else if (a == "--seed") {
            const char* v = value("a number");
            uint64_t seed;
            if (!v) return 2;
            if (!ParseUnsigned(v, seed)) {
                error = "--seed needs a whole number, not \"" + std::string(v) + "\"";
                return 2;
            }
            out.seed = seed;
        } else if (a == "--data-dir") {
            const char* v = value("a folder");
            if (!v) return 2;
            out.dataDir = v;
        } else if (a == "--assets") {
            const char* v = value("a folder");
            if (!v) return 2;
            out.assetsDir = v;
        } else if (a == "--scene") {
            const char* v = value("a scene name");
            if (!v) return 2;
            out.scene = v;
        } else if (a == "--level-file") {
            const char* v = value("a file");
            if (!v) return 2;
            out.levelFile = v;
        } else if (a == "--screen") {
            const char* v = value("WxH");
            if (!v) return 2;
            std::string_view s = v;
            auto x = s.find('x');
            uint64_t w = 0, h = 0;
            if (x == std::string_view::npos || !ParseUnsigned(s.substr(0, x), w) ||
                !ParseUnsigned(s.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384) {
                error = "--screen needs WIDTHxHEIGHT in pixels, like 1920x1080";
                return 2;
            }
            out.screenWidth = int(w);
            out.screenHeight = int(h);
        } else if (a == "--help" || a == "-h") {
            error = "help";
            return 2;
        } else {
            error = "unknown argument \"" + std::string(a) + "\"";
            return 2;
        }
    }
    return 0;
}

struct App::Systems {
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<AnimationSystem> animation;
};

App::App(AppOptions opts) : options(std::move(opts)) {}

App::~App() {
    if (engine) engine->Shutdown();
    engine.reset();
    systems.reset();
    Audio::CloseDevice();
}

bool App::Start() {
    namespace fs = std::filesystem;
    if (!options.dataDir.empty()) Paths::SetDataDir(options.dataDir);
    std::error_code ec;
    fs::create_directories(Paths::DataDir(), ec);
    Log::SetFile(Paths::DataDir() + "/twinkiss.log");

    std::string assets = options.assetsDir.empty() ? TWINKISS_DEFAULT_ASSETS : options.assetsDir;
    if (!fs::is_directory(assets, ec)) {
        Log::Error("assets folder \"" + assets + "\" does not exist");
        return false;
    }
    Resources::SetRoot(assets);
    if (fs::is_directory(TWINKISS_GENERATED_ASSETS, ec) &&
        fs::path(TWINKISS_GENERATED_ASSETS) != fs::path(assets))
        Resources::AddRoot(TWINKISS_GENERATED_ASSETS);

    Random::Seed(options.seed ? *options.seed
                              : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));

    engine = std::make_unique<Engine>();
    systems = std::make_unique<Systems>();
    Prefs::Store().Configure(Paths::DataDir() + "/prefs.bin");
    engine->AddSystem(&Prefs::Store());
    systems->physics = std::make_unique<PhysicsWorld>();
    engine->AddSystem(systems->physics.get());
    systems->animation = std::make_unique<AnimationSystem>();
    engine->AddSystem(systems->animation.get());

    RenderSystem::Options ro;
    ro.headless = options.headless;
    ro.width = options.screenWidth;
    ro.height = options.screenHeight;
    if (ro.width == 0) {
        ro.width = 1920;
        ro.height = 1080;
        if (!options.headless && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            SDL_DisplayMode mode;
            // A landscape logical size from the display; portrait displays still get landscape.
            if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
                ro.width = std::max(mode.w, mode.h);
                ro.height = std::min(mode.w, mode.h);
            }
        }
    }
    systems->render = std::make_unique<RenderSystem>(ro);
    if (!systems->render->Ok()) {
        Log::Error("the renderer could not start");
        return false;
    }
    engine->AddSystem(systems->render.get());
    Input::SetScreenSize(ro.width, ro.height);
    engine->afterRender = [this, logged = false]() mutable {
        if (logged || systems->render->FramesDrawn() == 0) return;
        logged = true;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                        processStart);
        Log::Info("first frame drawn " + std::to_string(ms.count()) + " ms after start");
    };

    if (options.headless)
        Audio::UseSilentBackend();
    else if (!Audio::OpenDevice())
        Log::Warning("no audio device: the game runs silent");

    if (!options.levelFile.empty()) Resources::SetLevelFile(options.levelFile);

    const Template* scene = Resources::LoadTemplate(options.scene);
    if (!scene) return false;
    return engine->GetScene().Load(*scene);
}

int App::Run() {
    int code = 0;
    if (!options.script.empty()) {
        Driver driver(*engine, options.headless ? options.frameTime : 1.0 / 60.0);
        code = driver.RunFile(options.script);
    } else if (options.headless) {
        engine->RunSeconds(10, options.frameTime);
    } else {
        code = RunDesktop();
    }
    engine->Shutdown();
    return code;
}

int App::RunDesktop() {
    RenderSystem& render = *systems->render;
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    while (!engine->quitRequested) {
        if (!render.PumpEvents()) break;
        uint64_t now = SDL_GetPerformanceCounter();
        // Game time follows the clock, but a stall (a dragged window) is not caught up.
        double dt = std::min(0.1, double(now - last) / freq);
        last = now;
        engine->Frame(dt);
        if (!render.DrewLastFrame() && !engine->Busy()) {
            // Nothing moves: sleep until input arrives or the next timer is near.
            render.WaitForEvent(int(std::clamp(engine->NextWakeIn() * 1000.0, 1.0, 50.0)));
        } else if (!render.DrewLastFrame()) {
            SDL_Delay(4);
        }
    }
    return 0;
}
