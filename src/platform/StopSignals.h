#pragma once
// SIGTERM and SIGINT end the game at the next frame, through its own quit (the
// store is synced first), however much input waits. The signal only sets a flag:
// SDL's own handler would queue a quit event behind that input, or lose it when
// SDL's queue is full. A second signal ends the process at once.
namespace StopSignals {
void Install();
bool Requested();
// Forgets a signal taken (tests that raise one and carry on).
void Clear();
} // namespace StopSignals
