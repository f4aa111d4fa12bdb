#pragma once
// The automation driver: runs a script of touches, button presses, waits and
// checks against the running game, one command a line, '#' starts a comment.
// Used in-process by tests and from the command line (--script FILE).
//
//   wait SECONDS            run frames for that much game time
//   frames N                run N frames
//   touch down X Y          finger 0 down at pixel (X, Y), y up from the bottom; one frame
//   touch move X Y          finger 0 moves; one frame
//   touch up                finger 0 lifts; one frame
//   touch2 down|move|up ... the same for a second finger
//   draw X1,Y1 X2,Y2 ...    world points: down at the first, one move a frame to each
//                           following point, then up. The line's points are X2.. onward
//                           (a line begins with the first move)
//   click TARGET            press and release an active, interactable button or toggle; TARGET is
//                           an object name, a path A/B/C, or Operation:Argument (the
//                           first active button bound to that operation and argument)
//   call TARGET METHOD [ARG] a named message to TARGET's behaviours (true/false, whole
//                           numbers, decimals and text as typed); one frame
//   back                    the back action (Escape, the phone's back key); one frame
//   set pref KEY VALUE      a stored value, written through the game's own setter for it
//                           (levelMax, scoreMaxN, hideLevelLockingN, coinsNum, isBGMOpen, ...);
//                           fails when the game ignores the value; one frame
//   expect text TARGET "VALUE"      the text of TARGET (or of its first text child)
//   expect active TARGET true|false active in the hierarchy
//   expect tag TARGET TAG
//   expect count TAG N              active objects with that tag
//   expect pref KEY VALUE           a stored value ("missing" when absent)
//   expect state NAME VALUE         a registered game value (JSON or plain text)
//   expect log "TEXT"               some log line since start contains TEXT
//   expect image TARGET SPRITE      the image's sprite path ends with SPRITE ("none" for none)
//   expect interactable TARGET true|false
//   expect slider TARGET VALUE      within 0.001
//   expect toggle TARGET true|false
//   service NAME WORDS...   drives a scripted platform service (docs/automation.md); one frame
//   expect service NAME OPERATION COUNT ["TEXT"]  calls of that operation since start, and
//                           that the last one's argument contains TEXT
//   dump FILE               the whole state as JSON
//   screenshot FILE         the frame as drawn, PNG
//   quit                    stop here
// Each line is read and checked first (ScriptCommand.h); a line that fails is a
// script error and runs nothing.
// Exit code: 0 when every check held, 1 when any failed, 2 on a script error.
#include "app/ScriptCommand.h"
#include "platform/Engine.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class Selectable;

class Driver {
  public:
    explicit Driver(Engine& engine, double frameTime = 1.0 / 60.0);

    int Run(const std::string& scriptText, const std::string& scriptName = "script");
    int RunFile(const std::string& path);

    const std::vector<std::string>& Failures() const { return failures; }
    const std::string& ScriptError() const { return scriptError; }

    // Whole state: objects, texts, stored values, registered state, log.
    static nlohmann::json Dump();
    void Frames(int n);
    // An expect command's check against the running game: empty when it holds,
    // else what was expected and what was found. Runs no frame.
    static std::string Check(const ScriptCommand& expect);

  private:
    enum class Outcome { Ok, Failed, Error };
    Outcome Execute(const ScriptCommand& c, int line);
    Outcome Fail(int line, const std::string& what);
    Outcome Error(int line, const std::string& why);
    Outcome Set(const ScriptCommand& c, int line);
    Outcome Click(const std::string& target, int line);
    // The commands' own steps.
    Outcome Touch(const ScriptCommand& c);
    Outcome Draw(const ScriptCommand& c, int line);
    Outcome Call(const ScriptCommand& c, int line);
    Outcome Service(const ScriptCommand& c, int line);
    Outcome WriteDump(const std::string& path, int line);
    Outcome Screenshot(const std::string& path, int line);
    // Click's steps: the control a target names (a path, or OPERATION:ARG of a
    // binding), and a finger's press on it once nothing moves it.
    Selectable* Clickable(const std::string& target, int line, Outcome& failed);
    Outcome Press(Selectable* button, const std::string& target, int line);
    // How long a click waits for a button that an animation is still moving.
    static constexpr double CLICK_WAIT_SECONDS = 2;

    Engine& engine;
    double frameTime;
    std::string name;
    std::vector<std::string> failures;
    std::string scriptError;
    bool quit = false;
};
