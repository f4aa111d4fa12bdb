#pragma once
// Game time: advanced by the frame loop, never the wall clock.
#include <cstdint>

namespace Time {
double Now();           // seconds since start of the game
float DeltaTime();      // length of the current frame
float FixedDeltaTime(); // physics step length (a setting)
uint64_t FrameCount();  // frames begun since start
void SetFixedDeltaTime(float step);
// Frame loop only.
void BeginFrame(double dt);
void Reset();
} // namespace Time
