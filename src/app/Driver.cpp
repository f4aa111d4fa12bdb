#include "app/Driver.h"

#include "platform/Behaviour.h"
#include "platform/Input.h"
#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "progress/PlayerData.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

bool ParseBool(const std::string& s, bool& out) {
    if (s == "true") return out = true, true;
    if (s == "false") return out = false, true;
    return false;
}

bool ParsePoint(const std::string& s, double& x, double& y) {
    auto comma = s.find(',');
    if (comma == std::string::npos) return false;
    return ParseNumber(s.substr(0, comma), x) && ParseNumber(s.substr(comma + 1), y);
}

GameObject* FindTarget(const std::string& target) {
    Scene& scene = Scene::Current();
    if (GameObject* o = scene.Find(target)) return o;
    return scene.FindIncludingInactive(target);
}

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
        return found.is_string() && found.get<std::string>() == expected;
    }
    if (found.is_number() && want.is_number())
        return std::fabs(found.get<double>() - want.get<double>()) <=
               1e-4 * std::max(1.0, std::fabs(want.get<double>()));
    if (found.is_string() && !want.is_string()) return found.get<std::string>() == expected;
    return found == want;
}

nlohmann::json PrefJson(const PrefValue& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* b = std::get_if<bool>(&v)) return *b;
    return std::get<double>(v);
}
} // namespace

bool SplitWords(const std::string& line, std::vector<std::string>& out, std::string& error) {
    out.clear();
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i >= n || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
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
        out.push_back(std::move(word));
    }
    return true;
}

Driver::Driver(Engine& engine, double frameTime) : engine(engine), frameTime(frameTime) {}

void Driver::Frames(int n) {
    for (int i = 0; i < n && !engine.quitRequested; ++i)
        engine.Frame(frameTime);
}

int Driver::RunFile(const std::string& path) {
    auto text = Resources::ReadText(path);
    if (!text) {
        scriptError = path + ": cannot read the script";
        std::fprintf(stderr, "%s\n", scriptError.c_str());
        return 2;
    }
    return Run(*text, path);
}

int Driver::Run(const std::string& scriptText, const std::string& scriptName) {
    name = scriptName;
    failures.clear();
    scriptError.clear();
    quit = false;
    std::istringstream in(scriptText);
    std::string line;
    int lineNo = 0;
    while (!quit && std::getline(in, line)) {
        ++lineNo;
        std::vector<std::string> words;
        std::string err;
        if (!SplitWords(line, words, err)) {
            Error(lineNo, err);
            break;
        }
        if (words.empty()) continue;
        if (Command(words, lineNo) == Outcome::Error) break;
    }
    if (!scriptError.empty()) return 2;
    return failures.empty() ? 0 : 1;
}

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

Driver::Outcome Driver::Command(const std::vector<std::string>& w, int line) {
    const std::string& cmd = w[0];
    // More frames than a count holds is an error, not a count that wraps round.
    constexpr double MAX_FRAMES = 2147483647;
    if (cmd == "wait") {
        double s;
        if (w.size() != 2 || !ParseNumber(w[1], s) || s < 0) return Error(line, "usage: wait SECONDS");
        if (std::round(s / frameTime) > MAX_FRAMES)
            return Error(line, "wait: " + w[1] + " seconds is too long");
        Frames(int(std::round(s / frameTime)));
        return Outcome::Ok;
    }
    if (cmd == "frames") {
        double n;
        if (w.size() != 2 || !ParseNumber(w[1], n) || n < 0 || n != std::floor(n))
            return Error(line, "usage: frames N");
        if (n > MAX_FRAMES) return Error(line, "frames: " + w[1] + " frames are too many");
        Frames(int(n));
        return Outcome::Ok;
    }
    if (cmd == "touch" || cmd == "touch2") return Touch(cmd == "touch" ? 0 : 1, w, 1, line);
    if (cmd == "draw") {
        if (w.size() < 3) return Error(line, "usage: draw X1,Y1 X2,Y2 ...");
        Camera* cam = Camera::Main();
        if (!cam) return Fail(line, "draw: there is no main camera");
        std::vector<Vec2> pts;
        for (size_t i = 1; i < w.size(); ++i) {
            double x, y;
            if (!ParsePoint(w[i], x, y)) return Error(line, "draw: \"" + w[i] + "\" is not a point X,Y");
            Vec3 s = cam->WorldToScreenPoint({float(x), float(y), 0});
            pts.push_back({s.x, s.y});
        }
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
    if (cmd == "click") {
        if (w.size() != 2) return Error(line, "usage: click TARGET");
        return Click(w[1], line);
    }
    if (cmd == "call") {
        if (w.size() != 3 && w.size() != 4) return Error(line, "usage: call TARGET METHOD [ARG]");
        GameObject* o = FindTarget(w[1]);
        if (!o) return Fail(line, "call: no object \"" + w[1] + "\"");
        Arg arg;
        if (w.size() == 4) {
            double n;
            bool b;
            if (ParseBool(w[3], b))
                arg = b;
            else if (ParseNumber(w[3], n) && w[3].find_first_of(".eE") == std::string::npos &&
                     std::fabs(n) < 2e9)
                arg = int(n);
            else if (ParseNumber(w[3], n))
                arg = float(n);
            else
                arg = w[3];
        }
        if (o->SendMessage(w[2], arg) == 0)
            return Fail(line, "call: nothing on \"" + w[1] + "\" offers " + w[2]);
        Frames(1);
        return Outcome::Ok;
    }
    if (cmd == "back") {
        if (w.size() != 1) return Error(line, "usage: back");
        Input::PressBack();
        Frames(1);
        return Outcome::Ok;
    }
    if (cmd == "set") return Set(w, line);
    if (cmd == "service") return Service(w, line);
    if (cmd == "expect") return Expect(w, line);
    if (cmd == "dump") {
        if (w.size() != 2) return Error(line, "usage: dump FILE");
        std::ofstream out(w[1]);
        out << Dump().dump(2) << "\n";
        if (!out) return Fail(line, "dump: cannot write " + w[1]);
        return Outcome::Ok;
    }
    if (cmd == "screenshot") {
        if (w.size() != 2) return Error(line, "usage: screenshot FILE");
        RenderSystem* render = RenderSystem::Current();
        if (!render) return Fail(line, "screenshot: nothing is drawn (no renderer)");
        render->ForceRedraw();
        render->Render();
        auto png = EncodePng(render->Capture());
        if (png.empty() || !WriteFile(w[1], png)) return Fail(line, "screenshot: cannot write " + w[1]);
        return Outcome::Ok;
    }
    if (cmd == "quit") {
        quit = true;
        return Outcome::Ok;
    }
    return Error(line, "unknown command \"" + cmd + "\"");
}

Driver::Outcome Driver::Touch(int finger, const std::vector<std::string>& w, size_t at, int line) {
    if (w.size() <= at) return Error(line, "usage: touch down|move X Y, touch up");
    const std::string& phase = w[at];
    if (phase == "up") {
        if (w.size() != at + 1) return Error(line, "usage: touch up");
        Input::FingerUp(finger);
    } else if (phase == "down" || phase == "move") {
        double x, y;
        if (w.size() != at + 3 || !ParseNumber(w[at + 1], x) || !ParseNumber(w[at + 2], y))
            return Error(line, "usage: touch " + phase + " X Y");
        if (phase == "down")
            Input::FingerDown(finger, {float(x), float(y)});
        else
            Input::FingerMove(finger, {float(x), float(y)});
    } else {
        return Error(line, "touch: unknown phase \"" + phase + "\"");
    }
    Frames(1);
    return Outcome::Ok;
}

namespace {
bool Reachable(Button* b) {
    auto* rect = b->gameObject->GetComponent<RectTransform>();
    if (!rect) return true;
    Rect r = rect->ScreenRect();
    return UI::HitTest({r.x + r.w / 2, r.y + r.h / 2}) == b->gameObject;
}
} // namespace

Driver::Outcome Driver::Click(const std::string& target, int line) {
    // A button, or a toggle by name: either is pressed with a real touch.
    Selectable* button = nullptr;
    auto colon = target.find(':');
    if (colon != std::string::npos && target.find('/') == std::string::npos) {
        std::string op = target.substr(0, colon), arg = target.substr(colon + 1);
        // Several buttons may share a binding (a "Home" on each panel): take the first one a finger can
        // reach.
        std::vector<Button*> bound;
        for (auto* b : Scene::Current().FindObjectsOfType<Button>())
            for (auto& binding : b->onClick)
                if (binding.method == op && ArgToString(binding.arg) == arg) {
                    bound.push_back(b);
                    break;
                }
        if (bound.empty()) return Fail(line, "click: no active button bound to " + target);
        button = bound.front();
        for (auto* b : bound)
            if (b->interactable && Reachable(b)) {
                button = b;
                break;
            }
    } else {
        GameObject* o = FindTarget(target);
        if (!o) return Fail(line, "click: no object \"" + target + "\"");
        if (!o->ActiveInHierarchy()) return Fail(line, "click: \"" + target + "\" is hidden");
        button = o->GetComponent<Button>();
        if (!button) button = o->GetComponent<Toggle>();
        if (!button) return Fail(line, "click: \"" + target + "\" is not a button or a toggle");
    }
    if (!button->interactable) return Fail(line, "click: \"" + target + "\" is not interactable");
    // A real press where the button is, so whatever covers it gets the touch instead.
    auto* rect = button->gameObject->GetComponent<RectTransform>();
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
    if (hit && hit != button->gameObject)
        return Fail(line, "click: \"" + target + "\" is covered by \"" + hit->Path() + "\"");
    Input::FingerDown(9, centre);
    Frames(1);
    Input::FingerUp(9);
    Frames(1);
    return Outcome::Ok;
}

Driver::Outcome Driver::Set(const std::vector<std::string>& w, int line) {
    if (w.size() != 4 || w[1] != "pref") return Error(line, "usage: set pref KEY VALUE");
    std::string why;
    if (!PlayerData::SetStoredValue(w[2], w[3], why)) return Error(line, "set pref: " + why);
    // The game's setters ignore values outside their range; a script must not go on believing it.
    auto v = Prefs::Store().Lookup(w[2]);
    if (!v || !SameValue(PrefJson(*v), w[3]))
        return Fail(line, "set pref " + w[2] + ": the game did not take " + w[3] + " (it holds " +
                              (v ? PrefValueText(*v) : std::string("nothing")) + ")");
    Frames(1);
    return Outcome::Ok;
}

Driver::Outcome Driver::Expect(const std::vector<std::string>& w, int line) {
    if (w.size() < 3) return Error(line, "usage: expect WHAT ...");
    const std::string& what = w[1];
    auto need = [&](size_t n) { return w.size() == n; };
    auto quote = [](const std::string& s) { return "\"" + s + "\""; };

    if (what == "service") return ExpectService(w, line);
    if (what == "text") {
        if (!need(4)) return Error(line, "usage: expect text TARGET \"VALUE\"");
        GameObject* o = FindTarget(w[2]);
        Text* t = TextOf(o);
        if (!t) return Fail(line, "expect text: no text at " + quote(w[2]));
        if (t->GetText() != w[3])
            return Fail(line, "expect text " + w[2] + ": expected " + quote(w[3]) + ", found " +
                                  quote(t->GetText()));
        return Outcome::Ok;
    }
    if (what == "active" || what == "interactable" || what == "toggle") {
        bool want;
        if (!need(4) || !ParseBool(w[3], want))
            return Error(line, "usage: expect " + what + " TARGET true|false");
        GameObject* o = FindTarget(w[2]);
        if (!o) return want ? Fail(line, "expect " + what + ": no object " + quote(w[2])) : Outcome::Ok;
        bool found;
        if (what == "active") {
            found = o->ActiveInHierarchy();
        } else if (what == "interactable") {
            auto* s = o->GetComponent<Selectable>();
            if (!s) return Fail(line, "expect interactable: " + quote(w[2]) + " is not a control");
            found = s->interactable;
        } else {
            auto* t = o->GetComponent<Toggle>();
            if (!t) return Fail(line, "expect toggle: " + quote(w[2]) + " is not a toggle");
            found = t->IsOn();
        }
        if (found != want)
            return Fail(line, "expect " + what + " " + w[2] + ": expected " + w[3] + ", found " +
                                  (found ? "true" : "false"));
        return Outcome::Ok;
    }
    if (what == "tag") {
        if (!need(4)) return Error(line, "usage: expect tag TARGET TAG");
        GameObject* o = FindTarget(w[2]);
        if (!o) return Fail(line, "expect tag: no object " + quote(w[2]));
        if (o->Tag() != w[3])
            return Fail(line, "expect tag " + w[2] + ": expected " + w[3] + ", found " + quote(o->Tag()));
        return Outcome::Ok;
    }
    if (what == "count") {
        double n;
        if (!need(4) || !ParseNumber(w[3], n)) return Error(line, "usage: expect count TAG N");
        size_t found = Scene::Current().FindGameObjectsWithTag(w[2]).size();
        if (double(found) != n)
            return Fail(line,
                        "expect count " + w[2] + ": expected " + w[3] + ", found " + std::to_string(found));
        return Outcome::Ok;
    }
    if (what == "pref") {
        if (!need(4)) return Error(line, "usage: expect pref KEY VALUE");
        auto v = Prefs::Store().Lookup(w[2]);
        if (!v) {
            if (w[3] == "missing") return Outcome::Ok;
            return Fail(line, "expect pref " + w[2] + ": expected " + w[3] + ", found nothing stored");
        }
        if (w[3] == "missing" || !SameValue(PrefJson(*v), w[3]))
            return Fail(line, "expect pref " + w[2] + ": expected " + w[3] + ", found " + PrefValueText(*v));
        return Outcome::Ok;
    }
    if (what == "state") {
        if (!need(4)) return Error(line, "usage: expect state NAME VALUE");
        auto v = Inspect::Get(w[2]);
        if (!v) return Fail(line, "expect state: nothing registered as " + quote(w[2]));
        if (!SameValue(*v, w[3]))
            return Fail(line, "expect state " + w[2] + ": expected " + w[3] + ", found " + v->dump());
        return Outcome::Ok;
    }
    if (what == "log") {
        if (!need(3)) return Error(line, "usage: expect log \"TEXT\"");
        if (!Log::Contains(w[2])) return Fail(line, "expect log: no line contains " + quote(w[2]));
        return Outcome::Ok;
    }
    if (what == "image") {
        if (!need(4)) return Error(line, "usage: expect image TARGET SPRITE");
        GameObject* o = FindTarget(w[2]);
        auto* img = o ? o->GetComponent<Image>() : nullptr;
        if (!img) return Fail(line, "expect image: no image at " + quote(w[2]));
        std::string found = img->sprite ? img->sprite->path : "none";
        bool ok = w[3] == "none" ? !img->sprite
                                 : found.size() >= w[3].size() &&
                                       found.compare(found.size() - w[3].size(), w[3].size(), w[3]) == 0;
        if (!ok) return Fail(line, "expect image " + w[2] + ": expected " + w[3] + ", found " + found);
        return Outcome::Ok;
    }
    if (what == "slider") {
        double want;
        if (!need(4) || !ParseNumber(w[3], want)) return Error(line, "usage: expect slider TARGET VALUE");
        GameObject* o = FindTarget(w[2]);
        auto* s = o ? o->GetComponent<Slider>() : nullptr;
        if (!s) return Fail(line, "expect slider: no slider at " + quote(w[2]));
        if (std::fabs(s->Value() - want) > 1e-3)
            return Fail(line, "expect slider " + w[2] + ": expected " + w[3] + ", found " +
                                  std::to_string(s->Value()));
        return Outcome::Ok;
    }
    return Error(line, "expect: unknown check \"" + what + "\"");
}

// Platform services: "service NAME WORDS..." drives a scripted service (then one
// frame, so its notices reach the game); "expect service NAME OPERATION COUNT
// [TEXT]" checks how often the game called an operation and its last argument.
namespace {
std::string ScriptedServiceList() {
    std::string list;
    for (auto& n : Services::ScriptedNames())
        list += (list.empty() ? "" : ", ") + n;
    return list.empty() ? "none (the desktop services are installed)" : list;
}
} // namespace

Driver::Outcome Driver::Service(const std::vector<std::string>& w, int line) {
    if (w.size() < 3) return Error(line, "usage: service NAME WORDS...");
    ScriptedService* service = Services::FindScripted(w[1]);
    if (!service)
        return Error(line,
                     "service: no scripted service \"" + w[1] + "\"; there are " + ScriptedServiceList());
    std::string why = service->Command({w.begin() + 2, w.end()});
    if (!why.empty()) return Error(line, "service " + w[1] + ": " + why);
    Frames(1);
    return Outcome::Ok;
}

Driver::Outcome Driver::ExpectService(const std::vector<std::string>& w, int line) {
    double count;
    if ((w.size() != 5 && w.size() != 6) || !ParseNumber(w[4], count) || count < 0)
        return Error(line, "usage: expect service NAME OPERATION COUNT [\"TEXT\"]");
    ScriptedService* service = Services::FindScripted(w[2]);
    if (!service)
        return Error(line, "expect service: no scripted service \"" + w[2] + "\"; there are " +
                               ScriptedServiceList());
    const std::string& op = w[3];
    int calls = service->Calls(op);
    if (double(calls) != count)
        return Fail(line, "expect service " + w[2] + " " + op + ": expected " + w[4] + " calls, found " +
                              std::to_string(calls));
    if (w.size() == 6 && service->LastArgument(op).find(w[5]) == std::string::npos)
        return Fail(line, "expect service " + w[2] + " " + op + ": the last argument \"" +
                              service->LastArgument(op) + "\" does not contain \"" + w[5] + "\"");
    return Outcome::Ok;
}

nlohmann::json Driver::Dump() {
    using nlohmann::json;
    json out;
    json objects = json::array();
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
            c->Dump(cj);
            comps[c->TypeName()] = cj;
        }
        j["components"] = comps;
        objects.push_back(j);
        if (auto* t = o->GetComponent<Text>()) texts[o->Path()] = t->GetText();
    }
    out["objects"] = objects;
    out["texts"] = texts;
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
