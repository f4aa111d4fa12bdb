/*
 * Drives a round through the other controllers: Start releases the bodies, sets the judge to work
 * and gives the drawn line its collider, and the verdict comes back through Decided and Deliver.
 * Deliver passes it on by `judged`, or by `replayed` during a replay. Load, Next and
 * RebuildAfterFailure have SetLevelCtrl show a level and then go through Built, which clears the
 * decision and emits levelLoaded. Whether a round runs and which level it is are read from
 * PlayerData, not kept here.
 */
#include "round/Round.h"

#include "drawing/DrawLineCtrl.h"
#include "levels/SetLevelCtrl.h"
#include "levels/SharedLevel.h"
#include "platform/Log.h"
#include "progress/PlayerData.h"
#include "round/AddForceCtrl.h"
#include "round/JudgeCtrl.h"

#include <cmath>

namespace {
// The last level that opens the one after it (the hidden ones past it open otherwise).
constexpr int LAST_LEVEL_WITH_A_NEXT = 84;
} // namespace

Round& Round::Current() {
    static Round round;
    return round;
}
// Made before the game starts, so the line's first score already reaches it.
[[maybe_unused]] Round& g_roundAtStart = Round::Current();

Round::Round() {
    // Capturing `this` is sound because the game's Round is the static in Current(), which lasts
    // as long as the program.
    DrawLineCtrl::scored.Connect([this](float lineScore) { SetScore(lineScore); });
}

int Round::Level() const { return PlayerData::LevelNowPlay(); }
bool Round::Running() const { return PlayerData::IsStarting(); }

// Rounds to the nearest point, so 987.5 reads as 988. SetScore keeps the score finite, which
// lround needs for a defined result.
int Round::Points() const { return int(std::lround(score)); }

void Round::SetScore(float value) {
    if (!std::isfinite(value)) {
        Log::Error("Round: the score is not a number; it stays " + std::to_string(Points()));
        return;
    }
    score = value;
    scoreChanged.Emit(score);
}

bool Round::CanStart() const { return !Running() && JudgeCtrl::Instance()->LevelHasEmoj(); }

bool Round::Start() {
    if (!CanStart()) return false;
    decision.reset();
    // A replay leaves both fields alone, so playing a won round again cannot replace the line kept
    // for it.
    if (!replaying) {
        roundLine = DrawLineCtrl::Instance()->listEdge;
        roundUnjudged = true;
    }
    loss.reset();
    AddForceCtrl::Instance()->AddForceToEmoj(true);
    JudgeCtrl::Instance()->StartJudging(true);
    DrawLineCtrl::Instance()->AddEdgeCollider();
    return true;
}

void Round::Stop() {
    if (!replaying) roundUnjudged = false;
    JudgeCtrl::Instance()->StartJudging(false);
    AddForceCtrl::Instance()->AddForceToEmoj(false);
}

void Round::NewGame() {
    decision.reset();
    score = MAX_SCORE;
}

void Round::Decided(bool success) { decision = success; }

void Round::NoteLoss(const LossCause& cause) {
    if (!loss) loss = cause;
}

void Round::Deliver(bool success) {
    decision = success;
    if (replaying) return replayed.Emit(success);
    if (success) {
        // roundUnjudged holds only from a Start outside a replay to its verdict or Stop. A win
        // delivered without such a round stores an empty line, not the line of an earlier round.
        wonLine = roundUnjudged ? roundLine : std::vector<Vec2>{};
        wonPoints = Points();
    }
    roundUnjudged = false;
    judged.Emit(success);
}

void Round::Load(int level) {
    Stop();
    DrawLineCtrl::Instance()->ResetDataLine();
    SetLevelCtrl::Instance()->ShowLevelChosed(level);
    // The level is read back from the player's data. levelLoaded goes out before the score is
    // reset, so a listener reading Score() here still sees the old one.
    Built(Level());
    SetScore(MAX_SCORE);
}

void Round::Next() {
    if (SharedLevel::Active()) // after a shared level: back to the player's own
        SharedLevel::Leave();
    else if (Level() <= LAST_LEVEL_WITH_A_NEXT)
        PlayerData::SetLevelNowPlay(Level() + 1);
    // From level 84 this shows 85; from 85 on the number has not moved, so the same level is built
    // again.
    SetLevelCtrl::Instance()->ShowLevelChosed(Level());
    Built(Level());
}

void Round::RebuildAfterFailure() {
    DrawLineCtrl::Instance()->ShowOldLineWhenFail(true);
    DrawLineCtrl::Instance()->ResetDataLine();
    SetLevelCtrl::Instance()->ShowLevelChosed(Level());
    AddForceCtrl::Instance()->AddForceToEmoj(false);
    Built(Level());
    SetScore(MAX_SCORE);
}

void Round::AfterWin() {
    DrawLineCtrl::Instance()->ShowOldLineWhenFail(false);
    DrawLineCtrl::Instance()->ResetDataLine();
    AddForceCtrl::Instance()->AddForceToEmoj(false);
    SetScore(MAX_SCORE);
    if (SharedLevel::Active()) return; // a shared level's win opens nothing of the ninety
    int now = Level();
    // The highest open level only rises: winning 10 with 40 open changes nothing, winning 84 with
    // 84 open gives 85.
    if (PlayerData::LevelMax() < now + 1 && now <= LAST_LEVEL_WITH_A_NEXT) PlayerData::SetLevelMax(now + 1);
}

void Round::Built(int level) {
    decision.reset();
    levelLoaded.Emit(level);
}
