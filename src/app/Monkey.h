#pragma once
// A seeded random player: taps on whatever can be pressed, taps and drags
// anywhere (also while a round runs), quick double taps, bursts of presses one
// right after another, the back action and waits, played through the automation driver so every event is a script line.
// After each event it checks what must always hold; on a failure it writes the
// seed, the event number and a script of the events up to it (the last
// REPLAY_EVENTS of them in a long run, which the same seed and count replay whole).
#include "platform/Engine.h"

#include <cstdint>
#include <deque>
#include <string>

struct MonkeyResult {
    bool ok = true;
    uint64_t events = 0;    // events played
    std::string failure;    // what did not hold
    std::string replayPath; // the script that replays up to the failure
};

class Monkey {
  public:
    // Events kept for the replay file: a million events would be a hundred megabytes.
    static constexpr size_t REPLAY_EVENTS = 10000;
    Monkey(Engine& engine, uint64_t seed, double frameTime);
    MonkeyResult Run(uint64_t events);

  private:
    std::string NextEvent();
    std::string CheckInvariants();
    void WriteReplay(const std::string& file, uint64_t failedAt, const std::deque<std::string>& recent,
                     const std::string& broken);
    Engine& engine;
    uint64_t seed;
    uint64_t state;
    double frameTime;
    size_t baseObjects = 0;
    // Presses still to come one right after another: a quick hand through the menus
    // while a round runs or a screen change is on its way.
    uint64_t burstLeft = 0;
};
