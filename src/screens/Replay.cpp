#include "screens/Replay.h"

#include "audio/AudioCtrl.h"
#include "drawing/DrawLineCtrl.h"
#include "levels/SharedLevel.h"
#include "platform/Lang.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "platform/Time.h"
#include "round/Round.h"
#include "screens/UIController.h"

TWINKISS_COMPONENT(Replay);

void Replay::Awake() { SingleModeWhenAwake(); }

void Replay::Load(const nlohmann::json& data, LoadContext& ctx) {
    for (auto [key, field] : {std::pair{"button", &button}, std::pair{"cover", &cover}, std::pair{"caption", &caption}}) {
        auto it = data.find(key);
        if (it == data.end() || !it->is_string()) {
            Log::Error(ctx.source + ": Replay." + key + " should be an object path");
            continue;
        }
        // A copy to capture: the browser build's compiler captures no structured binding.
        ctx.ResolveObject(*it, [slot = field](GameObject* o) { *slot = o; });
    }
}

void Replay::Dump(nlohmann::json& out) const {
    out["running"] = Running();
    out["possible"] = Possible();
}

bool Replay::Running() const { return IsRoutineRunning("PlayAgain"); }

bool Replay::Possible() {
    const UIController* ui = UIController::Existing();
    return ui && ui->scorePanel && ui->scorePanel->ActiveSelf() && !ui->LevelChangePending() &&
           !Round::Current().WonLine().empty() && !Round::Current().Running();
}

void Replay::Update() {
    // Only a win that came from a round can be played again (not the skip's).
    if (GameObject* b = button.Get(); b && !Running()) {
        const bool show = !Round::Current().WonLine().empty();
        if (b->ActiveSelf() != show) b->SetActive(show);
    }
}

bool Replay::ReplayWonRound() {
    if (Running() || !Possible()) {
        Log::Info("Replay: there is no won round to play again now");
        return false;
    }
    AudioCtrl::Instance()->PlayClipOnce(1);
    StartRoutine("PlayAgain", PlayAgain());
    return true;
}

Routine Replay::PlayAgain() {
    UIController* ui = UIController::Instance();
    Round& round = Round::Current();
    const std::vector<Vec2> line = round.WonLine();
    const int level = round.Level();
    Log::Info("Replay: level " + std::to_string(level) + " again, a line of " + std::to_string(line.size()) +
              " points");
    ui->scorePanel->SetActive(false); // panelOpen stays: the player draws nothing meanwhile
    if (GameObject* c = cover.Get()) c->SetActive(true);
    // The level and the score on the screen, so a picture of the replay says them.
    if (Text* text = caption.Get() ? caption->GetComponent<Text>() : nullptr) {
        const std::string points = std::to_string(round.WonPoints());
        text->SetText(SharedLevel::Active() ? Fill(Tr("Shared level: {score} points"), "score", points)
                                            : Fill(Fill(Tr("Level {level}: {score} points"), "level", std::to_string(level)),
                                                   "score", points));
    }
    round.BeginReplay();
    round.Load(level);
    // The level's pieces start, then the line comes as the finger laid it, a point a frame.
    const double began = Time::Now();
    for (int i = 0; i < 2; ++i) {
        co_await EndOfFrame();
        if (onFrame) onFrame(float(Time::Now() - began));
        co_await NextFrame();
    }
    for (Vec2 p : line) {
        DrawLineCtrl::Instance()->AppendPoint(Vec3{p.x, p.y, 0});
        co_await EndOfFrame();
        if (onFrame) onFrame(float(Time::Now() - began));
        co_await NextFrame();
    }
    if (!round.Start()) {
        Log::Warning("Replay: the round could not start again; the replay ends");
        Finish(false);
        co_return;
    }
    decided = won = false;
    heard = round.replayed.Connect(gameObject, [this](bool success) {
        decided = true;
        won = success;
    });
    const double released = Time::Now();
    while (!decided && Time::Now() - released < LONGEST) {
        co_await EndOfFrame();
        if (onFrame) onFrame(float(Time::Now() - began));
        co_await NextFrame();
    }
    if (!decided)
        Log::Warning("Replay: no verdict after " + std::to_string(int(LONGEST)) + " s; the replay ends");
    else if (!won)
        Log::Warning("Replay: level " + std::to_string(level) + " was lost this time; the result stays the won one");
    else
        Log::Info("Replay: level " + std::to_string(level) + " won again");
    Finish(true);
}

void Replay::EndReplay() {
    if (!Running()) return;
    Log::Info("Replay: ended early");
    StopRoutine("PlayAgain");
    Finish(false);
}

void Replay::Finish(bool whole) {
    Round& round = Round::Current();
    if (heard >= 0) round.replayed.Disconnect(heard);
    heard = -1;
    round.Stop();
    round.EndReplay();
    // The level as after any change, and the result panel as it was: nothing of the
    // replay is counted (its score stays off the panel's texts).
    round.Load(round.Level());
    if (GameObject* c = cover.Get()) c->SetActive(false);
    UIController* ui = UIController::Instance();
    if (showPanelAfter && ui->scorePanel) ui->scorePanel->SetActive(true);
    onFrame = nullptr;
    if (auto end = std::move(onEnd)) {
        onEnd = nullptr;
        end(whole);
    }
}
