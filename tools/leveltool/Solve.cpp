// `solve FILE LEVEL`: looks for winning lines the way a finger draws them. Random
// polylines of a few turning points measure how hard the level is (the share of
// them that win); changes to the best wins so far look for a shorter line.
#include "LevelTools.h"

#include "app/Driver.h"
#include "drawing/DrawLineCtrl.h"
#include "levels/XMLFileCtrl.h"
#include "platform/Log.h"
#include "progress/PlayerData.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace leveltool {

namespace {
constexpr size_t POOL = 8;      // winning lines kept to improve on
constexpr float MARGIN = 0.08f; // turning points stay this far inside the drawable area
constexpr double MAX_ROUND_SECONDS = 10;

using Clock = std::chrono::steady_clock;

// Compares each segment with the later ones that do not share a turning point with it, hence j
// starts at i + 2: neighbours always touch. Three points can therefore never cross, and four need
// a single test, first segment against last.
bool Crosses(const std::vector<Vec2>& c) {
    for (size_t i = 1; i < c.size(); ++i)
        for (size_t j = i + 2; j < c.size(); ++j)
            if (DrawLineCtrl::Intersect(Vec3(c[i - 1]), Vec3(c[i]), Vec3(c[j - 1]), Vec3(c[j]))) return true;
    return false;
}

// One search of one level in one process. Run makes candidates and Try plays them in the borrowed
// session, which must outlive this object. Winners gather in result.best, and Mutate starts from
// those, so each win kept steers what is tried later.
class Search {
  public:
    // The margin comes off both sides, so a width of 10 becomes 9.84. The drawable area must be
    // larger than twice the margin each way, or Clamp would get its bounds in the wrong order.
    Search(LevelSession& s, const SolveOptions& o) : session(s), options(o), rng(o.seed) {
        Rect d = session.DrawableArea();
        area = {d.x + MARGIN, d.y + MARGIN, d.w - 2 * MARGIN, d.h - 2 * MARGIN};
    }

    SolveResult Run() {
        auto start = Clock::now();
        auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        // The clock is read only between candidates, so a round under way can run past the limit.
        // The round limit counts rounds played, not candidates thrown out before playing, and zero
        // or less means no limit.
        while (elapsed() < options.seconds && (options.maxRounds <= 0 || result.tried < options.maxRounds)) {
            // Until the first win there is nothing to change, so every line is random. Afterwards
            // about 40% still are, which keeps the win share being measured and lets new shapes
            // into the pool.
            bool fresh = result.best.empty() || Uniform(0, 1) < 0.4;
            std::vector<Vec2> c = fresh ? RandomControls() : Mutate(Pick());
            // An empty list means the line crossed itself. It costs no round and does not count as
            // tried.
            if (c.size() < 2) continue;
            Try(std::move(c), fresh);
        }
        result.wallSeconds = elapsed();
        // The result is moved out of the member, so a Search is good for one Run.
        return std::move(result);
    }

  private:
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    // Gives 0 to n - 1, both included, so n must be at least 1.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    Vec2 Clamp(Vec2 p) const {
        return {std::clamp(p.x, area.x, area.x + area.w), std::clamp(p.y, area.y, area.y + area.h)};
    }
    Vec2 AnyPoint() { return {Uniform(area.x, area.x + area.w), Uniform(area.y, area.y + area.h)}; }

    // Retries up to 20 times for a line that does not cross itself, then gives up with an empty
    // list, which Run skips.
    std::vector<Vec2> RandomControls() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            // Two, three or four turning points.
            int k = 2 + Below(3);
            std::vector<Vec2> c{AnyPoint()};
            bool local = Uniform(0, 1) < 0.5; // short strokes near one spot, or across the screen
            while (int(c.size()) < k) {
                if (!local) {
                    c.push_back(AnyPoint());
                } else {
                    // A step of 0.4 to 2.5 units in a direction taken from the full circle. Clamp
                    // can shorten it near the edge.
                    float r = Uniform(0.4f, 2.5f), a = Uniform(0, 6.2831853f);
                    c.push_back(Clamp(c.back() + Vec2{r * std::cos(a), r * std::sin(a)}));
                }
            }
            if (!Crosses(c)) return c;
        }
        return {};
    }

    // The pool is sorted best first, so this draws evenly from its top four lines, or from all
    // when there are fewer. It must not be called on an empty pool. The reference lasts only until
    // Try changes the pool.
    const Candidate& Pick() {
        return result.best[size_t(Below(int(std::min(result.best.size(), size_t(4)))))];
    }

    // Makes one of five changes, each equally likely, to a copy of the turning points; the pooled
    // line stays as it was. An empty list means the change made the line cross itself.
    std::vector<Vec2> Mutate(const Candidate& from) {
        std::vector<Vec2> c = from.controls;
        // One spread is picked per call, so some changes fine-tune a line and others shift it
        // visibly.
        const float sigma[] = {0.03f, 0.1f, 0.3f};
        std::normal_distribution<float> n(0, sigma[Below(3)]);
        switch (Below(5)) {
        case 0: { // move one turning point
            Vec2& p = c[size_t(Below(int(c.size())))];
            p = Clamp(p + Vec2{n(rng), n(rng)});
            break;
        }
        case 1: // move all a little
            for (auto& p : c)
                p = Clamp(p + Vec2{n(rng), n(rng)});
            break;
        case 2: { // pull everything towards one turning point: shorter
            // Copied, not referenced, as the loop below writes to every point. With f = 0.9 a
            // point 2 units from the pivot ends up 1.8 away, and the shape is kept unless Clamp
            // steps in.
            Vec2 pivot = c[size_t(Below(int(c.size())))];
            float f = Uniform(0.8f, 0.97f);
            for (auto& p : c)
                p = Clamp(pivot + (p - pivot) * f);
            break;
        }
        case 3: // drop a turning point
            // A line needs two ends, so one with just two points is left alone.
            if (c.size() > 2) c.erase(c.begin() + Below(int(c.size())));
            break;
        default: { // add one on a segment
            // The index runs from 1 to size - 1, so the new point lands between two existing ones
            // and the ends stay the ends.
            size_t i = 1 + size_t(Below(int(c.size()) - 1));
            Vec2 mid = (c[i - 1] + c[i]) * 0.5f;
            c.insert(c.begin() + long(i), Clamp(mid + Vec2{n(rng), n(rng)}));
            break;
        }
        }
        if (c.size() < 2 || Crosses(c)) return {};
        return c;
    }

    // Random lines are always played, whatever they would score, because skipping the poor ones
    // would distort the win share. Changed lines first have to pass the score test.
    void Try(std::vector<Vec2> controls, bool fresh) {
        Candidate cand;
        // The stroke is made before the turning points are moved away in the next step.
        cand.stroke = Densify(controls, options.step);
        cand.controls = std::move(controls);
        if (!fresh) {
            // A change is only worth a round when its line would rank in the pool.
            session.Build(options.level);
            // Drawing gives the score without playing a round. If the worst line of a full pool
            // scores 700, a change scoring 700 or less is dropped here; while the pool has room,
            // every change is played.
            int score = session.DrawLine(cand.stroke);
            if (result.best.size() >= POOL && score <= result.best.back().score) return;
        }
        // A win the player waits for long is no win worth storing.
        RoundResult r = session.Play(options.level, cand.stroke, MAX_ROUND_SECONDS);
        ++result.tried;
        // Counted before the Sturdy test, so the share covers all random wins, including those too
        // delicate to keep.
        if (fresh) {
            ++result.randomTried;
            result.randomWins += r.won;
        }
        // Sturdy can cost four more rounds, so it runs only after a win. Those rounds are not
        // added to the number tried.
        if (!r.won || !Sturdy(cand.stroke)) return;
        cand.score = r.score;
        cand.seconds = r.seconds;
        for (auto& b : result.best)
            if (b.score == cand.score) return; // one line per score keeps the pool varied
        result.best.push_back(std::move(cand));
        // Best first is what Pick and the score test above rely on: the back is the line to beat
        // and the one dropped when a ninth comes in.
        std::sort(result.best.begin(), result.best.end(),
                  [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
        if (result.best.size() > POOL) result.best.pop_back();
    }

    // The line still wins when the finger lands a little to any side.
    bool Sturdy(const Stroke& stroke) {
        // At 0.05 the stroke is replayed 0.05 to the right, left, up and down, and the first loss
        // ends the test. Zero or less turns it off.
        const float d = options.sturdy;
        if (d <= 0) return true;
        for (Vec2 shift : {Vec2{d, 0}, Vec2{-d, 0}, Vec2{0, d}, Vec2{0, -d}}) {
            Stroke moved = stroke;
            for (auto& p : moved)
                p = p + shift;
            if (!session.Play(options.level, moved, MAX_ROUND_SECONDS).won) return false;
        }
        return true;
    }

    LevelSession& session;
    SolveOptions options;
    std::mt19937_64 rng;
    Rect area;
    SolveResult result;
};

// Results travel from the worker processes as text.
std::string Encode(const SolveResult& r) {
    std::ostringstream o;
    // Nine significant digits bring a 32-bit float back unchanged, so coordinates of that type
    // survive the trip exactly.
    o.precision(9);
    o << r.tried << ' ' << r.randomTried << ' ' << r.randomWins << ' ' << r.wallSeconds << ' '
      << r.best.size() << '\n';
    for (auto& c : r.best) {
        o << c.score << ' ' << c.seconds << ' ' << c.controls.size();
        for (Vec2 p : c.controls)
            o << ' ' << p.x << ' ' << p.y;
        o << ' ' << c.stroke.size();
        for (Vec2 p : c.stroke)
            o << ' ' << p.x << ' ' << p.y;
        o << '\n';
    }
    return o.str();
}

// Reads the fields in the order Encode writes them, so the two must change together. Empty text,
// as from a worker whose session failed, is refused at the first read. After a false return r may
// be partly filled and should be dropped.
bool Decode(const std::string& text, SolveResult& r) {
    std::istringstream in(text);
    size_t n = 0;
    if (!(in >> r.tried >> r.randomTried >> r.randomWins >> r.wallSeconds >> n)) return false;
    for (size_t i = 0; i < n; ++i) {
        Candidate c;
        size_t k = 0;
        if (!(in >> c.score >> c.seconds >> k)) return false;
        c.controls.resize(k);
        for (auto& p : c.controls)
            in >> p.x >> p.y;
        if (!(in >> k)) return false;
        c.stroke.resize(k);
        for (auto& p : c.stroke)
            in >> p.x >> p.y;
        // A stream that has failed stays failed, so one test after the loop covers all the points
        // read in it.
        if (!in) return false;
        r.best.push_back(std::move(c));
    }
    return true;
}
} // namespace

// Runs in the calling process and ignores the job count. The session is left on whatever was
// played last.
SolveResult SolveHere(LevelSession& session, const SolveOptions& options) {
    return Search(session, options).Run();
}

// Every worker searches for the full time with its own seed, so more jobs mean more candidates,
// not a shorter wait. A round limit also applies to each worker separately.
SolveResult Solve(const std::string& levelFile, const SolveOptions& options) {
    auto texts = RunJobs(options.jobs, [&](int j) {
        SolveOptions mine = options;
        // Seed 1 gives four jobs 1000003 to 1000006 and seed 2 starts at 2000006, so neighbouring
        // seeds do not repeat each other's searches.
        mine.seed = options.seed * 1000003u + uint64_t(j);
        LevelSession session(levelFile);
        return session.Ok() ? Encode(SolveHere(session, mine)) : std::string();
    });
    SolveResult all;
    for (const std::string& text : texts) {
        SolveResult r;
        if (!Decode(text, r)) {
            std::fprintf(stderr, "solve: a worker process gave no result\n");
            continue;
        }
        all.tried += r.tried;
        all.randomTried += r.randomTried;
        all.randomWins += r.randomWins;
        // The workers run side by side, so rounds add up but time does not: the longest one
        // counts.
        all.wallSeconds = std::max(all.wallSeconds, r.wallSeconds);
        for (auto& c : r.best)
            all.best.push_back(std::move(c));
    }
    // Each worker brings up to eight lines, so four can give 32, and equal scores from different
    // workers are all kept.
    std::stable_sort(all.best.begin(), all.best.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    return all;
}

bool VerifyScript(const std::string& levelFile, const std::string& scriptText, std::string& why) {
    // The game program itself on a fresh data folder, as CI plays the script: nothing
    // this process has built or played can leak into the result.
    char dir[] = "/tmp/leveltool-verify-XXXXXX";
    // mkdtemp writes the real folder name into the array, which is why it is not a string
    // constant.
    if (!mkdtemp(dir)) {
        why = "cannot make a data folder";
        return false;
    }
    const std::string data = std::string(dir) + "/data", script = std::string(dir) + "/solution.txt",
                      out = std::string(dir) + "/out.txt";
    {
        // CI plays every stored solution after the policy is accepted, as a player would.
        std::ifstream pre(TWINKISS_SOLUTION_PREAMBLE);
        // The streams close at the end of this block, so the whole script is on disk before the
        // child opens it.
        std::ofstream f(script);
        f << pre.rdbuf() << scriptText;
    }
    std::fflush(nullptr); // the child must not print this process's pending output again
    pid_t pid = fork();
    if (pid == 0) {
        // The child's output and errors both go to the file that is searched below.
        FILE* sink = std::freopen(out.c_str(), "w", stdout);
        if (sink) dup2(fileno(stdout), 2);
        const char* argv[] = {TWINKISS_BINARY, "--headless",   "--seed",       "1",
                              "--data-dir",    data.c_str(),   "--level-file", levelFile.c_str(),
                              "--script",      script.c_str(), nullptr};
        execv(TWINKISS_BINARY, const_cast<char* const*>(argv));
        // Reached only if the program could not be started. _exit skips the exit handlers and
        // buffers inherited from the parent, and the nonzero code makes the check fail.
        _exit(127);
    }
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    std::ifstream in(out);
    std::string line;
    // These lines only explain a failure; the verdict comes from the exit status. They are
    // appended to why, so callers pass an empty string.
    while (std::getline(in, line))
        if (line.find("FAILED") != std::string::npos || line.find("error") != std::string::npos)
            why += line + "\n";
    // With an error code the removal does not throw, so a leftover folder cannot change the
    // verdict.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // A failed fork, a child ended by a signal and a nonzero exit code all count as not winning.
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {
// A stored line must win with room around it: moved this far either way along x or y.
constexpr float MOVE_ROOM = 0.05f;

// Up to four full game runs, stopping at the first that fails. The script gets one second more
// than the original win took, as a moved line may need longer.
bool HoldsWhenMoved(const std::string& file, int level, const Candidate& c) {
    const Vec2 moves[] = {{MOVE_ROOM, 0}, {-MOVE_ROOM, 0}, {0, MOVE_ROOM}, {0, -MOVE_ROOM}};
    for (Vec2 m : moves) {
        Stroke moved;
        for (Vec2 p : c.stroke)
            moved.push_back(ScriptPoint(p + m));
        // The score is whatever the moved line scores: only the win is asked for.
        std::string text = SolutionScript(level, moved, -1, c.seconds + 1, "moved");
        std::string why;
        if (!VerifyScript(file, text, why)) return false;
    }
    return true;
}
} // namespace

// Returns 0 when a win is found and, if asked for, written; 1 when there is none or none holds up;
// 2 for bad arguments or a failed write.
int SolveMain(const std::vector<std::string>& args) {
    std::string file, write;
    SolveOptions o;
    bool haveLevel = false;
    // Steps i onto the option's value, so the main loop does not see it again. A missing value or
    // trailing text such as "5s" is refused.
    auto number = [&](size_t& i, double& out) {
        if (i + 1 >= args.size()) return false;
        char* end = nullptr;
        out = std::strtod(args[++i].c_str(), &end);
        return end && *end == '\0';
    };
    for (size_t i = 0; i < args.size(); ++i) {
        double v = 0;
        if (args[i] == "--seconds") {
            if (!number(i, v) || v <= 0 || v > 3600) {
                std::fprintf(stderr, "solve: --seconds needs a time in seconds up to 3600\n");
                return 2;
            }
            o.seconds = v;
        } else if (args[i] == "--jobs") {
            // The machine is shared: four processes at most.
            if (!number(i, v) || v < 1 || v > 4 || v != std::floor(v)) {
                std::fprintf(stderr, "solve: --jobs needs 1 to 4\n");
                return 2;
            }
            o.jobs = int(v);
        } else if (args[i] == "--seed") {
            if (!number(i, v) || v < 0) {
                std::fprintf(stderr, "solve: --seed needs a whole number\n");
                return 2;
            }
            o.seed = uint64_t(v);
        } else if (args[i] == "--sturdy") {
            if (!number(i, v) || v < 0 || v > 0.5) {
                std::fprintf(stderr, "solve: --sturdy needs a distance from 0 to 0.5 units\n");
                return 2;
            }
            o.sturdy = float(v);
        } else if (args[i] == "--write" && i + 1 < args.size()) {
            write = args[++i];
        } else if (file.empty()) {
            file = args[i];
        } else if (!haveLevel) {
            LevelRange r;
            // ParseRange also takes a span, so one like 12-14 has to be turned away here.
            if (!ParseRange(args[i], r) || r.first != r.last) {
                std::fprintf(stderr, "solve: LEVEL is a number 1 to 90, not \"%s\"\n", args[i].c_str());
                return 2;
            }
            o.level = r.first;
            haveLevel = true;
        } else {
            std::fprintf(stderr, "solve: unexpected argument \"%s\"\n", args[i].c_str());
            return 2;
        }
    }
    if (file.empty() || !haveLevel) {
        std::fprintf(stderr, "usage: leveltool solve FILE LEVEL [--seconds S] [--jobs N] [--seed N] "
                             "[--sturdy D] [--write SCRIPT]\n");
        return 2;
    }
    SolveResult r = Solve(file, o);
    // Rounds are summed over the jobs but time is not: 4000 rounds in 10 seconds with four jobs is
    // 100 per second each.
    double perJob = r.wallSeconds > 0 ? double(r.tried) / r.wallSeconds / o.jobs : 0;
    std::printf("level %d: %s; %ld candidates tried (%.0f rounds/s per job), %ld random, %ld won: "
                "win share %.1f%%\n",
                o.level,
                r.best.empty() ? "no win found" : ("best score " + std::to_string(r.best[0].score)).c_str(),
                r.tried, perJob, r.randomTried, r.randomWins, 100 * r.WinShare());
    if (r.best.empty()) return 1;
    // Without a file to write, the score shown rests on the session's own rounds; no fresh game is
    // started.
    if (write.empty()) return 0;
    // The round here and the game from a fresh start may part ways on a knife edge:
    // the best line that also wins from a fresh start is written.
    for (const Candidate& c : r.best) {
        std::string text =
            SolutionScript(o.level, c.stroke, c.score, c.seconds,
                           "Found by `leveltool solve` (score " + std::to_string(c.score) + ").");
        std::string why;
        // The single run comes first, as the moved lines can take four more.
        if (!VerifyScript(file, text, why)) {
            std::printf("  the line scoring %d does not win from a fresh start; next\n", c.score);
            continue;
        }
        if (!HoldsWhenMoved(file, o.level, c)) {
            std::printf("  the line scoring %d fails when moved by %.2f; next\n", c.score, double(MOVE_ROOM));
            continue;
        }
        // Opened only once a line has passed both tests, so an earlier script is kept when none
        // does.
        std::ofstream out(write);
        out << text;
        if (!out) {
            std::fprintf(stderr, "solve: cannot write %s\n", write.c_str());
            return 2;
        }
        std::printf("wrote %s (score %d)\n", write.c_str(), c.score);
        return 0;
    }
    std::fprintf(stderr, "solve: no winning line held from a fresh start\n");
    return 1;
}

} // namespace leveltool
