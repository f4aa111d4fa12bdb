#pragma once
// What the game asks of the machine it runs on, answered by the backend
// (platform/sdl/SdlHost.cpp): where the program and the player's data live, the
// screen's size, and a clock to pace the window's frames by.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Host {
// The folder the running program is in (empty when it cannot be told).
std::string ProgramDir();
// The per-user folder for the game's data, without a trailing '/' (empty when none).
std::string UserDataDir();
// The screen's size, landscape even on an upright display: the page in device pixels
// in a browser; the desktop when `window` (false without a display to ask).
bool LandscapeScreenSize(bool window, int& width, int& height);
// A monotonic clock in ticks, and its ticks per second.
uint64_t Ticks();
uint64_t TicksPerSecond();
void Sleep(int milliseconds);
// The player's languages, most wanted first, as locale names ("de_DE.UTF-8", "pt-BR"):
// gettext's LANGUAGE list, then LC_ALL, LC_MESSAGES or LANG (the first one set) on
// the desktop; navigator.languages in a browser. Empty when nothing is said.
std::vector<std::string> PreferredLanguages();
// Reads the system clipboard and hands its text to `done` (empty when there is none or
// no clipboard), or why it cannot be read in `refused`. The desktop answers at once; a
// browser may first ask the player, and then answers between two frames, or never
// when the player turns its question down.
void ReadClipboard(std::function<void(const std::string& text, const std::string& refused)> done);
} // namespace Host
