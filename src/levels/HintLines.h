#pragma once
// The hint lines: for each shipped level, the first third of a line that wins it,
// made at build time from the stored solutions (tools/hintlines) into HintLines.xml
// among the assets:
//   <HintLines><line level="1" points="-1.30,0.50 -1.21,0.46 ..."/>...</HintLines>
// They belong to the shipped level file only: another level file (a test's own, a
// level opened from a file) has none.
#include "platform/Math.h"

#include <string>
#include <vector>

namespace HintLines {
// Level n's hint line in world points; empty when it has none (1..90 only).
const std::vector<Vec2>& Of(int level);
bool Has(int level);
// Parses the file's text directly (tests); false with a warning line for each bad entry.
bool ParseText(const std::string& xmlText, const std::string& sourceName = "hint lines text");
// Forget what was read, so the next Of reads the file again.
void Reset();
} // namespace HintLines
