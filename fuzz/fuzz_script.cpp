// Automation scripts: any text runs against the running game, line by line as the
// driver reads it, within a budget of frames.
//
// Starting the game costs tens of milliseconds here, so one game serves many
// inputs. Before each input the harness lifts every finger, reseeds the random
// draws and clears the log; every RELAUNCH_EVERY inputs (and at the first) it
// starts the game afresh on an empty data folder. An input's behaviour therefore
// depends on the inputs since the last relaunch, and only on them. They are kept
// in fuzz-script-history-PID.bin (removed when the run ends cleanly): after a crash
// or a timeout,
//   FUZZ_SCRIPT_REPLAY=fuzz-script-history-PID.bin ./fuzz/fuzz_script
// runs them again in order on a fresh game.
//
// Limits the harness sets, so every input stays cheap: at most FRAME_BUDGET frames
// (the script stops when they are spent: enough for a round from the start button
// to its verdict), at most MAX_LINES lines; commands that write files (dump,
// screenshot) are left out, and quit ends the input as it ends a script. The
// per-input leak check is off by default (-detect_leaks=0): the game lives on
// across inputs, so most inputs end holding more memory than they began with;
// memory nothing points to any more is still reported when the run ends. So is
// the entropic schedule (-entropic=0): an input takes thousands of branches, and
// keeping the frequency of each cost a third of the run without finding more.
#include "GameFuzzKit.h"
#include "app/Driver.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "progress/PlayerData.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr int FRAME_BUDGET = 600; // ten seconds of game time
constexpr int MAX_LINES = 64;
constexpr int RELAUNCH_EVERY = 500;

// Counts the input's frames and asks the engine to stop once the budget is spent:
// the driver runs no frame after that, and the harness runs no further line.
struct FrameBudget : EngineSystem {
    int left = 0;
    Engine* engine = nullptr;
    void EndFrame() override {
        if (--left <= 0) engine->quitRequested = true;
    }
};

// The inputs since the last relaunch, each as a 4-byte length and its bytes, in a
// file mapped into memory: what a crash leaves behind is complete without writing
// anything at the crash.
class History {
  public:
    static constexpr size_t CAPACITY = size_t(RELAUNCH_EVERY) * (8192 + 4) + 4;
    void Open() {
        static std::string path; // for the exit handler
        path = "fuzz-script-history-" + std::to_string(getpid()) + ".bin";
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::ftruncate(fd, CAPACITY) != 0) return (void)(fd >= 0 && ::close(fd));
        void* p = ::mmap(nullptr, CAPACITY, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (p != MAP_FAILED) bytes = static_cast<uint8_t*>(p);
        std::atexit([] { ::unlink(path.c_str()); });
    }
    void Clear() {
        used = 0;
        End();
    }
    bool Fits(size_t size) const { return used + 8 + size <= CAPACITY; }
    void Add(const uint8_t* data, size_t size) {
        if (!bytes || !Fits(size)) return; // longer than the whole history: not kept
        uint32_t n = uint32_t(size);
        std::memcpy(bytes + used, &n, 4);
        std::memcpy(bytes + used + 4, data, size);
        used += 4 + size;
        End();
    }
    // Runs every input of a history file through `run`, in order.
    static void Replay(const char* file, int (*run)(const uint8_t*, size_t)) {
        std::string all = Resources::ReadText(file).value_or("");
        for (size_t at = 0; at + 4 <= all.size();) {
            uint32_t n;
            std::memcpy(&n, all.data() + at, 4);
            if (n == UINT32_MAX || at + 4 + n > all.size()) break;
            run(reinterpret_cast<const uint8_t*>(all.data() + at + 4), n);
            at += 4 + n;
        }
    }

  private:
    void End() {
        if (bytes) std::memset(bytes + used, 0xff, 4); // the end marker
    }
    uint8_t* bytes = nullptr;
    size_t used = 0;
};

struct Harness {
    std::unique_ptr<App> app;
    History history;
    FrameBudget budget;
    std::string dataDir;
    int sinceLaunch = 0;

    Harness() : dataDir(fuzzkit::TempDataDir("fuzz-script")) {}

    void Relaunch() {
        app.reset();
        Log::Clear();
        PlayerData::ResetMemory();
        std::error_code ec;
        for (auto& entry : std::filesystem::directory_iterator(dataDir, ec))
            std::filesystem::remove_all(entry.path(), ec);
        app = std::make_unique<App>(fuzzkit::Options(dataDir));
        if (!app->Start()) std::abort(); // the shipped game must start
        Log::SetEcho(false);
        app->GetEngine().AddSystem(&budget);
        budget.engine = &app->GetEngine();
        sinceLaunch = 0;
        history.Clear();
    }

    void Begin(const uint8_t* data, size_t size) {
        if (!app || sinceLaunch == RELAUNCH_EVERY || !history.Fits(size)) Relaunch();
        ++sinceLaunch;
        history.Add(data, size);
        Input::Reset();
        Random::Seed(1);
        Log::Clear();
        budget.left = FRAME_BUDGET;
        app->GetEngine().quitRequested = false;
    }
};

Harness& The() {
    static Harness* h = new Harness; // never destroyed, as in GameFuzzKit.h
    return *h;
}

// Whether a line may run: everything but the commands that write files, and quit.
enum class Line { Run, Skip, Stop };
Line Classify(const std::string& line) {
    ScriptCommand c;
    std::string error;
    if (!ParseScriptLine(line, 1.0 / 60.0, c, error)) return Line::Run; // the driver reports it
    if (c.kind == ScriptCommand::Kind::Quit) return Line::Stop;
    return c.kind == ScriptCommand::Kind::Dump || c.kind == ScriptCommand::Kind::Screenshot ? Line::Skip
                                                                                            : Line::Run;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (const char* replay = std::getenv("FUZZ_SCRIPT_REPLAY")) {
        History::Replay(replay, LLVMFuzzerTestOneInput);
        std::fprintf(stderr, "fuzz_script: replayed %s\n", replay);
        std::exit(0);
    }
    The().history.Open();
    // Defaults of this harness, ahead of the command line's flags so those still win.
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    static char noLeakCheck[] = "-detect_leaks=0";
    static char noEntropic[] = "-entropic=0";
    args.insert(args.begin() + 1, {noLeakCheck, noEntropic});
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Harness& h = The();
    h.Begin(data, size);
    Engine& engine = h.app->GetEngine();
    Driver driver(engine);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    int lines = 0;
    for (std::string line; !engine.quitRequested && lines < MAX_LINES && std::getline(in, line); ++lines) {
        Line kind = Classify(line);
        if (kind == Line::Stop) break;
        if (kind == Line::Skip) continue;
        if (driver.Run(line, "fuzz input") == 2) break; // a script error ends a script
    }
    Log::Clear(); // keep the process's memory flat
    return 0;
}
