/*
 * Turns one line of script text into a ScriptCommand, or into an error message, without running
 * anything. ParseScriptLine splits the line into words, and ParseCommand picks a parser by the
 * first word. That parser sets the kind, checks the word count and fills the fields its command
 * uses. Failures return false with the message in error, and the command may by then be partly
 * filled, so it is usable only after true. Objects named as TARGET are not looked up here, while
 * scripted services and stored keys are resolved during parsing.
 */
#include "app/ScriptCommand.h"

#include "platform/Input.h"
#include "platform/Services.h"
#include "progress/PlayerData.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {
// More frames than a count holds is an error, not a count that wraps round.
constexpr double MAX_FRAMES = 2147483647;
// Far beyond any screen (pixels) or level (world units), and small enough that a
// line through it stays within what the physics takes and finite in floats.
constexpr double MAX_COORDINATE = 1e5;
// States MAX_COORDINATE in words, so the two must change together.
const std::string OFF_SCREEN = " is off any screen (a coordinate is at most 100000)";

// The whole word must be a number: strtod stops at the first character it cannot use, so "12px"
// leaves "px" and fails. The finite check refuses "inf", "nan" and overflows such as "1e999". out
// may be overwritten even when the result is false.
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Accepts exactly these two lower-case words and leaves out alone otherwise.
bool ParseBool(const std::string& s, bool& out) {
    if (s == "true") return out = true, true;
    if (s == "false") return out = false, true;
    return false;
}

bool OnSomeScreen(double x, double y) {
    return std::fabs(x) <= MAX_COORDINATE && std::fabs(y) <= MAX_COORDINATE;
}

// Splits at the first comma. "1,2,3" fails because the second part, "2,3", is not wholly a number.
bool ParsePoint(const std::string& s, double& x, double& y) {
    auto comma = s.find(',');
    if (comma == std::string::npos) return false;
    return ParseNumber(s.substr(0, comma), x) && ParseNumber(s.substr(comma + 1), y);
}

// A file the driver writes: a name that holds a NUL byte would write to a shorter one.
bool FileName(const std::string& s) { return !s.empty() && s.find('\0') == std::string::npos; }

// Used in error messages, so that a mistyped service name is answered with the names that would
// work.
std::string ScriptedServiceList() {
    std::string list;
    for (auto& n : Services::ScriptedNames())
        list += (list.empty() ? "" : ", ") + n;
    return list.empty() ? "none (the desktop services are installed)" : list;
}

using Kind = ScriptCommand::Kind;

// Both touch commands share this parser and differ only in the finger. The word count is tested
// before w[1] is read, and again for each phase, since up takes no position and the others need
// two numbers.
bool ParseTouch(ScriptCommand& c, std::string& error) {
    const auto& w = c.words;
    c.kind = Kind::Touch;
    c.finger = w[0] == "touch" ? 0 : 1;
    if (w.size() < 2) return error = "usage: touch down|move X Y, touch up", false;
    const std::string& phase = w[1];
    if (phase == "up") {
        if (w.size() != 2) return error = "usage: touch up", false;
        c.phase = ScriptCommand::Phase::Up;
        return true;
    }
    if (phase != "down" && phase != "move") return error = "touch: unknown phase \"" + phase + "\"", false;
    double x, y;
    if (w.size() != 4 || !ParseNumber(w[2], x) || !ParseNumber(w[3], y))
        return error = "usage: touch " + phase + " X Y", false;
    if (!OnSomeScreen(x, y)) return error = "touch " + phase + ": " + w[2] + " " + w[3] + OFF_SCREEN, false;
    c.phase = phase == "down" ? ScriptCommand::Phase::Down : ScriptCommand::Phase::Move;
    // Narrowed to float only after the range check.
    c.at = {float(x), float(y)};
    return true;
}

// The first type that fits wins: bool, int, float, then text. "5" becomes an int, "5.0" and "1e3"
// become floats because of the dot or the e, and "3000000000" becomes a float because it is too
// large for an int. SplitWords has already dropped any quotes, so a quoted "12" arrives here as
// the int 12 too.
Arg TypedArg(const std::string& s) {
    double n;
    bool b;
    if (ParseBool(s, b)) return b;
    // The 2e9 limit lies just inside the range of a 32-bit int, so the cast cannot overflow.
    if (ParseNumber(s, n) && s.find_first_of(".eE") == std::string::npos && std::fabs(n) < 2e9) return int(n);
    if (ParseNumber(s, n)) return float(n);
    return s;
}

// Checks the shape of an expectation and stores the expected bool or number where there is one.
// Text values, tags and names stay in words. Three words is the least any check takes, which makes
// w[1] and w[2] readable below.
bool ParseExpect(ScriptCommand& c, std::string& error) {
    const auto& w = c.words;
    c.kind = Kind::Expect;
    if (w.size() < 3) return error = "usage: expect WHAT ...", false;
    const std::string& what = w[1];
    // n counts every word, including "expect" and the check's name: "expect log TEXT" is 3.
    auto usage = [&](size_t n, const std::string& text) {
        if (w.size() == n) return true;
        error = "usage: expect " + text;
        return false;
    };
    if (what == "service") {
        if ((w.size() != 5 && w.size() != 6) || !ParseNumber(w[4], c.number) || c.number < 0)
            return error = "usage: expect service NAME OPERATION COUNT [\"TEXT\"]", false;
        // Looked up while parsing, so an unknown service is a script error and not a failed check.
        c.service = Services::FindScripted(w[2]);
        if (!c.service)
            return error = "expect service: no scripted service \"" + w[2] + "\"; there are " +
                           ScriptedServiceList(),
                   false;
        return true;
    }
    if (what == "text") return usage(4, "text TARGET \"VALUE\"");
    if (what == "active" || what == "interactable" || what == "toggle") {
        if (w.size() != 4 || !ParseBool(w[3], c.want))
            return error = "usage: expect " + what + " TARGET true|false", false;
        return true;
    }
    if (what == "tag") return usage(4, "tag TARGET TAG");
    if (what == "count") {
        if (w.size() != 4 || !ParseNumber(w[3], c.number)) return error = "usage: expect count TAG N", false;
        return true;
    }
    if (what == "pref") return usage(4, "pref KEY VALUE");
    if (what == "state") return usage(4, "state NAME VALUE");
    if (what == "log") return usage(3, "log \"TEXT\"");
    if (what == "image") return usage(4, "image TARGET SPRITE");
    if (what == "slider") {
        if (w.size() != 4 || !ParseNumber(w[3], c.number))
            return error = "usage: expect slider TARGET VALUE", false;
        return true;
    }
    return error = "expect: unknown check \"" + what + "\"", false;
}

// Rounds to the nearest whole frame. At 1/60 s a frame, "wait 0.05" gives 3 frames and "wait
// 0.005" gives 0. frameTime must be above zero.
bool ParseWait(double frameTime, ScriptCommand& c, std::string& error) {
    const auto& w = c.words;
    c.kind = Kind::Wait;
    double s;
    if (w.size() != 2 || !ParseNumber(w[1], s) || s < 0) return error = "usage: wait SECONDS", false;
    // Compared as a double before the cast, because converting a value too large for int is
    // undefined.
    if (std::round(s / frameTime) > MAX_FRAMES) return error = "wait: " + w[1] + " seconds is too long", false;
    c.frames = int(std::round(s / frameTime));
    return true;
}

bool ParseFrames(ScriptCommand& c, std::string& error) {
    const auto& w = c.words;
    c.kind = Kind::Frames;
    double n;
    // The floor comparison refuses fractions such as 2.5, while "1e3" passes as 1000.
    if (w.size() != 2 || !ParseNumber(w[1], n) || n < 0 || n != std::floor(n))
        return error = "usage: frames N", false;
    if (n > MAX_FRAMES) return error = "frames: " + w[1] + " frames are too many", false;
    c.frames = int(n);
    return true;
}

bool ParseDraw(ScriptCommand& c, std::string& error) {
    const auto& w = c.words;
    c.kind = Kind::Draw;
    // The command word and at least two points, since a single point makes no line.
    if (w.size() < 3) return error = "usage: draw X1,Y1 X2,Y2 ...", false;
    // One bad point refuses the whole line, even when earlier points have already been added.
    for (size_t i = 1; i < w.size(); ++i) {
        double x, y;
        if (!ParsePoint(w[i], x, y)) return error = "draw: \"" + w[i] + "\" is not a point X,Y", false;
        if (!OnSomeScreen(x, y)) return error = "draw: \"" + w[i] + "\"" + OFF_SCREEN, false;
        c.points.push_back({float(x), float(y)});
    }
    return true;
}

bool ParseCall(ScriptCommand& c, std::string& error) {
    const auto& w = c.words;
    c.kind = Kind::Call;
    if (w.size() != 3 && w.size() != 4) return error = "usage: call TARGET METHOD [ARG]", false;
    // Without a fourth word arg keeps its default, which is how a call with no argument differs
    // from one given empty text.
    if (w.size() == 4) c.arg = TypedArg(w[3]);
    return true;
}

bool ParseKey(ScriptCommand& c, std::string& error) {
    const auto& w = c.words;
    c.kind = Kind::Key;
    if (w.size() != 2 || (w[1] != "backspace" && w[1] != "enter")) return error = "usage: key backspace|enter", false;
    c.key = int(w[1] == "enter" ? Input::Key::Enter : Input::Key::Backspace);
    return true;
}

// Asks PlayerData for a callable that will store this value and keeps it in the command. An empty
// callable means the key or value was refused, and why then holds the reason.
bool ParseSetPref(ScriptCommand& c, std::string& error) {
    const auto& w = c.words;
    c.kind = Kind::SetPref;
    if (w.size() != 4 || w[1] != "pref") return error = "usage: set pref KEY VALUE", false;
    std::string why;
    c.store = PlayerData::StoredValueSetter(w[2], w[3], why);
    if (!c.store) return error = "set pref: " + why, false;
    return true;
}

bool ParseService(ScriptCommand& c, std::string& error) {
    const auto& w = c.words;
    c.kind = Kind::Service;
    if (w.size() < 3) return error = "usage: service NAME WORDS...", false;
    // The words after the name are the service's own: it reads them when it runs them.
    c.service = Services::FindScripted(w[1]);
    if (!c.service)
        return error = "service: no scripted service \"" + w[1] + "\"; there are " + ScriptedServiceList(), false;
    return true;
}

// dump and screenshot: a file to write.
bool ParseFileCommand(ScriptCommand& c, std::string& error) {
    const auto& w = c.words;
    const std::string& cmd = w[0];
    // ParseCommand sends only dump and screenshot here, so anything other than dump is a
    // screenshot.
    c.kind = cmd == "dump" ? Kind::Dump : Kind::Screenshot;
    if (w.size() != 2) return error = "usage: " + cmd + " FILE", false;
    if (!FileName(w[1])) return error = cmd + ": \"" + w[1] + "\" is not a file name", false;
    return true;
}

// A command of a fixed number of words and nothing to read from them.
bool ParseWords(ScriptCommand& c, Kind kind, size_t count, const char* usage, std::string& error) {
    // count includes the command word itself: 2 for "click TARGET", 1 for "back".
    c.kind = kind;
    if (c.words.size() != count) return error = usage, false;
    return true;
}

// Needs at least one word, which ParseScriptLine ensures before calling. A new command needs a
// branch here and a Kind.
bool ParseCommand(double frameTime, ScriptCommand& c, std::string& error) {
    const auto& w = c.words;
    const std::string& cmd = w[0];
    if (cmd == "wait") return ParseWait(frameTime, c, error);
    if (cmd == "frames") return ParseFrames(c, error);
    if (cmd == "touch" || cmd == "touch2") return ParseTouch(c, error);
    if (cmd == "draw") return ParseDraw(c, error);
    if (cmd == "click") return ParseWords(c, Kind::Click, 2, "usage: click TARGET", error);
    if (cmd == "call") return ParseCall(c, error);
    if (cmd == "back") return ParseWords(c, Kind::Back, 1, "usage: back", error);
    if (cmd == "type") {
        c.kind = Kind::Type;
        // Quoted empty text is still a word, so it has to be refused separately from a missing
        // one.
        if (w.size() != 2 || w[1].empty()) return error = "usage: type \"TEXT\"", false;
        return true;
    }
    if (cmd == "key") return ParseKey(c, error);
    if (cmd == "set") return ParseSetPref(c, error);
    if (cmd == "service") return ParseService(c, error);
    if (cmd == "expect") return ParseExpect(c, error);
    if (cmd == "dump" || cmd == "screenshot") return ParseFileCommand(c, error);
    if (cmd == "quit") return ParseWords(c, Kind::Quit, 1, "usage: quit", error);
    return error = "unknown command \"" + cmd + "\"", false;
}
} // namespace

// Words end at white space, and a '#' starts a comment only where a word would begin: "a#b" is one
// word, while "touch up # done" gives two. On an unterminated quote it returns false, with the
// words read so far left in out.
bool SplitWords(const std::string& line, std::vector<std::string>& out, std::string& error) {
    out.clear();
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i >= n || line[i] == '#') break;
        std::string word;
        // A quote opens quoted text only at the start of a word; inside a bare word it is an
        // ordinary character.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                // A backslash keeps the next character as it stands, whatever it is, so \n yields
                // the letter n and not a line break.
                if (c == '\\' && i < n) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return false;
            }
        } else {
            while (i < n && !std::isspace(static_cast<unsigned char>(line[i])))
                word += line[i++];
        }
        // Also reached with an empty word, so "" counts as an argument.
        out.push_back(std::move(word));
    }
    return true;
}

bool ParseScriptLine(const std::string& line, double frameTime, ScriptCommand& out, std::string& error) {
    // Clears what an earlier line left behind, so a command object can be reused.
    out = ScriptCommand{};
    if (!SplitWords(line, out.words, error)) return false;
    // A blank or comment line succeeds with Kind::None, and ParseCommand can rely on a first word.
    if (out.words.empty()) return true;
    return ParseCommand(frameTime, out, error);
}
