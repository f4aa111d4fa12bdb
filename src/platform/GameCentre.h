#pragma once
// The game centre: notices that a leaderboard's information was loaded, with the
// current player's entry (all time, global).
#include "platform/Services.h"

#include <cstdint>
#include <functional>
#include <string>

struct LeaderboardEntry {
    std::string leaderboardId;
    int64_t score = 0;       // the score as the board keeps it
    double decimalScore = 0; // the same score as a decimal number
    int rank = 0;
};

struct LeaderboardLoadResult {
    bool success = false;
    LeaderboardEntry playerEntry; // meaningful only on success
};

class GameCentreService : public ServiceBase {
  public:
    // Every later notice goes to the listener, between frames, while the subscription lives.
    [[nodiscard]] virtual Subscription
    SubscribeLeaderboardLoaded(std::function<void(const LeaderboardLoadResult&)> listener) = 0;
    // A line in the service's own log.
    virtual void WriteLog(const std::string& text) = 0;
};

namespace Services {
GameCentreService& GameCentre();
}
