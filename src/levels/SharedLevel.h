#pragma once
// A level that came as a code (a link, a pasted code, `--level-code`) or from the
// player's own levels: while it is open it is the level the game builds in place of
// the current one of the ninety, and the ninety's progress is left alone.
#include "levels/LevelCode.h"

#include <string>
#include <string_view>

namespace SharedLevel {

// Reads a code; on success the level is open, to be built and checked at the next
// build. False with the reason (the card's text); whatever was open stays open.
bool Open(std::string_view code, std::string& error);
// Opens a level already read (the player's own, the editor's).
void OpenLevel(const LevelCode::Level& level, const std::string& code);
bool Active();
void Leave();
const LevelCode::Level& Current();
const std::string& Code();
// The player's best on it in this launch (0: not won yet).
int PlayerBest();
// Won at least once since it was opened (a win may score 0).
bool Won();
void RecordWin(int score);

// Builds the open level under the level root and checks it. A level the checker
// refuses is left (Active() is false afterwards) and the reason is returned, for the
// caller to build the player's own level instead. An empty text: built and sound.
std::string Build();

// A refusal waiting to be shown to the player (empty: none); taking it clears it.
std::string TakeRefusal();
void ReportRefusal(const std::string& reason);

} // namespace SharedLevel
