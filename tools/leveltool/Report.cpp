// `report FILE`: one line per level, to compare levels across a page: what is in
// it, whether doing nothing wins, the stored solution and par, and how hard the
// solver finds it. Levels are measured in parallel, one process per job.
#include "LevelTools.h"

#include "levels/LevelInfo.h"
#include "platform/Log.h"
#include "platform/Scene.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace leveltool {

namespace {
// "EmojBoyRight" -> "Boy"; machines and shapes by template family.
std::string Kind(const std::string& name, const std::string& tag, bool& emoj) {
    emoj = name.find("Emoj") != std::string::npos;
    // The name decides which column the object goes in, the tag supplies the text: tag "EmojBoy"
    // gives "Boy", while a bare "Emoj" or a tag without that prefix comes back whole.
    if (emoj) return tag.size() > 4 && tag.rfind("Emoj", 0) == 0 ? tag.substr(4) : tag;
    // One tag covers two machines here, so only the object's name can tell them apart.
    if (tag == "MachineChange") return name.find("Ball") != std::string::npos ? "ForceBall" : "Force";
    if (tag == "MachineTransition") return "Teleport";
    if (tag == "MachineWall") return "Crate";
    return name;
}

// The set has already sorted the names and dropped repeats, so {"Girl", "Boy"} gives "Boy,Girl".
// An empty set gives a dash, which keeps the table cell filled.
std::string Join(const std::set<std::string>& s) {
    std::string out;
    for (auto& x : s)
        out += (out.empty() ? "" : ",") + x;
    return out.empty() ? "-" : out;
}

// The best found line that also wins from a fresh start, as a player meets it: the
// rebuilt round here can win on a knife edge that a fresh game does not. Only the
// first few are tried, each a game run of its own.
std::string BestFreshScore(const std::string& file, int level, const SolveResult& r) {
    // The solver hands over its lines sorted by falling score, so the first one that passes is
    // also the best of those tried.
    const size_t tries = std::min<size_t>(r.best.size(), 6);
    for (size_t i = 0; i < tries; ++i) {
        const Candidate& c = r.best[i];
        std::string why;
        if (VerifyScript(file, SolutionScript(level, c.stroke, c.score, c.seconds, "report"), why))
            return std::to_string(c.score);
    }
    return "-";
}

// Every step works in the one session and changes its level, so the scene is read straight after
// the first Build, before anything is played.
std::string ReportLine(LevelSession& session, const std::string& file, int level, const std::string& solutions,
                       double seconds) {
    Log::Clear();
    session.Build(level);
    std::set<std::string> emoj, things;
    // This counts objects, while the two sets below hold kinds: three crates add 3 here but a
    // single "Crate" to the list.
    int entries = session.Root()->ChildCount();
    for (GameObject* c : session.Root()->Children()) {
        bool isEmoj = false;
        std::string k = Kind(c->Name(), c->Tag(), isEmoj);
        (isEmoj ? emoj : things).insert(k);
    }
    bool emptyWins = session.Play(level, {}).won;
    std::string sol = "-";
    if (!solutions.empty()) {
        Stroke s = ReadSolutionStroke(solutions + "/level" + std::to_string(level) + ".txt");
        // Fewer than two points make no line, so the column keeps its dash.
        if (s.size() >= 2) {
            // The empty round above has used up the level, so it is built anew. The line is only
            // drawn and scored here, not played to see whether it wins.
            session.Build(level);
            sol = std::to_string(session.DrawLine(s));
        }
    }
    int par = LevelInfo::Get(level).par;
    std::string best = "-", share = "-";
    // Without time for the solver or objects in the level both solver columns stay dashes.
    if (seconds > 0 && entries > 0) {
        SolveOptions o;
        o.level = level;
        o.seconds = seconds;
        // Seeding by level number makes the random stream independent of which job gets the level;
        // the time limit still decides how far the search goes.
        o.seed = uint64_t(level);
        // SolveHere stays in this process: the report's own jobs already share out the work, and
        // Solve would start more processes from each.
        SolveResult r = SolveHere(session, o);
        if (!r.best.empty()) best = BestFreshScore(file, level, r);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f%%", 100 * r.WinShare());
        share = buf;
    }
    char line[512];
    std::snprintf(line, sizeof line, "| %2d | %2d | %-22s | %-26s | %-5s | %5s | %4s | %5s | %6s |", level,
                  entries, Join(emoj).c_str(), Join(things).c_str(), emptyWins ? "WINS" : "no", sol.c_str(),
                  par < 0 ? "-" : std::to_string(par).c_str(), best.c_str(), share.c_str());
    return line;
}
} // namespace

// Returns 2 for a bad command line or file, 1 when the number of lines gathered differs from the
// number of levels asked for, and 0 otherwise.
int ReportMain(const std::vector<std::string>& args) {
    std::string file, solutions, asked = "1-90";
    std::vector<int> levels = AllLevels();
    double seconds = 3;
    int jobs = 4;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--levels" && i + 1 < args.size()) {
            asked = args[++i];
            if (!ParseLevels(asked, levels)) {
                std::fprintf(stderr, "report: --levels needs A-B[,C-D...] within 1-90\n");
                return 2;
            }
        } else if (args[i] == "--solutions" && i + 1 < args.size()) {
            solutions = args[++i];
        } else if (args[i] == "--seconds" && i + 1 < args.size()) {
            seconds = std::atof(args[++i].c_str());
            if (seconds < 0 || seconds > 600) {
                std::fprintf(stderr, "report: --seconds needs 0 to 600 (0: no solver)\n");
                return 2;
            }
        } else if (args[i] == "--jobs" && i + 1 < args.size()) {
            jobs = std::atoi(args[++i].c_str());
            if (jobs < 1 || jobs > 4) {
                std::fprintf(stderr, "report: --jobs needs 1 to 4\n");
                return 2;
            }
        } else if (file.empty()) {
            file = args[i];
        } else {
            std::fprintf(stderr, "report: unexpected argument \"%s\"\n", args[i].c_str());
            return 2;
        }
    }
    if (file.empty() || !std::filesystem::is_regular_file(file)) {
        std::fprintf(stderr, "usage: leveltool report FILE [--levels A-B] [--solutions DIR] [--seconds S] "
                             "[--jobs N]\n");
        return 2;
    }
    // Each job takes every jobs-th level.
    auto texts = RunJobs(jobs, [&](int j) {
        // With levels 1-90 and four jobs, job 0 measures 1, 5, 9 and so on. A job whose session
        // fails to open returns empty text, and its levels are printed as having no result.
        std::string out;
        LevelSession session(file);
        if (session.Ok())
            for (size_t k = size_t(j); k < levels.size(); k += size_t(jobs))
                out += std::to_string(levels[k]) + "\t" + ReportLine(session, file, levels[k], solutions, seconds) +
                       "\n";
        return out;
    });
    // The jobs' levels interleave, so the lines are keyed by level number and printed later in the
    // order asked for.
    std::map<int, std::string> lines;
    for (const std::string& text : texts) {
        size_t at = 0;
        while (at < text.size()) {
            size_t nl = text.find('\n', at), tab = text.find('\t', at);
            // A record is the level, a tab, the table row and a newline. One cut short has no
            // newline and ends the parsing, so half a row is never shown.
            if (nl == std::string::npos || tab == std::string::npos || tab > nl) break;
            lines[std::atoi(text.substr(at, tab - at).c_str())] = text.substr(tab + 1, nl - tab - 1);
            at = nl + 1;
        }
    }
    std::printf("| lv | en | emoji                  | machines and shapes        | empty | "
                "solut |  par | solvr |  share |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (int n : levels)
        std::printf("%s\n", lines.count(n) ? lines[n].c_str()
                                           : ("| " + std::to_string(n) + " | (no result)").c_str());
    if (seconds > 0)
        std::printf("solver: %.1f s per level; solvr = its best line that wins from a fresh start; "
                    "share = random lines that win\n",
                    seconds);
    return lines.size() == levels.size() ? 0 : 1;
}

} // namespace leveltool
