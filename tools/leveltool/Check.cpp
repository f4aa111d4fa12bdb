// `check FILE [--levels A-B] [--solutions DIR]`: every level asked for is built by
// the game's own loader; what the loader refuses, and what it would build but a
// player could never enjoy (bodies off screen or inside each other, nothing to do),
// is reported by level and entry.
#include "LevelChecks.h"
#include "LevelTools.h"

#include "levels/LevelCheck.h"
#include "levels/LevelInfo.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

#include <cstdio>
#include <filesystem>

namespace leveltool {


// Checks the chosen levels of a level file and prints one line per fault. The arguments become a
// list of level numbers, one LevelSession builds those levels in turn, and the checks return their
// faults as text, an empty list meaning none. Checks that need a built level run after the loader
// has accepted it, and the comparison between levels comes last. The exit code is 0 for no faults,
// 1 for faults and 2 for bad arguments or a file that cannot be used.
bool ParseRange(const std::string& text, LevelRange& out) {
    int a = 0, b = 0;
    char dash = 0, extra = 0;
    int n = std::sscanf(text.c_str(), "%d%c%d%c", &a, &dash, &b, &extra);
    if (n == 1)
        b = a;
    else if (n != 3 || dash != '-')
        return false;
    if (a < 1 || b > 90 || a > b) return false;
    out = {a, b};
    return true;
}

// Turns "1-3,7" into 1, 2, 3, 7, keeping order and duplicates. On failure the list may hold the
// pieces read so far, so callers must not use it then.
bool ParseLevels(const std::string& text, std::vector<int>& out) {
    out.clear();
    size_t at = 0;
    // Reaching at == size() matters: "5," leaves an empty last piece, which ParseRange refuses,
    // and an empty text fails the same way.
    while (at <= text.size()) {
        size_t comma = text.find(',', at);
        LevelRange r;
        if (!ParseRange(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at), r))
            return false;
        for (int n = r.first; n <= r.last; ++n)
            out.push_back(n);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return !out.empty();
}

// The bounds must agree with those ParseRange accepts.
std::vector<int> AllLevels() {
    std::vector<int> all;
    for (int n = 1; n <= 90; ++n)
        all.push_back(n);
    return all;
}

// Loader errors are picked up from the log, not from a return value.
std::vector<std::string> CheckLevel(LevelSession& session, int level) {
    std::vector<std::string> faults;
    const std::string name = "level " + std::to_string(level);
    // Without this, errors from the level before would be charged to this one.
    Log::Clear();
    session.Build(level);
    for (const LogLine& l : Log::Lines())
        if (l.level == LogLevel::Error) faults.push_back(name + ": " + l.text);
    if (!faults.empty()) return faults; // the loader stopped: the rest would only echo it

    const std::vector<GameObject*>& kids = session.Root()->Children();
    for (const LevelCheck::Fault& f : LevelCheck::Check(kids, session.View()))
        faults.push_back(name + ": " + LevelCheck::Describe(f, kids));
    for (std::string& f : CheckPace(kids, name))
        faults.push_back(std::move(f));
    return faults;
}

// Replays the stored line on a freshly built level and wants par to equal its score rounded down
// to tens. Any difference is a fault, a lower par as much as a higher one.
std::vector<std::string> CheckPar(LevelSession& session, int level, const std::string& solutionsDir) {
    const std::string name = "level " + std::to_string(level);
    const std::string script = solutionsDir + "/level" + std::to_string(level) + ".txt";
    Stroke stroke = ReadSolutionStroke(script);
    if (stroke.size() < 2) return {name + ": no stored solution line in " + script};
    session.Build(level);
    int score = session.DrawLine(stroke);
    // Integer division drops the last digit: 4217 becomes 421, then 4210.
    int want = score / 10 * 10;
    int par = LevelInfo::Get(level).par;
    if (par != want)
        return {name + ": par " + std::to_string(par) + " but the stored solution scores " +
                std::to_string(score) + " (par " + std::to_string(want) + ")"};
    return {};
}

int CheckMain(const std::vector<std::string>& args) {
    std::string file, solutions, asked = "1-90";
    std::vector<int> levels = AllLevels(), spared;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option given last, with no value after it, falls through to the "unexpected argument"
        // branch; so does a second file name.
        if (args[i] == "--levels" && i + 1 < args.size()) {
            asked = args[++i];
            if (!ParseLevels(asked, levels)) {
                std::fprintf(stderr, "check: --levels needs A-B[,C-D...] within 1-90, not \"%s\"\n",
                             asked.c_str());
                return 2;
            }
        } else if (args[i] == "--spare" && i + 1 < args.size()) {
            if (!ParseLevels(args[++i], spared)) {
                std::fprintf(stderr, "check: --spare needs A-B[,C-D...] within 1-90\n");
                return 2;
            }
        } else if (args[i] == "--solutions" && i + 1 < args.size()) {
            solutions = args[++i];
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            std::fprintf(stderr, "check: unexpected argument \"%s\"\n", args[i].c_str());
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: leveltool check FILE [--levels A-B] [--solutions DIR] [--spare A-B]\n");
        return 2;
    }
    if (!std::filesystem::is_regular_file(file)) {
        std::fprintf(stderr, "check: no level file %s\n", file.c_str());
        return 2;
    }
    LevelSession session(file);
    if (!session.Ok()) return 2;
    int bad = 0;
    std::vector<int> built;
    for (int n : levels) {
        auto faults = CheckLevel(session, n);
        if (faults.empty()) {
            built.push_back(n);
            // These run only on a level that built without faults, and both lists are added even
            // if the first has entries.
            for (auto& more : {CheckTopBand(session, n), CheckHint(session, n)})
                faults.insert(faults.end(), more.begin(), more.end());
        }
        // Par is compared only while nothing else is wrong, so the assignment overwrites an empty
        // list.
        if (!solutions.empty() && faults.empty()) faults = CheckPar(session, n, solutions);
        // Runs for faulty levels too, and with an empty solutions path when none was given.
        if (std::string over = HintOverLine(session, n, solutions); !over.empty()) faults.push_back(over);
        for (auto& f : faults)
            std::printf("%s\n", f.c_str());
        // Adds one per level, however many lines it printed.
        bad += !faults.empty();
    }
    // Needs the full list of built levels, so it waits for the loop to end; here each printed line
    // adds one.
    for (auto& f : CheckRepeats(session, built, std::set<int>(spared.begin(), spared.end()))) {
        std::printf("%s\n", f.c_str());
        ++bad;
    }
    std::printf("checked levels %s of %s: %s\n", asked.c_str(), file.c_str(),
                bad ? (std::to_string(bad) + " with faults").c_str() : "all sound");
    return bad ? 1 : 0;
}

} // namespace leveltool
