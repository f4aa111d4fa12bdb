// The result panel of UIController: opened at each success, it shows the level,
// the score just won and the level's best, and records a new best.
#include "levels/LevelInfo.h"
#include "platform/Lang.h"
#include "levels/SharedLevel.h"
#include "platform/Log.h"
#include "progress/PlayerData.h"
#include "round/Round.h"
#include "screens/Stars.h"
#include "screens/UIController.h"
#include "screens/WinSequence.h"


void UIController::ScorePanelActiveControll(bool show) {
    ShowOrNotRewardAdBtn(); // on every call; the panel decides when it can be seen
    if (!scorePanel) {
        Log::Error("UIController: the result panel \"ScorePanel\" is missing");
        return;
    }
    const bool opening = show && !scorePanel->ActiveSelf();
    if (show != scorePanel->ActiveSelf()) {
        scorePanel->SetActive(show);
        panelOpen = show;
        if (show && menuPanel && menuPanel->ActiveSelf()) menuPanel->SetActive(false);
        if (scorePanelAnimator) scorePanelAnimator->SetBool("Staying", show);
    }
    if (!scorePanel->ActiveSelf()) return;

    int level = PlayerData::LevelNowPlay();
    const bool shared = SharedLevel::Active();
    SetLabel(levelInScoreText, shared ? Tr("shared level") : Fill(Tr("level {n}"), "n", std::to_string(level)),
             "result level");
    int score = Round::Current().Points();
    SetLabel(scoreGotText, Fill(Tr("Your Score:{n}"), "n", std::to_string(score)), "result score");
    if (shared) { // measured against the author's best; the ninety's bests stay as they are
        const bool beaten = SharedLevel::PlayerBest() < score;
        SharedLevel::RecordWin(score);
        if (scorePanelAnimator) scorePanelAnimator->SetBool("GotNewMaxScore", beaten);
        ShowResultStars(Stars::ForScore(score, SharedLevel::Current().authorBest));
        WinSequence::Instance()->CardOpened(score, SharedLevel::Current().authorBest, opening);
        SetLabel(scoreMaxText, Fill(Tr("Best Score:{n}"), "n", std::to_string(SharedLevel::PlayerBest())), "best score");
        return;
    }
    if (level == 85 || level == 8) PlayerData::ChangehideStatePart(level, score);
    bool best = PlayerData::ReadMaxScore(true) < score;
    if (best) PlayerData::SaveMaxScoreToData(score);
    if (scorePanelAnimator) scorePanelAnimator->SetBool("GotNewMaxScore", best);
    ShowResultStars(Stars::ForScore(score, LevelInfo::Get(level).par));
    WinSequence::Instance()->CardOpened(score, LevelInfo::Get(level).par, opening);
    SetLabel(scoreMaxText, Fill(Tr("Best Score:{n}"), "n", std::to_string(PlayerData::ReadMaxScore(true))), "best score");
}
