// Automation scripts: any text runs against the running game. Commands that
// only spend time (long waits, many frames) or write files are left out, so
// each input stays short; everything else runs for real.
#include "GameFuzzKit.h"
#include "app/Driver.h"

#include <sstream>
#include <string>
#include <vector>

namespace {
bool Allowed(const std::string& line) {
    std::vector<std::string> w;
    std::string error;
    if (line.size() > 300 || !SplitWords(line, w, error) || w.empty()) return true; // errors are fine
    if (w[0] == "dump" || w[0] == "screenshot" || w[0] == "quit") return false;
    if ((w[0] == "wait" || w[0] == "frames") && w.size() > 1) {
        char* end = nullptr;
        double v = std::strtod(w[1].c_str(), &end);
        return w[0] == "wait" ? v <= 0.25 : v <= 15; // NaN compares false: refused too
    }
    return w[0] != "draw" || w.size() < 20;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine& engine = fuzzkit::Game().GetEngine();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string kept;
    int lines = 0;
    for (std::string line; std::getline(in, line) && lines < 40; ++lines)
        if (Allowed(line)) kept += line + "\n";
    Driver driver(engine);
    driver.Run(kept, "fuzz input");
    fuzzkit::ForgetLog();
    return 0;
}
