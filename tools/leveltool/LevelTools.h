#pragma once
// The subcommands of the level tool and what they share.
#include "LevelSession.h"

#include <cstdint>
#include <string>
#include <vector>

namespace leveltool {

struct LevelRange {
    int first = 1, last = 90;
};
// "A-B" or "N"; false on anything else or outside 1..90.
bool ParseRange(const std::string& text, LevelRange& out);
// Ranges joined by commas ("1-30,31-53"), in the order given.
bool ParseLevels(const std::string& text, std::vector<int>& out);
std::vector<int> AllLevels();

// ---------------------------------------------------------------- check
// One line per fault; empty when the level is sound.
std::vector<std::string> CheckLevel(LevelSession& session, int level);
// More moving pieces than a round can simulate at speed: one line, or none.
constexpr int MAX_MOVING_PIECES = 40;
std::vector<std::string> CheckPace(const std::vector<GameObject*>& pieces, const std::string& name);
// The stored solution of the level wins nothing here; its line's score must give the par.
std::vector<std::string> CheckPar(LevelSession& session, int level, const std::string& solutionsDir);

// ---------------------------------------------------------------- solve
struct Candidate {
    std::vector<Vec2> controls; // the finger's turning points
    Stroke stroke;              // the same line, one point per drawing step
    int score = 0;
    double seconds = 0; // until the verdict
};
struct SolveOptions {
    int level = 1;
    double seconds = 10;
    long maxRounds = 0; // also stop after this many rounds (0: no limit), a budget that
                        // does not depend on how fast the machine is
    int jobs = 4;
    uint64_t seed = 1;
    float step = 0.1f; // world units a finger moves in one frame
    float sturdy = 0;  // above 0: a win counts only if the line moved this far left, right, up and down wins too
};
struct SolveResult {
    long tried = 0;       // rounds played
    long randomTried = 0; // of which fresh random lines
    long randomWins = 0;
    double wallSeconds = 0;
    std::vector<Candidate> best; // winning lines, best score first
    double WinShare() const { return randomTried ? double(randomWins) / double(randomTried) : 0; }
};
// Runs `jobs` processes for `seconds` each and merges what they found.
SolveResult Solve(const std::string& levelFile, const SolveOptions& options);
// One search in this process.
SolveResult SolveHere(LevelSession& session, const SolveOptions& options);
// Plays a solution script through a fresh game, as CI does; true when every check holds.
bool VerifyScript(const std::string& levelFile, const std::string& scriptText, std::string& why);

int CheckMain(const std::vector<std::string>& args);
int SolveMain(const std::vector<std::string>& args);
int ReportMain(const std::vector<std::string>& args);
int SheetMain(const std::vector<std::string>& args);
int EncodeMain(const std::vector<std::string>& args);
int DecodeMain(const std::vector<std::string>& args);

} // namespace leveltool
