#pragma once
// Start-up of the game on the desktop or headless: command line, data and assets
// folders, the engine with its systems, the scene, and the loop.
#include "platform/Engine.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class ControllerOwner;
class FileLayer;
class FrameOutput;

struct AppOptions {
    bool headless = false;
    std::string script; // automation script (headless or windowed)
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::string assetsDir;
    int screenWidth = 0, screenHeight = 0; // 0: from the display (or 1920x1080 headless)
    std::string scene = "Main";
    std::string levelFile;
    std::optional<std::string> levelCode; // a shared level to open (--level-code, a link's #level=)
    double frameTime = 1.0 / 60.0; // headless frame length in game seconds
    bool verbose = false;          // info lines on the terminal too
    std::string language;          // --lang: the game's language, over the system's and the stored one
    std::string trace;             // a line per frame with the bodies' hash
    std::string frameStats;        // at exit, the frames' times as JSON
    uint64_t monkeyEvents = 0;     // a seeded random player's events (headless soak)
    bool showHelp = false, showVersion = false;
    // Platform service settings, "--service NAME.KEY=VALUE" (ads.load-delay=2).
    std::map<std::string, std::string> serviceSettings;
    // Which services: the scripted ones headless, the desktop ones in the window,
    // unless set here (tests of the desktop services).
    std::optional<bool> scriptedServices;
    // Headless only: no renderer at all, just the visibility reports the rounds need
    // (level tools play thousands of rounds and never look at them).
    bool draw = true;
    // Where the preference store reads and writes its files (the browser's stored
    // folder); null: the ordinary file system.
    FileLayer* storeFiles = nullptr;
    // Where a window without a GPU shows its frames (the browser's canvas); null: the window.
    FrameOutput* frameOutput = nullptr;
};

// Returns 0 when the arguments are good, 2 with a message in `error` otherwise.
int ParseCommandLine(int argc, const char* const* argv, AppOptions& out, std::string& error);
const char* Usage();
const char* Help(); // the usage with what each option does
const char* Version();
// Where the game's assets are: `--assets`, else the installed folder beside the
// program (<prefix>/share/twinkiss for <prefix>/bin/twinkiss), else the build tree's.
// `generated` gets the build tree's folder of generated assets, or stays empty.
std::string FindAssets(const AppOptions& options, std::string& generated);

class App {
  public:
    explicit App(AppOptions options);
    ~App();
    // Sets up everything and loads the scene; false on a fatal start-up error.
    bool Start();
    // Runs the script, or the desktop loop until the window closes. Returns the exit code.
    int Run();
    // One frame of the interactive loop: input, then the frame on the clock's time.
    // False once the player closed the game.
    bool Step();
    // Seconds the interactive loop may wait for input after this frame: 0 when the
    // frame drew or something moves, else until the next timer is due.
    double StillFor() const;
    Engine& GetEngine() { return *engine; }
    const AppOptions& Options() const { return options; }

  private:
    int RunDesktop();
    // Start's steps, in their order.
    void OpenDataFolder();   // the data folder and the log file in it
    bool FindAssetFolders(); // false when there are none
    void ChooseLanguage();   // --lang, else the system's (headless: English)
    bool StartRenderer(int& width, int& height); // or the visibility pass alone; the screen's size
    bool WatchFrames();      // the state trace, frame statistics, the first frame's line
    void StartAudioAndServices();
    void OpenSharedLevel();
    // A card (and the log line already written) when the stored progress could not be read.
    void TellStoreProblem();
    AppOptions options;
    uint64_t lastTick = 0;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ControllerOwner> controllers; // outlives the engine's shutdown
    struct Systems;
    std::unique_ptr<Systems> systems;
};
