#pragma once
// One line of an automation script, read and checked before anything runs: the
// driver runs only what this accepts, and the script fuzzer reads lines through
// the same code. The commands are listed in Driver.h and docs/automation.md.
#include "platform/Math.h"
#include "platform/Scene.h"

#include <functional>
#include <string>
#include <vector>

class ScriptedService;

struct ScriptCommand {
    enum class Kind {
        None,
        Wait,
        Frames,
        Touch,
        Draw,
        Click,
        Call,
        Back,
        Type,
        Key,
        SetPref,
        Service,
        Expect,
        Dump,
        Screenshot,
        Quit
    };
    enum class Phase { Down, Move, Up };

    Kind kind = Kind::None;             // None: a blank or comment line
    std::vector<std::string> words;     // the line's words
    int frames = 0;                     // wait, frames
    int finger = 0;                     // touch (0), touch2 (1)
    Phase phase = Phase::Up;            // touch
    Vec2 at{};                          // touch down, move: pixels
    std::vector<Vec2> points;           // draw: world points
    Arg arg;                            // call: the argument as typed (none when not given)
    std::function<void()> store;        // set pref: the game's setter with the value
    ScriptedService* service = nullptr; // service, expect service
    bool want = false;                  // expect active|interactable|toggle
    double number = 0;                  // expect count|slider|service: the number expected
    int key = 0;                        // key: an Input::Key
};

// Splits a script line into words; "quoted text" is one word (\" and \\ escape).
bool SplitWords(const std::string& line, std::vector<std::string>& out, std::string& error);

// Reads one line into a checked command. False with the script error (the usage,
// the number out of range, the unknown key or service) when the driver must not
// run it. `frameTime` turns a wait into frames.
bool ParseScriptLine(const std::string& line, double frameTime, ScriptCommand& out, std::string& error);
