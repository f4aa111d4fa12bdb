#pragma once
// The real game, headless, kept open to build and play one level after another:
// the Main scene, the level loader, the drawing step, the round and the judge.
// The level tools measure levels through it, so every rule they apply is the game's.
#include "app/App.h"
#include "platform/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameObject;

namespace leveltool {

// A finger's line: the point where it goes down, then one point per moving frame.
// Written into solution scripts as a `draw` command, so the points are rounded to
// the script's two decimals before they are played.
using Stroke = std::vector<Vec2>;

struct RoundResult {
    bool decided = false; // a verdict came before the time limit
    bool won = false;
    int score = 0;      // the score the result panel shows for this line
    double seconds = 0; // game time from the start button to the verdict
};

class LevelSession {
  public:
    // draw: with a renderer (contact sheets); without, rounds run as fast as they can.
    LevelSession(const std::string& levelFile, bool draw = false);
    ~LevelSession();
    bool Ok() const { return ok; }

    // Builds the level as the level switch does; the level root's children are the
    // level's objects afterwards (level 0 or out of range: nothing).
    void Build(int level);
    GameObject* Root() const;
    // Draws the stroke over the built level with the game's drawing step; the line's score.
    int DrawLine(const Stroke& stroke);
    // Builds the level, draws the stroke (empty: no line), presses start and runs
    // until the verdict or maxSeconds of game time.
    RoundResult Play(int level, const Stroke& stroke, double maxSeconds = 20);
    Engine& GetEngine() { return app->GetEngine(); }

    // The part of the screen a finger may draw in (world units, at the reference size).
    Rect DrawableArea() const;
    // The world rectangle the camera shows.
    Rect View() const;

    static constexpr double FRAME = 1.0 / 60.0;
    static constexpr int REFERENCE_WIDTH = 1920, REFERENCE_HEIGHT = 1080;

  private:
    void Frames(int n);
    void EndRound();
    std::string dataDir;
    std::unique_ptr<App> app;
    bool ok = false;
};

// Runs work(0) .. work(jobs - 1) in as many child processes at once and returns
// what each gave back, in job order (empty for a job whose process failed).
std::vector<std::string> RunJobs(int jobs, const std::function<std::string(int job)>& work);

// Rounds to the two decimals a solution script holds.
Vec2 ScriptPoint(Vec2 p);
// A polyline through control points, walked at the finger's step: a point every
// `step` world units (the last control point included), script-rounded.
Stroke Densify(const std::vector<Vec2>& controls, float step);
// The `draw` points of a solution script (empty when it has none).
Stroke ReadSolutionStroke(const std::string& scriptPath);
// A solution script that reaches level `level` from a fresh start, draws the stroke,
// starts the round and expects the win with `score` (any score when it is negative).
std::string SolutionScript(int level, const Stroke& stroke, int score, double verdictSeconds,
                           const std::string& comment);

} // namespace leveltool
