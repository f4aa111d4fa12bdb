#pragma once
// Stars earned by ink: a short line against the level's par.
namespace Stars {
constexpr int TWO_STAR_MARGIN = 150; // two stars down to par - 150, one below

// 1..3 stars for a winning score; a level without a known par (par < 0) gives 3.
// A score of 0 (a skipped level) gives none.
int ForScore(int score, int par);
// The score the next star needs after `score` on a level of that par: -1 at three
// stars (or with no par, or for a score that earned none).
int NextAt(int score, int par);
// The stars of a level's stored best score; 0 for a level never won with a score.
int OfLevel(int level);
} // namespace Stars
