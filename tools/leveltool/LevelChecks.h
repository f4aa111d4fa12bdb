#pragma once
// What `check` asks of a level beyond a sound build: nothing under the top bar, a
// hint that leaves the pieces (and the stored line) in sight, and no level that is
// another level again.
#include "LevelSession.h"

#include <set>
#include <string>
#include <vector>

namespace leveltool {

// Centres above this height sit under the top bar's shadow (world units).
constexpr float TOP_CENTRE_LIMIT = 1.75f;

// Pieces whose centre lies above TOP_CENTRE_LIMIT or whose shapes reach into the band
// where no line can be drawn.
std::vector<std::string> CheckTopBand(LevelSession& session, int level);

// The level's hint at the spot the game gives it: a fault when its text box meets a
// piece's bounds.
std::vector<std::string> CheckHint(LevelSession& session, int level);
// A note (empty when none) when the hint lies where the stored solution's line goes:
// the hint is gone with the first point drawn, so this is for the designer to weigh.
std::string HintOverLine(LevelSession& session, int level, const std::string& solutionsDir);

// A piece as the repeat check compares it.
struct PlacedPiece {
    std::string kind; // faces and walls by family, machines by name and direction
    Vec2 at;
    float degrees = 0; // turned about z, counter-clockwise
    float width = 0;   // its shapes' width on screen (world units)
    bool wall = false; // a half turn brings a wall back onto itself
};
std::vector<PlacedPiece> PiecesOf(LevelSession& session, int level);
// The same pieces mirrored left to right: places, turns and directions.
std::vector<PlacedPiece> Mirrored(const std::vector<PlacedPiece>& pieces);
// How many pieces of `a` find a match of their own in `b` (one each at most).
int MatchedPieces(const std::vector<PlacedPiece>& a, const std::vector<PlacedPiece>& b);

// Every pair of the levels with four pieces or more where three quarters of the larger
// level's pieces stand in the other, as they are or mirrored. Levels in `spared` are
// left out (slots waiting for their replacement).
std::vector<std::string> CheckRepeats(LevelSession& session, const std::vector<int>& levels,
                                      const std::set<int>& spared);

} // namespace leveltool
