#pragma once
// The round: the one owner of a round's life. It knows the level being played,
// has the player's line, the bodies and the judge do their part at the start and
// at every rebuild (reset, next, home, after a failure or a win), keeps the score
// as a number, and tells the screens what happened through its signals; it never
// calls a screen.
//
//   touch -> line (DrawLineCtrl, which sets the score) -> Start -> physics ->
//   judge (JudgeCtrl decides, then delivers) -> judged -> the screens' result
#include "core/Signal.h"
#include "platform/Math.h"

#include <optional>
#include <vector>
#include <string>

// Why a round was lost, as the screens show it: the face that broke the rule and
// where (its centre as it left the screen, or where it stayed unhappy).
struct LossCause {
    bool leftScreen = false;
    Vec2 where{};
    Vec2 heading{}; // which way it was moving as it left (zero when unknown)
    std::string face; // the face's tag, "EmojDull", ...
};

class Round {
  public:
    // The game's one round.
    static Round& Current();

    static constexpr float MAX_SCORE = 1000;

    // The level being played (kept in the player's data).
    int Level() const;
    // A round is running: the bodies move and the judge watches them.
    bool Running() const;

    // The score: 1000 less ten times the line's length, never below 0.
    float Score() const { return score; }
    // As the player reads it: the whole points.
    int Points() const;
    // A score that is not a number is an error line and changes nothing.
    void SetScore(float value);

    // The level on screen can be played: it holds an emoji and no round runs.
    bool CanStart() const;
    // Releases the bodies, has the judge watch them and makes the line solid;
    // false (nothing done) when the round cannot start.
    bool Start();
    // The judge stops and the bodies rest, as before any rebuild.
    void Stop();

    // The judge's decision when the bodies came to rest or left the screen; a
    // success is delivered a second later, a failure at once.
    void Decided(bool success);
    void Deliver(bool success);
    // The last decision since the round started (none while it runs undecided).
    std::optional<bool> Decision() const { return decision; }
    // The judge says which face lost the round, before the verdict reaches the screens;
    // the first cause of a round is kept (a second face leaving adds nothing).
    void NoteLoss(const LossCause& cause);
    // The cause of this round's loss, if the judge named one.
    const std::optional<LossCause>& Loss() const { return loss; }
    // A new game (a scene built afresh): no decision, the score whole.
    void NewGame();

    // The rebuilds. Load: the round stops, the line goes, `level` is built and the
    // score is whole again; Reset loads the level being played.
    void Load(int level);
    void Reset() { Load(Level()); }
    // The level after this one (there is none after the last: it is built again);
    // after a shared level, the player's own.
    void Next();
    // After a lost round: the line stays as a ghost, the level is built again.
    void RebuildAfterFailure();
    // After a won round: the line and any ghost go, the bodies rest, the score is
    // whole again and the next level is open (not after a shared level).
    void AfterWin();

    // The line of the last won round (not a replay); empty when the last win was no
    // round's (the skip's video) or nothing was won since.
    const std::vector<Vec2>& WonLine() const { return wonLine; }
    // The points that win was worth.
    int WonPoints() const { return wonPoints; }
    // A replay of a round: while it is on, a verdict goes to `replayed` instead of
    // `judged`, so nothing is counted, unlocked or stored; the round itself plays as
    // any other (the screens build the level and draw the line).
    void BeginReplay() { replaying = true; }
    void EndReplay() { replaying = false; }
    bool Replaying() const { return replaying; }

    // The screens listen to these.
    Signal<float> scoreChanged; // the new score
    Signal<bool> judged;        // a verdict delivered (true: won)
    Signal<int> levelLoaded;    // a level was (re)built for a new round
    Signal<bool> replayed;      // a replay's verdict (true: won again)

  private:
    Round();
    void Built(int level);
    float score = MAX_SCORE;
    std::optional<bool> decision;
    std::vector<Vec2> roundLine, wonLine;
    int wonPoints = 0;
    bool roundUnjudged = false; // a round started and no verdict or stop has ended it
    bool replaying = false;
    std::optional<LossCause> loss;
};
