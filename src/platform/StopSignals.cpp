/*
 * Turns SIGTERM and SIGINT into a flag that the main program polls.
 */
#include "platform/StopSignals.h"

#include <csignal>

namespace {
// A volatile sig_atomic_t is what a signal handler may portably write, so Take does nothing more.
volatile std::sig_atomic_t requested = 0;

void Take(int) { requested = 1; }
} // namespace

namespace StopSignals {
void Install() {
#ifndef __EMSCRIPTEN__
    struct sigaction action {};
    action.sa_handler = Take;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND; // the second one is not caught
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
#endif
}
bool Requested() { return requested != 0; }
void Clear() { requested = 0; }
} // namespace StopSignals
