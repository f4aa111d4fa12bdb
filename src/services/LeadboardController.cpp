#include "services/LeadboardController.h"

#include "platform/NativeMessage.h"
#include "progress/PlayerData.h"

#include <cstdio>

TWINKISS_COMPONENT(LeadboardController);

void LeadboardController::Awake() {
    // Set before subscribing, because the callback compares the loaded board with it.
    TOTALSCORE_ID = PlayerData::TotalScoreLeadBoardID;
    SingleModeWhenAwake();
    if (Existing() != this) return; // a duplicate on its way out subscribes nothing
    Ref<LeadboardController> self(this);
    loadedSubscription =
        Services::GameCentre().SubscribeLeaderboardLoaded([self](const LeaderboardLoadResult& result) {
            if (auto* c = self.Get()) c->OnLeadrboardInfoLoaded(result);
        });
}

void LeadboardController::ReportScore(bool) {
    // Read, but nothing is sent: the game keeps no online board.
    (void)PlayerData::TotalScore();
}

// Nothing to show: the game keeps no online board (the button stays hidden).
void LeadboardController::ShowLeaderboardView() {}

// Nothing to load: scores are never sent, so there is none to fetch back.
void LeadboardController::LoadScore(std::string) {}

void LeadboardController::OnLeadrboardInfoLoaded(const LeaderboardLoadResult& result) {
    // A failed load ends here without a message or a log line.
    if (!result.success) return;
    const LeaderboardEntry& entry = result.playerEntry;
    std::string score = std::to_string(entry.score);
    Services::NativeMessage().Show("Leadrboard Info Loaded" + entry.leaderboardId,
                                   "Score: " + score + "\nRank:" + std::to_string(entry.rank));
    char decimal[64];
    // %g keeps six significant digits, so 1234567 is logged as 1.23457e+06; the whole-number line
    // below keeps every digit.
    std::snprintf(decimal, sizeof decimal, "%g", entry.decimalScore);
    GameCentreService& centre = Services::GameCentre();
    centre.WriteLog(std::string("double score representation: ") + decimal);
    centre.WriteLog("long score representation: " + score);
    if (entry.leaderboardId == TOTALSCORE_ID) centre.WriteLog("Updating leaderboard 2 score");
}
