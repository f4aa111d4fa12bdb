/*
 * Plays a text script against the running game and reports what went wrong. Run parses one line at
 * a time and hands it to Execute, which sends input, calls into the scene, sets a stored value or
 * checks one, and mostly steps the engine by fixed-length frames so the game can react. A failed
 * step is recorded and the script goes on, while a script error ends it; the exit code tells the
 * two apart. Checks return an empty string when they hold, else the text of the failure. Clicks go
 * through real touches wherever the control has a place on the screen.
 */
#include "app/Driver.h"

#include "platform/Animation.h"
#include "platform/Behaviour.h"
#include "platform/Input.h"
#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/UI.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {
// The plain lookup goes first, so the wider one, which takes in inactive objects, decides only
// when the first finds nothing.
GameObject* FindTarget(const std::string& target) {
    Scene& scene = Scene::Current();
    if (GameObject* o = scene.Find(target)) return o;
    return scene.FindIncludingInactive(target);
}

// Searches depth first: the object's own text, then each child's subtree in order, so a button can
// be named to read its label. Null gives null, which lets callers pass a failed lookup straight
// in.
Text* TextOf(GameObject* o) {
    if (!o) return nullptr;
    if (auto* t = o->GetComponent<Text>()) return t;
    for (auto* c : o->Children())
        if (auto* t = TextOf(c)) return t;
    return nullptr;
}

// Values compare as JSON when the expectation parses as JSON, numbers with a tolerance.
bool SameValue(const nlohmann::json& found, const std::string& expected) {
    nlohmann::json want;
    try {
        want = nlohmann::json::parse(expected);
    } catch (const std::exception&) {
        // An expectation that is no valid JSON, such as a bare word, is compared as plain text, so
        // scripts need not quote it.
        return found.is_string() && found.get<std::string>() == expected;
    }
    // The tolerance is relative above 1 and absolute below it: an expected 2000 accepts a
    // difference up to 0.2, an expected 0.5 only up to 0.0001.
    if (found.is_number() && want.is_number())
        return std::fabs(found.get<double>() - want.get<double>()) <=
               1e-4 * std::max(1.0, std::fabs(want.get<double>()));
    // A stored string "12" meets the expectation 12, which parsed as a number; comparing the raw
    // text keeps the two equal.
    if (found.is_string() && !want.is_string()) return found.get<std::string>() == expected;
    return found == want;
}

// The last line takes whatever is neither int nor bool as a double; a further kind of value in the
// variant would make std::get throw there.
nlohmann::json PrefJson(const PrefValue& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* b = std::get_if<bool>(&v)) return *b;
    return std::get<double>(v);
}
} // namespace

Driver::Driver(Engine& engine, double frameTime) : engine(engine), frameTime(frameTime) {}

// The quit flag is tested before each frame, so a long wait ends as soon as the game is asked to
// stop. A count of zero or less runs nothing.
void Driver::Frames(int n) {
    for (int i = 0; i < n && !engine.quitRequested; ++i)
        engine.Frame(frameTime);
}

// An unreadable script returns 2, the same code as a script error, without running a frame.
int Driver::RunFile(const std::string& path) {
    std::string why;
    auto text = Resources::ReadText(path, &why);
    if (!text) {
        scriptError = path + ": cannot read the script: " + why;
        std::fprintf(stderr, "%s\n", scriptError.c_str());
        return 2;
    }
    return Run(*text, path);
}

// Returns 0 when every step held, 1 when at least one failed, 2 on a script error.
int Driver::Run(const std::string& scriptText, const std::string& scriptName) {
    name = scriptName;
    // Results of an earlier run are dropped here, so one driver can play several scripts in turn.
    failures.clear();
    scriptError.clear();
    quit = false;
    std::istringstream in(scriptText);
    std::string line;
    int lineNo = 0;
    while (!quit && std::getline(in, line)) {
        ++lineNo;
        ScriptCommand c;
        std::string err;
        // Each line is parsed only when its turn comes, so the lines before a malformed one have
        // already acted on the game.
        if (!ParseScriptLine(line, frameTime, c, err)) {
            Error(lineNo, err);
            break;
        }
        // Lines without a command are skipped before the stop test, so they do not count as
        // failures after a signal.
        if (c.kind == ScriptCommand::Kind::None) continue;
        // A stop signal ended the game: the lines after it would only check a game that stopped.
        if (engine.quitRequested) {
            Fail(lineNo, "not run: the game was stopped by a signal");
            break;
        }
        // Only a script error ends the loop; a failed step lets the next lines run, so one run can
        // report several failures.
        if (Execute(c, lineNo) == Outcome::Error) break;
    }
    // A script error outranks recorded failures: with both, the code is 2.
    if (!scriptError.empty()) return 2;
    return failures.empty() ? 0 : 1;
}

// Records the message and returns Failed, so a step can report and leave in one statement. A
// message reads like "menu.txt:12: click: ...".
Driver::Outcome Driver::Fail(int line, const std::string& what) {
    std::string msg = name + ":" + std::to_string(line) + ": " + what;
    failures.push_back(msg);
    std::fprintf(stderr, "FAILED %s\n", msg.c_str());
    return Outcome::Failed;
}

Driver::Outcome Driver::Error(int line, const std::string& why) {
    scriptError = name + ":" + std::to_string(line) + ": " + why;
    std::fprintf(stderr, "script error %s\n", scriptError.c_str());
    return Outcome::Error;
}

// Cases that break share the single frame at the end; those that return have run the frames they
// need, or none at all.
Driver::Outcome Driver::Execute(const ScriptCommand& c, int line) {
    using Kind = ScriptCommand::Kind;
    // Word 0 is the command itself, so arguments start at 1. The indexes are not tested here: the
    // parser has to have checked the number of words.
    const auto& w = c.words;
    switch (c.kind) {
    case Kind::None:
        return Outcome::Ok;
    case Kind::Wait:
    case Kind::Frames:
        Frames(c.frames);
        return Outcome::Ok;
    case Kind::Touch:
        return Touch(c);
    case Kind::Draw:
        return Draw(c, line);
    case Kind::Click:
        return Click(w[1], line);
    case Kind::Call:
        return Call(c, line);
    case Kind::Back:
        Input::PressBack();
        break;
    case Kind::Type:
        Input::TypeText(w[1]);
        break;
    case Kind::Key:
        Input::PressKey(Input::Key(c.key));
        break;
    case Kind::SetPref:
        return Set(c, line);
    case Kind::Service:
        return Service(c, line);
    case Kind::Expect: {
        // A check runs no frame, so several checks in a row look at the same moment of the game.
        std::string failed = Check(c);
        return failed.empty() ? Outcome::Ok : Fail(line, failed);
    }
    case Kind::Dump:
        return WriteDump(w[1], line);
    case Kind::Screenshot:
        return Screenshot(w[1], line);
    case Kind::Quit:
        quit = true;
        return Outcome::Ok;
    }
    Frames(1); // a key or the back action, and the frame that hears it
    return Outcome::Ok;
}

Driver::Outcome Driver::Touch(const ScriptCommand& c) {
    if (c.phase == ScriptCommand::Phase::Up)
        Input::FingerUp(c.finger);
    else if (c.phase == ScriptCommand::Phase::Down)
        Input::FingerDown(c.finger, c.at);
    else
        Input::FingerMove(c.finger, c.at);
    // A frame after each touch event keeps a press, a move and a release apart, so the game sees
    // them one after another.
    Frames(1);
    return Outcome::Ok;
}

Driver::Outcome Driver::Draw(const ScriptCommand& c, int line) {
    Camera* cam = Camera::Main();
    if (!cam) return Fail(line, "draw: there is no main camera");
    std::vector<Vec2> pts;
    // The points are world positions at z 0. All are projected before the first touch, so a camera
    // that moves during the stroke does not bend the rest of it.
    for (Vec2 p : c.points) {
        Vec3 s = cam->WorldToScreenPoint({p.x, p.y, 0});
        pts.push_back({s.x, s.y});
    }
    // Needs at least one point. Three points take four frames: one for the press, two for the
    // moves, one for the release.
    Input::FingerDown(0, pts[0]);
    Frames(1);
    for (size_t i = 1; i < pts.size(); ++i) {
        Input::FingerMove(0, pts[i]);
        Frames(1);
    }
    Input::FingerUp(0);
    Frames(1);
    return Outcome::Ok;
}

Driver::Outcome Driver::Call(const ScriptCommand& c, int line) {
    const auto& w = c.words;
    GameObject* o = FindTarget(w[1]);
    if (!o) return Fail(line, "call: no object \"" + w[1] + "\"");
    // A result of 0 means nothing on the object took the message, which fails the step instead of
    // passing silently.
    if (o->SendMessage(w[2], c.arg) == 0) return Fail(line, "call: nothing on \"" + w[1] + "\" offers " + w[2]);
    Frames(1);
    return Outcome::Ok;
}

Driver::Outcome Driver::Service(const ScriptCommand& c, int line) {
    const auto& w = c.words;
    std::string why = c.service->Command({w.begin() + 2, w.end()});
    // A command the service refuses is a script error, not a failed step, so the script stops
    // here.
    if (!why.empty()) return Error(line, "service " + w[1] + ": " + why);
    Frames(1);
    return Outcome::Ok;
}

Driver::Outcome Driver::WriteDump(const std::string& path, int line) {
    std::ofstream out(path);
    out << Json::Text(Dump(), 2) << "\n";
    // One test after the write also covers a file that could not be opened, since writing to a
    // failed stream does nothing but leave it failed.
    if (!out) return Fail(line, "dump: cannot write " + path);
    return Outcome::Ok;
}

Driver::Outcome Driver::Screenshot(const std::string& path, int line) {
    RenderSystem* render = RenderSystem::Current();
    if (!render) return Fail(line, "screenshot: nothing is drawn (no renderer)");
    // Draws the present state itself instead of running a frame, so taking a picture does not
    // advance the game.
    render->ForceRedraw();
    render->Render();
    auto png = EncodePng(render->Capture());
    if (png.empty() || !WriteFile(path, png)) return Fail(line, "screenshot: cannot write " + path);
    return Outcome::Ok;
}

namespace {
// What moves the object (an animator on it or on a panel it is on), or null.
Animator* MovedBy(GameObject* o) {
    // Starts at the object and climbs through its parents, because a moving panel carries its
    // buttons along. Animators on inactive objects do not count.
    for (; o; o = o->Parent())
        if (auto* a = o->GetComponent<Animator>(); a && o->ActiveInHierarchy() && a->Moving()) return a;
    return nullptr;
}

// Only a hit on exactly this button at its centre counts. A button without a rectangle passes,
// since Press clicks it without a touch.
bool Reachable(Button* b) {
    auto* rect = b->gameObject->GetComponent<RectTransform>();
    if (!rect) return true;
    Rect r = rect->ScreenRect();
    return UI::HitTest({r.x + r.w / 2, r.y + r.h / 2}) == b->gameObject;
}
} // namespace

// Finds the control, waits until it rests, then presses it. When nothing is found, Clickable has
// already reported it and left the outcome in `failed`.
Driver::Outcome Driver::Click(const std::string& target, int line) {
    Outcome failed = Outcome::Ok;
    Selectable* button = Clickable(target, line, failed);
    if (!button) return failed;
    // A button still sliding in (or out) is waited for, as a player waits to tap it.
    for (int waited = 0; Animator* a = MovedBy(button->gameObject); ++waited) {
        // The limit is in game seconds: at 1/60 s a frame, 60 turns make one second. It counts
        // turns of this loop, so the wait also ends when a stopped game no longer runs frames.
        if (waited * frameTime >= CLICK_WAIT_SECONDS)
            return Fail(line, "click: \"" + target + "\" is still moving (animated by " + a->gameObject->Path() +
                                  ") after " + std::to_string(int(CLICK_WAIT_SECONDS)) + " s");
        Frames(1);
    }
    // Tested after the wait, because the frames just run may have hidden or disabled the control.
    if (!button->gameObject->ActiveInHierarchy()) return Fail(line, "click: \"" + target + "\" is hidden");
    if (!button->interactable) return Fail(line, "click: \"" + target + "\" is not interactable");
    return Press(button, target, line);
}

Selectable* Driver::Clickable(const std::string& target, int line, Outcome& failed) {
    // A button, or a toggle by name: either is pressed with a real touch.
    auto colon = target.find(':');
    // A colon without a slash means "method:argument": "Open:3" looks for a button bound to Open
    // with argument 3. With a slash the target is taken as an object's path, colon or not.
    if (colon != std::string::npos && target.find('/') == std::string::npos) {
        std::string op = target.substr(0, colon), arg = target.substr(colon + 1);
        // Several buttons may share a binding (a "Home" on each panel): take the first one a finger can
        // reach.
        std::vector<Button*> bound;
        for (auto* b : Scene::Current().FindObjectsOfType<Button>())
            for (auto& binding : b->onClick)
                if (binding.method == op && ArgToString(binding.arg) == arg) {
                    // The break adds a button once even when two of its bindings match.
                    bound.push_back(b);
                    break;
                }
        // The comma expression stores the outcome for the caller and returns null in one
        // statement.
        if (bound.empty()) return failed = Fail(line, "click: no active button bound to " + target), nullptr;
        for (auto* b : bound)
            if (b->interactable && Reachable(b)) return b;
        // When no candidate can be pressed, the first is returned anyway, so the later checks in
        // Click and Press can name what is in the way.
        return bound.front();
    }
    GameObject* o = FindTarget(target);
    if (!o) return failed = Fail(line, "click: no object \"" + target + "\""), nullptr;
    if (!o->ActiveInHierarchy()) return failed = Fail(line, "click: \"" + target + "\" is hidden"), nullptr;
    Selectable* button = o->GetComponent<Button>();
    if (!button) button = o->GetComponent<Toggle>();
    if (!button) failed = Fail(line, "click: \"" + target + "\" is not a button or a toggle");
    return button;
}

Driver::Outcome Driver::Press(Selectable* button, const std::string& target, int line) {
    // A real press where the button is, so whatever covers it gets the touch instead.
    auto* rect = button->gameObject->GetComponent<RectTransform>();
    // Without a rectangle there is no place to touch, so the control is worked directly. The cast
    // to Toggle holds because Clickable returns nothing but buttons and toggles.
    if (!rect) {
        if (auto* b = dynamic_cast<Button*>(button))
            b->Click();
        else
            static_cast<Toggle*>(button)->SetIsOn(!static_cast<Toggle*>(button)->IsOn());
        Frames(1);
        return Outcome::Ok;
    }
    Rect r = rect->ScreenRect();
    Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    GameObject* hit = UI::HitTest(centre);
    // Only a hit on another object counts as covered; when the test finds nothing at all, the
    // press still goes ahead.
    if (hit && hit != button->gameObject)
        return Fail(line, "click: \"" + target + "\" is covered by \"" + hit->Path() + "\"");
    // Finger 9 keeps the press apart from finger 0, which Draw uses.
    Input::FingerDown(9, centre);
    Frames(1);
    // A release away from the button presses nothing: say so rather than report a press.
    bool under = button->gameObject->ActiveInHierarchy() && rect->ScreenRect().Contains(centre);
    // The finger is lifted even when the button has moved away, so no touch stays down for the
    // next step. Whether it was under the finger is read before this, as the release itself may
    // hide or move the button.
    Input::FingerUp(9);
    Frames(1);
    if (!under) return Fail(line, "click: \"" + target + "\" moved from under the finger; nothing was pressed");
    return Outcome::Ok;
}

Driver::Outcome Driver::Set(const ScriptCommand& c, int line) {
    const auto& w = c.words;
    // Runs the setter the parser attached to the command; the value is then read back from the
    // store by its key.
    c.store();
    // The game's setters ignore values outside their range; a script must not go on believing it.
    auto v = Prefs::Store().Lookup(w[2]);
    if (!v || !SameValue(PrefJson(*v), w[3]))
        return Fail(line, "set pref " + w[2] + ": the game did not take " + w[3] + " (it holds " +
                              (v ? PrefValueText(*v) : std::string("nothing")) + ")");
    Frames(1);
    return Outcome::Ok;
}

namespace {
// One step per kind of check: empty when it holds, else what was expected and found.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string CheckService(const ScriptCommand& c) {
    const auto& w = c.words;
    const std::string& op = w[3];
    int calls = c.service->Calls(op);
    if (double(calls) != c.number)
        return "expect service " + w[2] + " " + op + ": expected " + w[4] + " calls, found " + std::to_string(calls);
    // The sixth word is optional and needs only to appear somewhere in the last argument. It is
    // looked at once the number of calls is right.
    if (w.size() == 6 && c.service->LastArgument(op).find(w[5]) == std::string::npos)
        return "expect service " + w[2] + " " + op + ": the last argument \"" + c.service->LastArgument(op) +
               "\" does not contain \"" + w[5] + "\"";
    return {};
}

std::string CheckText(const ScriptCommand& c) {
    const auto& w = c.words;
    Text* t = TextOf(FindTarget(w[2]));
    if (!t) return "expect text: no text at " + Quote(w[2]);
    // The text must match exactly, but it may sit on a child of the named object.
    if (t->GetText() != w[3])
        return "expect text " + w[2] + ": expected " + Quote(w[3]) + ", found " + Quote(t->GetText());
    return {};
}

// active, interactable and toggle: a yes or no read from the object.
std::string CheckFlag(const ScriptCommand& c) {
    const auto& w = c.words;
    const std::string& what = w[1];
    GameObject* o = FindTarget(w[2]);
    // A missing object counts as false: expecting it not to be active passes when it is gone,
    // while expecting true fails.
    if (!o) return c.want ? "expect " + what + ": no object " + Quote(w[2]) : std::string();
    bool found;
    if (what == "active") {
        found = o->ActiveInHierarchy();
    } else if (what == "interactable") {
        auto* s = o->GetComponent<Selectable>();
        // An object that exists but has no such control fails whichever answer was wanted, unlike
        // a missing object.
        if (!s) return "expect interactable: " + Quote(w[2]) + " is not a control";
        found = s->interactable;
    } else {
        auto* t = o->GetComponent<Toggle>();
        if (!t) return "expect toggle: " + Quote(w[2]) + " is not a toggle";
        found = t->IsOn();
    }
    if (found != c.want)
        return "expect " + what + " " + w[2] + ": expected " + w[3] + ", found " + (found ? "true" : "false");
    return {};
}

std::string CheckTag(const ScriptCommand& c) {
    const auto& w = c.words;
    GameObject* o = FindTarget(w[2]);
    if (!o) return "expect tag: no object " + Quote(w[2]);
    if (o->Tag() != w[3]) return "expect tag " + w[2] + ": expected " + w[3] + ", found " + Quote(o->Tag());
    return {};
}

std::string CheckCount(const ScriptCommand& c) {
    const auto& w = c.words;
    size_t found = Scene::Current().FindGameObjectsWithTag(w[2]).size();
    if (double(found) != c.number)
        return "expect count " + w[2] + ": expected " + w[3] + ", found " + std::to_string(found);
    return {};
}

std::string CheckPref(const ScriptCommand& c) {
    const auto& w = c.words;
    auto v = Prefs::Store().Lookup(w[2]);
    if (!v) {
        // The word "missing" is reserved: it holds only when nothing is stored under the key, and
        // fails for any stored value.
        if (w[3] == "missing") return {};
        return "expect pref " + w[2] + ": expected " + w[3] + ", found nothing stored";
    }
    if (w[3] == "missing" || !SameValue(PrefJson(*v), w[3]))
        return "expect pref " + w[2] + ": expected " + w[3] + ", found " + PrefValueText(*v);
    return {};
}

std::string CheckState(const ScriptCommand& c) {
    const auto& w = c.words;
    auto v = Inspect::Get(w[2]);
    // An unregistered name fails with its own message, so a misspelt name is not taken for a wrong
    // value.
    if (!v) return "expect state: nothing registered as " + Quote(w[2]);
    if (!SameValue(*v, w[3])) return "expect state " + w[2] + ": expected " + w[3] + ", found " + Json::Text(*v);
    return {};
}

std::string CheckLog(const ScriptCommand& c) {
    if (!Log::Contains(c.words[2])) return "expect log: no line contains " + Quote(c.words[2]);
    return {};
}

std::string CheckImage(const ScriptCommand& c) {
    const auto& w = c.words;
    GameObject* o = FindTarget(w[2]);
    auto* img = o ? o->GetComponent<Image>() : nullptr;
    if (!img) return "expect image: no image at " + Quote(w[2]);
    std::string found = img->sprite ? img->sprite->path : "none";
    // "none" wants no sprite; anything else is compared with the end of the path, so "star.png"
    // accepts "ui/star.png". The size test comes first because the unsigned subtraction would wrap
    // for a path shorter than the expectation.
    bool ok = w[3] == "none" ? !img->sprite
                             : found.size() >= w[3].size() &&
                                   found.compare(found.size() - w[3].size(), w[3].size(), w[3]) == 0;
    if (!ok) return "expect image " + w[2] + ": expected " + w[3] + ", found " + found;
    return {};
}

std::string CheckSlider(const ScriptCommand& c) {
    const auto& w = c.words;
    GameObject* o = FindTarget(w[2]);
    auto* s = o ? o->GetComponent<Slider>() : nullptr;
    if (!s) return "expect slider: no slider at " + Quote(w[2]);
    // The tolerance is a fixed 0.001 at any size: an expected 0.5 accepts 0.4995.
    if (std::fabs(s->Value() - c.number) > 1e-3)
        return "expect slider " + w[2] + ": expected " + w[3] + ", found " + std::to_string(s->Value());
    return {};
}

// Maps the word after "expect" to its check. CheckFlag stands under three names and reads that
// word again to choose what to look at.
const std::pair<std::string_view, std::string (*)(const ScriptCommand&)> CHECKS[] = {
    {"service", CheckService}, {"text", CheckText},   {"active", CheckFlag}, {"interactable", CheckFlag},
    {"toggle", CheckFlag},     {"tag", CheckTag},     {"count", CheckCount}, {"pref", CheckPref},
    {"state", CheckState},     {"log", CheckLog},     {"image", CheckImage}, {"slider", CheckSlider},
};
} // namespace

// Returns the reason for a failure without recording it; Execute passes it to Fail, which adds the
// script's name and line.
std::string Driver::Check(const ScriptCommand& c) {
    const auto& w = c.words;
    if (c.kind != ScriptCommand::Kind::Expect) return "not a check: " + (w.empty() ? std::string() : w[0]);
    for (auto& [what, check] : CHECKS)
        if (w[1] == what) return check(c);
    return CheckSlider(c); // the reader lets no other kind through
}

nlohmann::json Driver::Dump() {
    using nlohmann::json;
    json out;
    json objects = json::array();
    // Maps an object's path to its text for quick reading. Only a text on the object itself is
    // listed, not one on a child as TextOf would find.
    json texts = json::object();
    for (GameObject* o : Scene::Current().AllObjects()) {
        if (!o) continue;
        json j;
        j["path"] = o->Path();
        j["name"] = o->Name();
        j["tag"] = o->Tag();
        j["active"] = o->ActiveInHierarchy();
        j["position"] = Json::From(o->Position());
        json comps = json::object();
        for (auto& c : o->Components()) {
            json cj = json::object();
            // Each component fills in its own object, which is then stored under its type name.
            c->Dump(cj);
            comps[c->TypeName()] = cj;
        }
        j["components"] = comps;
        objects.push_back(j);
        if (auto* t = o->GetComponent<Text>()) texts[o->Path()] = t->GetText();
    }
    out["objects"] = objects;
    out["texts"] = texts;
    // Preferences go through the same conversion as the checks, so a dumped value is what a
    // script's expectation is compared with.
    json prefs = json::object();
    for (auto& [key, value] : Prefs::Store().All())
        prefs[key] = PrefJson(value);
    out["prefs"] = prefs;
    out["state"] = Inspect::All();
    json log = json::array();
    for (auto& l : Log::Lines())
        log.push_back(l.text);
    out["log"] = log;
    return out;
}
