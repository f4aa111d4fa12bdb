/*
 * Runs the game in this process without a window and steps it by hand, so that a level can be
 * built, drawn on, played to a verdict and left ready for the next. Play ties the steps together:
 * Build, DrawLine, the start call, single frames until the judge has decided, then EndRound. The
 * game's controllers are reached through static instances, so these calls depend on a session that
 * started well, which Ok() tells. RunJobs spreads work over forked processes, each with its own
 * copy of that state. The remaining functions turn strokes into solution scripts and back, at two
 * decimals.
 */
#include "LevelSession.h"

#include "drawing/DrawLineCtrl.h"
#include "levels/LevelInfo.h"
#include "levels/SetLevelCtrl.h"
#include "levels/XMLFileCtrl.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "progress/PlayerData.h"
#include "round/JudgeCtrl.h"
#include "screens/UIController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace leveltool {

namespace {
// The data folder holds the store, written through on every change: a memory
// file system keeps thousands of rounds from waiting on the disk.
std::string MakeDataDir() {
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/leveltool-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
        // terminator. If neither folder takes the new directory, the empty result makes the
        // constructor give up with `ok` still false.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) return buf.data();
    }
    return {};
}
} // namespace

LevelSession::LevelSession(const std::string& levelFile, bool draw) {
    dataDir = MakeDataDir();
    if (dataDir.empty()) {
        std::fprintf(stderr, "leveltool: cannot make a data folder\n");
        return;
    }
    Log::SetEcho(false);
    Log::Clear();
    // This state lives outside the App object and would outlast an earlier session in the same
    // process, so it is reset before the new App starts.
    PlayerData::ResetMemory();
    XMLFileCtrl::SetLevelFilePath(levelFile);
    LevelInfo::Reset();
    AppOptions o;
    o.headless = true;
    o.draw = draw;
    o.seed = 1;
    o.dataDir = dataDir;
    o.levelFile = levelFile;
    o.screenWidth = REFERENCE_WIDTH;
    o.screenHeight = REFERENCE_HEIGHT;
    app = std::make_unique<App>(o);
    ok = app->Start();
    Log::SetFile(""); // rounds by the thousand: the log stays in memory only
    if (!ok) return;
    // One frame runs before the level file is asked about, so the loader has had its turn.
    Frames(1);
    if (!XMLFileCtrl::IsLevelFileLoaded()) {
        std::fprintf(stderr, "leveltool: the level file %s could not be read as XML\n", levelFile.c_str());
        ok = false;
    }
}

LevelSession::~LevelSession() {
    // The game goes before its folder does, since the store in there is written while the game
    // runs. The error_code form of remove_all reports a failure without throwing, which a
    // destructor must not do.
    app.reset();
    PlayerData::SetIsStarting(false);
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
}

// Game time moves by a fixed sixtieth of a second per frame, whatever the real clock says, so a
// round can run faster than it would on a screen.
void LevelSession::Frames(int n) { app->GetEngine().RunFrames(n, FRAME); }

GameObject* LevelSession::Root() const {
    auto* files = XMLFileCtrl::Existing();
    return files ? files->gameObject : nullptr;
}

void LevelSession::Build(int level) {
    // Any number outside 1 to LEVEL_MAX clears the level; the extra frame lets the removal take
    // effect before the caller looks at the root.
    if (level < 1 || level > XMLFileCtrl::LEVEL_MAX) {
        XMLFileCtrl::Instance()->DestroyAllChildren();
        Frames(1);
        return;
    }
    SetLevelCtrl::Instance()->ShowLevelChosed(level);
    Frames(2); // the old objects are gone and the new ones had their first frame
}

Rect LevelSession::View() const {
    Camera* cam = Camera::Main();
    return cam ? cam->ViewRect() : Rect{};
}

Rect LevelSession::DrawableArea() const {
    Rect v = View();
    // Only the height shrinks while the lower edge stays, so the part cut off is at the top.
    // DrawLine applies the same fraction to the screen's height in pixels.
    v.h *= DrawLineCtrl::UI_BAND;
    return v;
}

int LevelSession::DrawLine(const Stroke& stroke) {
    DrawLineCtrl* line = DrawLineCtrl::Instance();
    Camera* cam = Camera::Main();
    // One point makes no line, so nothing is drawn and the score is the one the line already has.
    if (!cam || stroke.size() < 2) return int(std::lround(line->score));
    // The finger goes down on the first point; every later point is one moving frame,
    // through the same pixel round trip and refusals as the drawing step.
    const float depth = -cam->gameObject->Position().z;
    const float band = DrawLineCtrl::UI_BAND * float(Input::ScreenHeight());
    // The first point only sets where the finger is; DrawTo is first called for a later point that
    // differs from it.
    Vec3 last = cam->WorldToScreenPoint(Vec3{stroke[0].x, stroke[0].y, 0});
    for (size_t i = 1; i < stroke.size(); ++i) {
        Vec3 px = cam->WorldToScreenPoint(Vec3{stroke[i].x, stroke[i].y, 0});
        if (px.x == last.x && px.y == last.y) continue; // a finger that did not move
        // Updated before the band test, because the finger has moved there even if the point is
        // refused. The next point is compared with the finger's place and not with the last point
        // drawn.
        last = px;
        if (px.y > band) continue;
        line->DrawTo(cam->ScreenToWorldPoint(Vec3{px.x, px.y, depth}));
    }
    return int(std::lround(line->score));
}

void LevelSession::EndRound() {
    // Leave the game as it was before the start button: no rebuild after a lost
    // round, no result panel after a won one.
    auto* ui = UIController::Instance();
    ui->StopRoutine("MethodFailedCtrl");
    // A pending call is cancelled and then made at once, so its effect happens now and not in the
    // middle of the next round.
    if (ui->IsInvoking("AnimImageActiveChange")) {
        ui->CancelInvoke("AnimImageActiveChange");
        ui->Call("AnimImageActiveChange");
    }
    JudgeCtrl::Instance()->StartJudging(false);
}

RoundResult LevelSession::Play(int level, const Stroke& stroke, double maxSeconds) {
    Log::Clear();
    Build(level);
    RoundResult r;
    r.score = DrawLine(stroke);
    UIController::Instance()->StartGameLevel();
    JudgeCtrl* judge = JudgeCtrl::Instance();
    // The limit counts in game time: the default 20 seconds are 1200 frames.
    const int frames = int(maxSeconds / FRAME);
    for (int f = 1; f <= frames; ++f) {
        Frames(1);
        // The win is read from the pending JudgeSuccess call, before it is delivered. It is tested
        // first; a round that is no longer running without that call pending is a loss.
        if (judge->IsInvoking("JudgeSuccess")) {
            r.decided = r.won = true;
        } else if (!PlayerData::IsStarting()) {
            r.decided = true;
        }
        if (r.decided) {
            // Frames count from 1, so a verdict in frame 90 gives 1.5 seconds. If none comes,
            // `decided` stays false and `seconds` stays 0.
            r.seconds = f * FRAME;
            break;
        }
    }
    // Also runs after a time limit, as the round is then still being judged.
    EndRound();
    return r;
}

std::vector<std::string> RunJobs(int jobs, const std::function<std::string(int job)>& work) {
    std::vector<std::pair<pid_t, int>> workers;
    std::fflush(nullptr); // children must not print this process's pending output again
    for (int j = 0; j < jobs; ++j) {
        int fds[2];
        if (pipe(fds) != 0) break;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string text = work(j);
            // A write to a pipe may take only part of the text, so the rest is sent in further
            // turns.
            for (size_t at = 0; at < text.size();) {
                ssize_t w = write(fds[1], text.data() + at, text.size() - at);
                if (w <= 0) break;
                at += size_t(w);
            }
            close(fds[1]);
            // _exit ends the child without static destructors, exit handlers or a flush of stdio,
            // all of which belong to the parent.
            _exit(0);
        }
        // The parent must drop its copy of the write end, or the read loop below would never see
        // the end of the data. Doing it before the next fork also keeps later children from
        // inheriting it.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            break;
        }
        workers.push_back({pid, fds[0]});
    }
    // Sized for all jobs at once: starting stops at the first failure, so worker k is job k, and
    // jobs that never started keep an empty result.
    std::vector<std::string> results(static_cast<size_t>(jobs));
    for (size_t k = 0; k < workers.size(); ++k) {
        auto [pid, fd] = workers[k];
        char buf[65536];
        // The pipe is drained before waitpid. The other way round, a child with more text than the
        // pipe holds would wait for a reader while the parent waited for its exit.
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            results[k].append(buf, size_t(n));
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        // Text from a child that crashed or failed may be cut short, so it is dropped whole.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) results[k].clear();
    }
    return results;
}

Vec2 ScriptPoint(Vec2 p) { return {std::round(p.x * 100.0f) / 100.0f, std::round(p.y * 100.0f) / 100.0f}; }

Stroke Densify(const std::vector<Vec2>& controls, float step) {
    Stroke out;
    if (controls.empty()) return out;
    auto push = [&](Vec2 p) {
        p = ScriptPoint(p);
        // Compared after rounding, so neighbours that fall on the same two decimals become one
        // point.
        if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
    };
    push(controls[0]);
    for (size_t i = 1; i < controls.size(); ++i) {
        Vec2 a = controls[i - 1], b = controls[i];
        float len = Distance(a, b);
        // Rounding the count up keeps the gaps at or below `step` before script rounding: a length
        // of 0.25 at step 0.1 gives 3 parts of about 0.083. The minimum of 1 covers two equal
        // control points. `step` must be above zero.
        int n = std::max(1, int(std::ceil(len / step)));
        for (int k = 1; k <= n; ++k)
            push(a + (b - a) * (float(k) / float(n)));
    }
    return out;
}

Stroke ReadSolutionStroke(const std::string& scriptPath) {
    std::ifstream in(scriptPath);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first draw line counts, as the function returns at its end.
        if (line.rfind("draw ", 0) != 0) continue;
        Stroke pts;
        std::istringstream words(line.substr(5));
        std::string w;
        while (words >> w) {
            size_t comma = w.find(',');
            // One word without a comma voids the whole stroke, so a damaged script does not yield
            // a shortened line.
            if (comma == std::string::npos) return {};
            char* end = nullptr;
            // strtof stops at the comma, so "1.20,-0.50" gives 1.2 here and -0.5 from the
            // character after it.
            float x = std::strtof(w.c_str(), &end);
            float y = std::strtof(w.c_str() + comma + 1, &end);
            pts.push_back({x, y});
        }
        return pts;
    }
    return {};
}

std::string SolutionScript(int level, const Stroke& stroke, int score, double verdictSeconds,
                           const std::string& comment) {
    std::string s = "# " + comment + "\n";
    s += "# Level " + std::to_string(level) +
         " through the real game: leave the start panel, go to the level,\n"
         "# draw the line, start the round and expect the win.\n";
    s += "click PlayButton\nwait 1.1\n";
    s += "call LevelRoot ShowLevelChosed " + std::to_string(level) + "\nframes 2\ndraw";
    char buf[64];
    for (Vec2 p : stroke) {
        std::snprintf(buf, sizeof buf, " %.2f,%.2f", double(p.x), double(p.y));
        s += buf;
    }
    s += "\nclick StartButton\n";
    // The win is delivered a second after the verdict; a little slack on top.
    std::snprintf(buf, sizeof buf, "wait %.1f\n", std::ceil(verdictSeconds + 1.5));
    // The wait is rounded up to whole seconds: a verdict at 3.2 gives 4.7 and so "wait 5.0".
    s += buf;
    s += "expect log \"Judge: success delivered\"\n";
    s += "expect active ScorePanel true\n";
    s += "expect text levelInScoreText \"level " + std::to_string(level) + "\"\n";
    if (score >= 0) s += "expect text ScoreGotText \"Your Score:" + std::to_string(score) + "\"\n";
    // A win at level 84 expects levelMax 85; for higher levels the script leaves the preference
    // unchecked.
    if (level <= 84) s += "expect pref levelMax " + std::to_string(level + 1) + "\n";
    return s;
}

} // namespace leveltool
