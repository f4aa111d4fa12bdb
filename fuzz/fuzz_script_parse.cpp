// Automation scripts at the speed of reading: every line goes through the driver's
// own reader (ParseScriptLine: the words, command names, numbers and their ranges,
// stored keys and their values, service names, file names), and the checks
// (expect ...) run against a live game, as the driver runs them. Nothing else runs:
// no frame passes, no file is written, so every input meets the same game and
// thousands run a second. fuzz_script plays scripts for real, rounds and all.
#include "GameFuzzKit.h"
#include "app/Driver.h"

#include <sstream>
#include <string>

namespace {
// A level on show behind the start panel's buttons, so the checks find its objects.
constexpr const char* WARM_UP = R"(frames 1
click AcceptToggle
click AcceptButton
click PlayButton
wait 1.1
)";

Engine& LiveGame() {
    static Engine* engine = [] {
        Engine* e = &fuzzkit::Game().GetEngine();
        if (Driver(*e).Run(WARM_UP, "warm-up") != 0) std::abort(); // the shipped game must play
        return e;
    }();
    return *engine;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LiveGame();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(in, line);) {
        ScriptCommand c;
        std::string error;
        if (!ParseScriptLine(line, 1.0 / 60.0, c, error)) break; // a script error ends a script
        if (c.kind == ScriptCommand::Kind::Quit) break;
        if (c.kind == ScriptCommand::Kind::Expect) Driver::Check(c);
    }
    return 0;
}
