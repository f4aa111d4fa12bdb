/*
 * Turns the command line into options and runs one game from them, from start-up to exit code.
 * ParseCommandLine fills AppOptions, Start builds the game from it, and Run plays it as a monkey
 * run, a script, ten headless seconds or a window. Start must succeed before Run, Step or
 * StillFor, because these use the engine and systems it creates. The engine works through raw
 * pointers to the systems, which App owns, so the destructor takes the engine down first. Each
 * part of Start relies on the ones before it: the log before the assets, the assets and services
 * before the scene.
 */
#include "app/App.h"

#include "app/Controllers.h"
#include "app/Driver.h"
#include "app/FrameStats.h"
#include "app/Monkey.h"
#include "levels/SharedLevel.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/Lang.h"
#include "platform/Log.h"
#include "platform/Overlay.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/StateTrace.h"
#include "platform/StopSignals.h"
#include "platform/Time.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>

#ifndef TWINKISS_DEFAULT_ASSETS
// A relative path here is looked up from the working directory, so a build that wants its own tree
// found from elsewhere defines an absolute one.
#define TWINKISS_DEFAULT_ASSETS "assets"
#endif
#ifndef TWINKISS_GENERATED_ASSETS
#define TWINKISS_GENERATED_ASSETS "assets"
#endif
#ifndef TWINKISS_INSTALLED_ASSETS
// Joined to the folder of the running program, not to the working directory: a program in /usr/bin
// looks in /usr/share/twinkiss.
#define TWINKISS_INSTALLED_ASSETS "../share/twinkiss"
#endif
#ifndef TWINKISS_VERSION
#define TWINKISS_VERSION "unknown"
#endif

const char* Usage() {
    return "usage: twinkiss [--headless] [--script FILE] [--seed N] [--data-dir DIR] [--assets DIR]\n"
           "                [--screen WxH] [--scene NAME] [--level-file FILE] [--verbose]\n"
           "                [--service NAME.KEY=VALUE]... [--lang CODE]\n"
           "                [--trace FILE] [--frame-stats FILE] [--monkey N] [--level-code CODE]\n"
           "       twinkiss --help | --version\n";
}

const char* Help() {
    return "Twinkiss: draw one line and bring the emoji together.\n\n"
           "usage: twinkiss [OPTION]...\n\n"
           "  --headless          no window and no sound, a fixed frame time, as fast as it goes\n"
           "  --script FILE       run an automation script, then exit with 0 (every check held),\n"
           "                      1 (a check failed) or 2 (a script error)\n"
           "  --seed N            seed the random draws (replays, tests)\n"
           "  --data-dir DIR      keep progress and the log in DIR\n"
           "                      (default ~/.local/share/Zentil/Twinkiss)\n"
           "  --assets DIR        read the game's assets from DIR\n"
           "  --screen WxH        screen size in pixels, like 1920x1080\n"
           "  --scene NAME        load another scene than Main\n"
           "  --level-file FILE   read the levels from FILE\n"
           "  --level-code CODE   open a shared level: \"Play\" starts it, the game's own progress\n"
           "                      is left alone (a code that cannot be read is said on a card)\n"
           "  --service NAME.KEY=VALUE  a setting of a desktop service, like ads.fail=all\n"
           "                      (see docs/automation.md)\n"
           "  --lang CODE         the game's language (de, es, fr, pt_BR, ru, tr, ja, zh_CN or en),\n"
           "                      over the system's and the one chosen in the settings\n"
           "  --verbose           print every log line on the terminal, not only warnings and errors\n"
           "  --trace FILE        write a hash of every body each frame to FILE (determinism checks)\n"
           "  --frame-stats FILE  at exit, write how long the frames' work took to FILE (JSON)\n"
           "  --monkey N          with --headless: N seeded random player events, checking the game\n"
           "                      after each; exit 1 with a replay script on a failure\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n\n"
           "In the window: drag to draw, F11 toggles fullscreen, Escape is \"back\".\n";
}

// The literals are joined by the preprocessor's neighbour rule, so TWINKISS_VERSION must be
// defined as a quoted string.
const char* Version() { return "twinkiss " TWINKISS_VERSION "\n"; }

namespace {
// Taken as the process starts, for the start-up line in the log.
const auto processStart = std::chrono::steady_clock::now();

// Reads a whole decimal number. from_chars takes no sign here, so "-1" fails at once. "12x" parses
// as 12 but stops before the x, and the end check refuses it. A number too large for 64 bits fails
// through ec. After a refusal like "12x" the 12 is already in out, so callers must not use out
// when this returns false.
bool ParseUnsigned(std::string_view s, uint64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
} // namespace

namespace {
// An option followed by its value: what the value is (for the message when it is
// missing) and how it is read (false, with the message, when it is bad).
struct ValueOption {
    // Compared with the whole argument, so "--seed 5" matches and "--seed=5" is reported as
    // unknown.
    std::string_view name;
    // Completes the message "--seed needs a number", so it is worded as a noun phrase.
    const char* needs;
    bool (*read)(const char* value, AppOptions& out, std::string& error);
};

// Reads into a local first, so a bad value leaves the option unset. Seed 0 is a valid choice and
// differs from no seed, which Start replaces with the clock.
bool ReadSeed(const char* v, AppOptions& out, std::string& error) {
    uint64_t seed;
    if (!ParseUnsigned(v, seed)) {
        error = "--seed needs a whole number, not \"" + std::string(v) + "\"";
        return false;
    }
    out.seed = seed;
    return true;
}

bool ReadScreen(const char* v, AppOptions& out, std::string& error) {
    std::string_view s = v;
    auto x = s.find('x');
    uint64_t w = 0, h = 0;
    // The missing x is tested first, since the substr calls after it need a real position. The
    // split is at the first x: "1920x1080" gives 1920 and 1080, while "100x200x300" leaves
    // "200x300" for the height, which does not parse.
    if (x == std::string_view::npos || !ParseUnsigned(s.substr(0, x), w) || !ParseUnsigned(s.substr(x + 1), h) ||
        w < 64 || h < 64 || w > 16384 || h > 16384) {
        error = "--screen needs WIDTHxHEIGHT in pixels, like 1920x1080";
        return false;
    }
    // The bounds above, 64 to 16384, keep both casts to int lossless.
    out.screenWidth = int(w);
    out.screenHeight = int(h);
    return true;
}

bool ReadMonkey(const char* v, AppOptions& out, std::string& error) {
    // Zero is refused because a count of 0 stands for "no monkey run" in ParseCommandLine and Run.
    if (!ParseUnsigned(v, out.monkeyEvents) || out.monkeyEvents == 0) {
        error = "--monkey needs a number of events, not \"" + std::string(v) + "\"";
        return false;
    }
    return true;
}

bool ReadService(const char* v, AppOptions& out, std::string& error) {
    std::string_view s = v;
    auto eq = s.find('=');
    auto dot = s.find('.');
    // The first dot must come before the first equals sign, with text on both sides of it. In
    // "ads.load-delay=2" the dot is at 3 and the equals sign at 14, which passes. "ads.=2" fails
    // because 3 + 1 reaches the equals sign at 4, and "ads=1.5" fails because its dot is in the
    // value.
    if (eq == std::string_view::npos || dot == std::string_view::npos || dot == 0 || dot + 1 >= eq) {
        error = "--service needs NAME.KEY=VALUE, like ads.load-delay=2";
        return false;
    }
    // The key keeps its service name, as in "ads.load-delay". The value may be empty, and a
    // setting given twice keeps the later value.
    out.serviceSettings[std::string(s.substr(0, eq))] = std::string(s.substr(eq + 1));
    return true;
}

// A plain text value stored as it is.
template <auto Field> bool ReadText(const char* v, AppOptions& out, std::string&) {
    out.*Field = v;
    return true;
}

// Adding an option with a value takes one row here plus its line in Usage and Help. Plain text
// options share ReadText, which is instantiated with the member it writes; the others have a
// reader that checks the value.
constexpr ValueOption VALUE_OPTIONS[] = {
    {"--script", "a file", ReadText<&AppOptions::script>},
    {"--seed", "a number", ReadSeed},
    {"--data-dir", "a folder", ReadText<&AppOptions::dataDir>},
    {"--assets", "a folder", ReadText<&AppOptions::assetsDir>},
    {"--scene", "a scene name", ReadText<&AppOptions::scene>},
    {"--level-file", "a file", ReadText<&AppOptions::levelFile>},
    {"--level-code", "a level code", ReadText<&AppOptions::levelCode>},
    {"--screen", "WxH", ReadScreen},
    {"--monkey", "a number of events", ReadMonkey},
    {"--trace", "a file", ReadText<&AppOptions::trace>},
    {"--frame-stats", "a file", ReadText<&AppOptions::frameStats>},
    {"--service", "NAME.KEY=VALUE", ReadService},
    {"--lang", "a language code, like de or pt_BR", ReadText<&AppOptions::language>},
};

// An option without a value; false when `a` is none.
bool SetSwitch(std::string_view a, AppOptions& out) {
    if (a == "--headless")
        out.headless = true;
    else if (a == "--verbose")
        out.verbose = true;
    else if (a == "--help" || a == "-h")
        out.showHelp = true;
    else if (a == "--version")
        out.showVersion = true;
    else
        return false;
    return true;
}
} // namespace

// Returns 0, or 2 with a message in error, at the first argument it cannot take. Options read
// before that stay in out, so out is meaningful only after a 0. Help and version merely set a
// flag: a bad argument after --help still gives 2.
int ParseCommandLine(int argc, const char* const* argv, AppOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (SetSwitch(a, out)) continue;
        auto option = std::find_if(std::begin(VALUE_OPTIONS), std::end(VALUE_OPTIONS),
                                   [&](const ValueOption& o) { return o.name == a; });
        if (option == std::end(VALUE_OPTIONS)) {
            error = "unknown argument \"" + std::string(a) + "\"";
            return 2;
        }
        if (i + 1 >= argc) {
            error = std::string(a) + " needs " + option->needs;
            return 2;
        }
        // The next argument is consumed as the value whatever it looks like, so "--script
        // --headless" names a script file called "--headless".
        if (!option->read(argv[++i], out, error)) return 2;
    }
    // Checked after the loop, so --headless may come before or after --monkey.
    if (out.monkeyEvents > 0 && !out.headless) {
        error = "--monkey runs headless only (add --headless)";
        return 2;
    }
    return 0;
}

namespace {
// What the renderer reports when it does not draw: which objects the camera lost.
struct VisibilityOnly : EngineSystem {
    // The pass runs even without a main camera, on a rectangle placed out at 1e30, instead of
    // being skipped for that frame.
    void Visibility() override {
        if (auto* cam = Camera::Main())
            RunVisibilityPass(cam->ViewRect());
        else
            RunVisibilityPass({1e30f, 1e30f, 0, 0});
    }
};

// The folder the running program is in (empty when it cannot be told).
std::filesystem::path ProgramDir() {
    // On Linux this link names the program's real file, whatever the working directory or the name
    // it was started by. Where it cannot be read, the host layer is asked instead.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
    return Host::ProgramDir();
}
} // namespace

// Tries the folder from --assets, then the installed one, then the build tree, and returns the
// first that serves, or an empty string after logging an error. The generated folder is filled in
// as a second root for the first and last case, and stays empty when one folder holds everything.
std::string FindAssets(const AppOptions& options, std::string& generated) {
    namespace fs = std::filesystem;
    // Passing an error code makes the folder checks answer false on a failure instead of throwing.
    std::error_code ec;
    generated.clear();
    auto buildGenerated = [&](const fs::path& beside) {
        // The generated folder is named only if it exists and is not the main one. With both
        // macros at their default "assets" the paths are equal, so no second root is added.
        if (fs::is_directory(TWINKISS_GENERATED_ASSETS, ec) && fs::path(TWINKISS_GENERATED_ASSETS) != beside)
            generated = TWINKISS_GENERATED_ASSETS;
    };
    if (!options.assetsDir.empty()) {
        // A folder asked for by name is never replaced by a fallback: if it is missing, the start
        // fails.
        if (!fs::is_directory(options.assetsDir, ec)) {
            Log::Error("assets folder \"" + options.assetsDir + "\" does not exist");
            return {};
        }
        buildGenerated(options.assetsDir); // a build tree's sounds and font still serve
        return options.assetsDir;
    }
    // Installed: one folder holds the shipped and the generated assets.
    fs::path dir = ProgramDir();
    if (!dir.empty()) {
        fs::path installed = (dir / TWINKISS_INSTALLED_ASSETS).lexically_normal();
        // Main.json is the mark of an installed copy; a folder that merely exists at that place is
        // passed over and the build tree is tried.
        if (fs::is_regular_file(installed / "Main.json", ec)) return installed.string();
    }
    // The build tree: the sources' assets and what the build generated.
    if (fs::is_directory(TWINKISS_DEFAULT_ASSETS, ec)) {
        buildGenerated(TWINKISS_DEFAULT_ASSETS);
        return TWINKISS_DEFAULT_ASSETS;
    }
    Log::Error(
        std::string("no assets found: looked in ") +
        (dir.empty() ? std::string(TWINKISS_INSTALLED_ASSETS) : (dir / TWINKISS_INSTALLED_ASSETS).string()) +
        " and " + TWINKISS_DEFAULT_ASSETS + " (--assets DIR names the folder)");
    return {};
}

// Owns the systems whose raw pointers are handed to the engine, so it has to outlive the engine.
// Some members stay null: without drawing there is a visibility system and no renderer, otherwise
// the reverse, and the trace exists only with --trace.
struct App::Systems {
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<VisibilityOnly> visibility;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<AnimationSystem> animation;
    std::unique_ptr<StateTrace> trace;
    FrameStats frameStats;
};

// Only keeps the options; the work that can fail is in Start, which can report it.
App::App(AppOptions opts) : options(std::move(opts)) {}

App::~App() {
    // The engine is null when Start gave up before creating it. After Run this is a second
    // Shutdown on the same engine, so repeating the call has to stay harmless.
    if (engine) engine->Shutdown(); // the controllers first, in reverse order
    // The engine goes before the systems, since it still holds their raw pointers.
    engine.reset();
    controllers.reset();
    systems.reset();
    Audio::ReleaseAtExit();
}

// Returns false at the first step that fails, leaving a half-built App that may only be destroyed.
// The order of the calls matters throughout.
bool App::Start() {
    OpenDataFolder();
    if (!FindAssetFolders()) return false;
    ChooseLanguage();
    // Seeded before the scene is loaded, so random draws made while objects are created also
    // repeat with the same --seed.
    Random::Seed(options.seed ? *options.seed
                              : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    engine = std::make_unique<Engine>();
    controllers = std::make_unique<ControllerOwner>(*engine);
    OwnTheControllers(*controllers);
    systems = std::make_unique<Systems>();
    // The systems in the order each frame runs them.
    Prefs::Store().Configure(Paths::DataDir() + "/prefs.bin", options.storeFiles);
    // The store is a global the engine only points to, unlike the systems below, which App owns.
    // Its path is set before the scene loads, because that is when the saved progress is read.
    engine->AddSystem(&Prefs::Store());
    systems->physics = std::make_unique<PhysicsWorld>();
    engine->AddSystem(systems->physics.get());
    systems->animation = std::make_unique<AnimationSystem>();
    engine->AddSystem(systems->animation.get());
    int width = 0, height = 0;
    // The size comes back from StartRenderer, so input can be told about it only after this.
    // WatchFrames follows the renderer so that the trace is added as the last system.
    if (!StartRenderer(width, height) || !WatchFrames()) return false;
    Input::SetScreenSize(width, height);
    StartAudioAndServices();
    OpenSharedLevel();

    const Template* scene = Resources::LoadTemplate(options.scene);
    if (!scene) return false;
    if (!controllers->Load(*scene, true)) return false;
    TellStoreProblem();
    return true;
}

void App::OpenDataFolder() {
    namespace fs = std::filesystem;
    // Must come before the first use of DataDir, which the log file and the store path are built
    // from. An empty option keeps the default folder.
    if (!options.dataDir.empty()) Paths::SetDataDir(options.dataDir);
    Paths::SetDataFiles(options.storeFiles);
    std::error_code ec;
    // A failure is not reported here: without a usable folder the log file below cannot be opened,
    // and that gives the warning.
    fs::create_directories(Paths::DataDir(), ec);
    Log::SetVerbose(options.verbose);
    StopSignals::Install(); // before SDL starts, which would take the signals for itself
    const std::string logFile = Paths::DataDir() + "/twinkiss.log";
    if (!Log::SetFile(logFile)) {
        // With no file the info lines would be lost: the terminal gets them instead.
        Log::SetVerbose(true);
        Log::Warning("cannot write the log file (" + Log::FileError() +
                     "); every log line goes to the terminal");
    }
}

bool App::FindAssetFolders() {
    std::string generated;
    std::string assets = FindAssets(options, generated);
    if (assets.empty()) return false;
    Log::Info("assets from " + assets + (generated.empty() ? "" : " and " + generated));
    Resources::SetRoot(assets);
    if (!generated.empty()) Resources::AddRoot(generated);
    return true;
}

// The --lang choice wins in both modes and is then fixed, so a language stored in the settings
// does not replace it.
void App::ChooseLanguage() {
    // Headless runs (tests, tools) speak English unless told: their checks are written in it.
    // The choice stored in the settings is applied by the screens once the progress is read.
    if (!options.language.empty())
        Lang::Set(options.language), Lang::FixByCommandLine();
    else if (!options.headless)
        Lang::Set(Lang::Pick(Host::PreferredLanguages()));
}

bool App::StartRenderer(int& width, int& height) {
    RenderSystem::Options ro;
    ro.headless = options.headless;
    ro.drawOnDemand = options.headless; // nobody looks at a headless frame unless it is captured
    ro.width = options.screenWidth;
    ro.height = options.screenHeight;
    ro.frameOutput = options.frameOutput;
    // A width of 0 means that no size was given. The host is asked only then, and 1920x1080 is
    // used if it cannot tell.
    if (ro.width == 0 && !Host::LandscapeScreenSize(!options.headless, ro.width, ro.height)) {
        ro.width = 1920;
        ro.height = 1080;
    }
    // Set before the two ways out below, so Start gets a size for input whether or not a renderer
    // is made.
    width = ro.width, height = ro.height;
    // Headless without drawing needs no renderer, only the visibility results that one would give.
    // systems->render stays null from here on, which the other methods must allow for.
    if (options.headless && !options.draw) {
        systems->visibility = std::make_unique<VisibilityOnly>();
        engine->AddSystem(systems->visibility.get());
        return true;
    }
    systems->render = std::make_unique<RenderSystem>(ro);
    if (!systems->render->Ok()) {
        Log::Error("the renderer could not start");
        return false;
    }
    engine->AddSystem(systems->render.get());
    return true;
}

bool App::WatchFrames() {
    if (!options.trace.empty()) {
        systems->trace = std::make_unique<StateTrace>();
        if (!systems->trace->Open(options.trace)) return false;
        engine->AddSystem(systems->trace.get());
    }
    if (!options.frameStats.empty()) {
        // In a window only the frames that drew count (an idle wake draws nothing).
        engine->afterFrame = [this](double seconds) {
            // Headless frames and frames without a renderer count too, since there the work is
            // measured whether or not something was drawn.
            if (!systems->render || options.headless || systems->render->DrewLastFrame())
                systems->frameStats.Add(seconds);
        };
    }
    engine->afterRender = [this, logged = false]() mutable {
        // Waits for the first frame that really drew, then the flag kept inside the lambda
        // silences it for the rest of the run.
        if (logged || !systems->render || systems->render->FramesDrawn() == 0) return;
        logged = true;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                        processStart);
        Log::Info("first frame drawn " + std::to_string(ms.count()) + " ms after start");
    };
    return true;
}

void App::StartAudioAndServices() {
    if (options.headless)
        Audio::UseSilentBackend();
    else if (!Audio::OpenDevice())
        Log::Warning("no audio device: the game runs silent");

    if (!options.levelFile.empty()) Resources::SetLevelFile(options.levelFile);
    // Headless runs get scripted services and windowed ones the desktop's, unless the option sets
    // it explicitly either way.
    bool scripted = options.scriptedServices.value_or(options.headless);
    Services::Install(scripted ? Services::Mode::Scripted : Services::Mode::Desktop, options.serviceSettings);
}

void App::OpenSharedLevel() {
    // A shared level from the command line or a link; one that cannot be read leaves
    // the game on its own level, and the card says why.
    SharedLevel::Leave();
    // The result is dropped on purpose: a refusal left by an earlier game in the same process must
    // not show up in this one.
    SharedLevel::TakeRefusal();
    if (options.levelCode) {
        std::string why;
        if (!SharedLevel::Open(*options.levelCode, why)) SharedLevel::ReportRefusal(why);
    }
}

// Called last in Start, as the problem is known and the card can be shown only once the scene is
// loaded.
void App::TellStoreProblem() {
    // The store was read as the scene was made; the log has said why already.
    const std::string& why = Prefs::Store().ReadProblem();
    if (why.empty()) return;
    Overlay::ShowModal("StoreUnreadable", Tr("Progress not loaded"),
                       Tr("The saved progress could not be read, so the game starts afresh and saves "
                          "nothing this time. The file is kept as it is:") +
                           " " + why,
                       {{Tr("OK"), {}}});
}

// Picks one way to play, in this order: monkey, script, plain headless run, window. Returns the
// exit code: 0 for success, 1 for a failed check, 2 for a script error or frame statistics that
// could not be written.
int App::Run() {
    int code = 0;
    if (options.monkeyEvents > 0) {
        uint64_t seed = options.seed.value_or(1);
        MonkeyResult r = Monkey(*engine, seed, options.frameTime).Run(options.monkeyEvents);
        if (r.ok) {
            std::printf("monkey: %llu events with seed %llu, every check held\n",
                        (unsigned long long)r.events, (unsigned long long)seed);
        } else {
            std::fprintf(stderr, "monkey: seed %llu, event %llu: %s\nmonkey: replay: %s\n",
                         (unsigned long long)seed, (unsigned long long)r.events, r.failure.c_str(),
                         r.replayPath.c_str());
            code = 1;
        }
    } else if (!options.script.empty()) {
        // A script in a window steps by a sixtieth of a second; the frame time option applies to
        // headless runs.
        Driver driver(*engine, options.headless ? options.frameTime : 1.0 / 60.0);
        code = driver.RunFile(options.script);
    } else if (options.headless) {
        // Ten seconds of game time, not of the clock: the frames run back to back.
        engine->RunSeconds(10, options.frameTime);
    } else {
        code = RunDesktop();
    }
    // Logged before Shutdown, while the hash still describes the game as played.
    if (systems->trace) {
        char line[64];
        std::snprintf(line, sizeof line, "state hash %016llx", (unsigned long long)systems->trace->Hash());
        Log::Info(line);
    }
    engine->Shutdown();
    // An earlier failure keeps its own code: a failed check stays 1 even if the statistics cannot
    // be written either.
    if (!options.frameStats.empty() && !systems->frameStats.Write(options.frameStats) && code == 0) code = 2;
    return code;
}

// Runs one frame of the windowed game and returns false when it should end. It needs the renderer,
// so it must not be called on a headless game that does not draw.
bool App::Step() {
    RenderSystem& render = *systems->render;
    if (engine->quitRequested || !render.PumpEvents()) return false;
    uint64_t now = Host::Ticks();
    // Zero marks the first call, which then gets a time step of 0 instead of the time since the
    // clock began.
    if (lastTick == 0) lastTick = now;
    // Game time follows the clock, but a stall (a dragged window, a hidden tab) is not caught up.
    double dt = std::min(0.1, double(now - lastTick) / double(Host::TicksPerSecond()));
    // The whole gap counts as spent: after a stall of 2.5 seconds the game moves on by 0.1 and the
    // other 2.4 are dropped.
    lastTick = now;
    engine->Frame(dt);
    return true;
}

// How many seconds the caller may leave the game alone; 0 means to go on with the next frame. A
// timer already overdue would give a negative time, which is raised to 0.
double App::StillFor() const {
    if (!systems->render || systems->render->DrewLastFrame() || engine->Busy()) return 0;
    return std::max(0.0, engine->NextWakeIn());
}

int App::RunDesktop() {
    RenderSystem& render = *systems->render;
    while (Step()) {
        // The wait is in milliseconds, between 1 and 1000: a timer due in 0.25 seconds waits 250,
        // an overdue one 1, and one due in 30 seconds 1000, after which the loop looks again.
        if (!render.DrewLastFrame() && !engine->Busy()) {
            // Nothing moves: sleep until input arrives or the next timer is due (a notice
            // a service posts from another thread waits at most a second).
            render.WaitForEvent(int(std::clamp(engine->NextWakeIn() * 1000.0, 1.0, 1000.0)));
        } else if (!render.DrewLastFrame()) {
            // The engine is busy but drew nothing, so no frame pacing slows the loop; this short
            // sleep keeps it from taking a whole processor core.
            Host::Sleep(4);
        } else {
            render.PaceDrawnFrames();
        }
    }
    return 0;
}
