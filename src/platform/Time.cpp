/*
 * Holds the game clock in file-wide state that moves only through BeginFrame and Reset.
 */
#include "platform/Time.h"

namespace {
double now = 0;
float delta = 0;
float fixedDelta = 1.0f / 60.0f;
uint64_t frames = 0;
} // namespace

namespace Time {
double Now() { return now; }
float DeltaTime() { return delta; }
float FixedDeltaTime() { return fixedDelta; }
uint64_t FrameCount() { return frames; }
void SetFixedDeltaTime(float step) {
    if (step > 0) fixedDelta = step;
}
void BeginFrame(double dt) {
    ++frames;
    delta = float(dt);
    now += dt;
}
// The fixed step is kept, being a setting rather than elapsed time.
void Reset() {
    now = 0;
    delta = 0;
    frames = 0;
}
} // namespace Time
