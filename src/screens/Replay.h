#pragma once
// The replay of a won round: the result panel's replay button hides the panel,
// builds the level afresh, draws the won line again and releases the round, which
// plays as it did (the round is deterministic) under a "Replay" mark; its verdict
// counts for nothing (Round::BeginReplay) and the panel comes back as it was. A tap
// anywhere or the back action ends it early (the cover's ReplayClose button).
#include "core/Singleton.h"
#include "platform/Routine.h"

#include <functional>

class Replay : public Singleton<Replay> {
  public:
    TWINKISS_SINGLETON_NAME(Replay)

    // A replay that decides nothing in this long has gone wrong: it ends.
    static constexpr float LONGEST = 30.0f;

    void Awake() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    // The won round can be played again now: the result panel shows a win that came
    // from a round, and nothing else is on its way.
    static bool Possible();
    // The replay button; false (nothing done) when no replay is possible.
    bool ReplayWonRound();
    // Ends a replay on its way (a tap, the back action); the panel comes back.
    void EndReplay();
    bool Running() const;

    // Called at the end of every frame of the replay, after it is drawn, with the
    // seconds since the replay began; the moving share picture records through it.
    // Cleared when the replay ends.
    std::function<void(float)> onFrame;
    // Called once when the replay has ended: true when it played to its verdict (or
    // its time ran out), false when the player ended it or it could not start.
    std::function<void(bool)> onEnd;
    // The result panel stays hidden after the replay (the share picture is made
    // behind the panel and shows it again itself).
    bool showPanelAfter = true;

    TWINKISS_METHODS(Replay, "ReplayWonRound", &Replay::ReplayWonRound, "EndReplay", &Replay::EndReplay)

  private:
    Routine PlayAgain();
    void Finish(bool whole);
    ObjectRef button, cover, caption;
    int heard = -1; // the round's replayed signal, heard while the released round runs
    bool decided = false, won = false;
};
