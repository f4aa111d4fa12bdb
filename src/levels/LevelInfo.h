#pragma once
// What a level carries beside the level file, without changing its format: the
// par that the stars are measured against and a one-line hint for the player.
// Read from LevelInfo.xml in the folder of the level file:
//   <LevelInfo><level n="1" par="950" hint="Draw a slide so they meet"/>...</LevelInfo>
// A level may fix its hint's height (hintAt: a share of the screen's height, from the
// bottom) where the free height the game would find lies where the answer is drawn.
#include <string>

namespace LevelInfo {
struct Entry {
    int par = -1;     // -1: no par known for this level
    std::string hint; // empty: no hint
    float hintAt = -1; // the hint's height, a share of the screen from the bottom; -1: found freely
};
// The entry of level n (1..90); an empty entry for a level the file does not name.
// The file is read on first use, and again after the level file path changes.
const Entry& Get(int level);
// The side file for a level file path ("dir/LevelDataDoc.xml" -> "dir/LevelInfo.xml").
std::string PathFor(const std::string& levelFile);
// Parses side file text directly (tests and tools); false with an error line when bad.
bool ParseText(const std::string& xmlText, const std::string& sourceName = "level info text");
// Forget what was read, so the next Get reads the file again.
void Reset();
} // namespace LevelInfo
