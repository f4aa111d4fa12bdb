#pragma once
// The leaderboard hook: knows the total-score board and, when the game centre
// says a board's information was loaded, shows the player's own entry. Nothing
// sends scores or opens a board view.
#include "core/Singleton.h"
#include "platform/GameCentre.h"

#include <string>

class LeadboardController : public Singleton<LeadboardController> {
  public:
    TWINKISS_SINGLETON_NAME(LeadboardController)

    std::string TOTALSCORE_ID;

    void Awake() override;
    void ReportScore(bool first);
    void ShowLeaderboardView();
    void LoadScore(std::string leaderBoardId);
    void OnLeadrboardInfoLoaded(const LeaderboardLoadResult& result);

  private:
    Subscription loadedSubscription; // made once, kept for the whole run
};
