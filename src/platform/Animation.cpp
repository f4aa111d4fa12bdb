// Animation controllers from data: parameters, states with clips, transitions on
// parameter conditions (from the current state or from any state), keyframed
// tracks for sprite, scale, position, rotation, colour and alpha.
#include "platform/Animation.h"

#include "platform/LiveList.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Resources.h"
#include "platform/UI.h"

#include <algorithm>
#include <cmath>
#include <set>

TWINKISS_COMPONENT(Animator);

namespace {
// Rotation keys are in degrees; the quaternion is built from radians.
constexpr float DEG = 3.14159265358979f / 180;
// The most recently created system, or null.
AnimationSystem* g_animation = nullptr;

enum class Prop { Sprite, Scale, Position, Rotation, Colour, Alpha };

// What `v` holds depends on the track: x and y for scale and position, four channels for colour,
// and v[0] alone for rotation and alpha. The last default is 1 so that a colour given as three
// numbers is opaque.
struct Key {
    float t = 0;
    float v[4] = {0, 0, 0, 1};
    SpriteRef sprite;
};

// After parsing, the keys are in time order and there is at least one; Apply relies on both.
struct Track {
    std::string path; // child of the animated object ("" = the object itself)
    Prop prop = Prop::Scale;
    std::vector<Key> keys;
    int slot = 0; // the animator's binding of (path, prop), resolved when parsed
};

// The defaults are also what a state without a usable clip gets: one second, looping, with no
// tracks.
struct Clip {
    float length = 1;
    bool loop = true;
    std::vector<Track> tracks;
};

enum class Op { Equals, NotEquals, Greater, Less };
// Bools are compared as 0 and 1, so both kinds of parameter share these operators. `param` serves
// the parsing only; Holds goes by `index`.
struct Condition {
    std::string param;
    int index = -1; // into the parameter values, resolved when parsed
    Op op = Op::Equals;
    int value = 0;
};

// `to` is a valid state index in every transition that ParseTransitions keeps.
struct Transition {
    int to = -1;
    std::vector<Condition> conditions;
    bool exitTime = false; // only once the clip has played through
    bool toSelf = false;   // any-state transitions: may restart the current state
};

struct State {
    std::string name;
    Clip clip;
    std::vector<Transition> transitions;
};

struct Param {
    bool isBool = false;
    int value = 0;
};

// A parsed controller: shared by every animator that names the same file, never
// changed after parsing (each animator keeps its own parameter values and time).
struct Controller {
    std::string source;
    std::map<std::string, Param> params; // with their defaults
    // Names resolved at load: frames index parameter values and bindings directly.
    std::map<std::string, int> paramIndex; // in name order
    std::vector<Param> defaults;           // by index
    // Two clips that animate the same property of the same child share one slot, and so one
    // captured resting value. The map grows while clips are parsed; each animator sizes its
    // bindings by it afterwards.
    std::map<std::pair<std::string, Prop>, int> slots;
    std::vector<State> states;
    std::vector<Transition> any;
    int defaultState = -1;
    // Mutable because animators hold the controller as const.
    mutable std::set<std::string> reported; // problems in the data, logged once
    void Report(const std::string& what) const {
        if (reported.insert(what).second) Log::Error(source + ": " + what);
    }
    // With duplicate names the first state wins; -1 means there is none.
    int StateIndex(const std::string& name) const {
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == name) return int(i);
        return -1;
    }
    void Parse(const nlohmann::json& data);
    Clip ParseClip(const nlohmann::json& c);
    std::vector<Transition> ParseTransitions(const nlohmann::json& list);
};

bool ParseProp(const std::string& s, Prop& p) {
    static const std::pair<const char*, Prop> names[] = {
        {"sprite", Prop::Sprite},     {"scale", Prop::Scale},  {"position", Prop::Position},
        {"rotation", Prop::Rotation}, {"color", Prop::Colour}, {"alpha", Prop::Alpha}};
    // On a match the comma expression sets `p` and returns true; an unknown name leaves `p`
    // untouched.
    for (auto& [n, v] : names)
        if (s == n) return p = v, true;
    return false;
}

std::shared_ptr<const Controller> ControllerFile(const std::string& path) {
    // Failures are remembered too (null): one error line per path.
    static std::map<std::string, std::shared_ptr<const Controller>> cache;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    // Puts a null entry in the cache before the file is read, which is what the early return below
    // leaves behind. References into a std::map stay valid, so `slot` can be filled at the end.
    auto& slot = cache[path];
    auto j = Resources::ReadJson(path, "animation controller");
    if (!j) return nullptr;
    auto c = std::make_shared<Controller>();
    c->source = path;
    c->Parse(*j);
    return slot = std::move(c);
}
} // namespace

// `values` runs parallel to the controller's defaults and `bindings` to its slots; Load sizes
// both, and the indexes resolved at parsing go straight into them.
struct Animator::Impl {
    std::string source;
    std::shared_ptr<const Controller> controller; // null: none loaded
    std::vector<Param> values;                    // this animator's, by parameter index
    // -1 means no state: Apply and Tick then do nothing.
    int current = -1;
    // Keeps growing past the clip's length in a looping state, and Apply wraps it for display.
    // That lets an exitTime transition see that a loop has played through once.
    float time = 0;
    mutable std::set<std::string> reported; // unknown names already logged
    // Holds how the target looked before this track first wrote to it. Scale, position and
    // rotation keys are relative to that pose, so one clip fits objects placed and sized
    // differently.
    struct Binding {
        ObjectRef target;
        bool captured = false;
        Vec3 pos{}, scale{1, 1, 1};
        Quat rot{};
        Vec2 anchored{};
        Color colour{};
        SpriteRef sprite;
        // The last value written, so unchanged values never touch the transform.
        float last[4] = {NAN, NAN, NAN, NAN};
        // Compared but never dereferenced.
        Sprite* lastSprite = nullptr;
        // True while the track's value is on the target; Restore leaves alone what was not
        // written.
        bool wrote = false;
    };
    std::vector<Binding> bindings; // by track slot

    void Report(const std::string& what) const {
        if (reported.insert(what).second) Log::Error(source + ": " + what);
    }
    // The pointer leads into `values`, so it is good only until Load fills them again.
    Param* Find(const std::string& name) {
        if (!controller) return nullptr;
        auto it = controller->paramIndex.find(name);
        return it == controller->paramIndex.end() ? nullptr : &values[size_t(it->second)];
    }
    // Asking with the wrong type counts as a failure, as an unknown name does: it is logged once
    // per message and gives null, and the setters then change nothing.
    Param* FindParam(const std::string& name, bool wantBool) {
        Param* p = Find(name);
        if (!p) {
            Report("unknown animator parameter \"" + name + "\"");
            return nullptr;
        }
        if (p->isBool != wantBool) {
            Report("animator parameter \"" + name + "\" is " + (p->isBool ? "a bool" : "an int"));
            return nullptr;
        }
        return p;
    }
    const std::vector<State>& States() const {
        // Lets callers take a reference even when no controller was loaded.
        static const std::vector<State> none;
        return controller ? controller->states : none;
    }
    // All conditions have to hold. A transition with neither conditions nor exitTime therefore
    // holds at once and fires on the next tick.
    bool Holds(const Transition& tr) const {
        // With a clip of 0.5 seconds this refuses at 0.4 and lets through from 0.5 on, in looping
        // clips too.
        if (tr.exitTime && (current < 0 || time < States()[size_t(current)].clip.length)) return false;
        for (auto& c : tr.conditions) {
            int v = values[size_t(c.index)].value;
            bool ok = c.op == Op::Equals      ? v == c.value
                      : c.op == Op::NotEquals ? v != c.value
                      : c.op == Op::Greater   ? v > c.value
                                              : v < c.value;
            if (!ok) return false;
        }
        return true;
    }
    void Enter(GameObject* self, int state);
    void Apply(GameObject* self);
    GameObject* Target(GameObject* self, Binding& b, const std::string& path);
    void Capture(Binding& b, GameObject* t, Prop p);
    void Restore(Prop prop, Binding& b);
};

// A value of the wrong type is ignored and the key keeps its defaults.
static void ReadKeyValue(const nlohmann::json& v, Prop prop, Key& k) {
    if (prop == Prop::Sprite) {
        if (v.is_string()) k.sprite = LoadSpriteOrPlaceholder(v);
        return;
    }
    if (v.is_number()) {
        float f = v.get<float>();
        // One number stands for all three: a scale of 2 is 2,2,2 and a colour of 0.5 is an opaque
        // grey.
        k.v[0] = k.v[1] = k.v[2] = f;
        // For a position, a single number moves along x only: 5 is 5,0,0.
        if (prop == Prop::Position) k.v[1] = k.v[2] = 0;
        return;
    }
    if (v.is_array())
        for (size_t i = 0; i < v.size() && i < 4; ++i)
            if (v[i].is_number()) k.v[i] = v[i].get<float>();
    if (prop == Prop::Colour && v.is_string()) {
        Color c = Json::ToColor(v);
        k.v[0] = c.r, k.v[1] = c.g, k.v[2] = c.b, k.v[3] = c.a;
    }
}

// A clip may use the shorthand names, a list of frames and full tracks side by side; all three go
// through addTrack.
Clip Controller::ParseClip(const nlohmann::json& c) {
    Clip clip;
    if (!c.is_object()) return clip;
    // The latest key time over all tracks, used as the length when the clip gives none.
    float maxT = 0;
    auto addTrack = [&](const std::string& path, Prop prop, const nlohmann::json& keys) {
        Track t;
        t.path = path;
        t.prop = prop;
        // emplace adds the pair only if it is new. The first pair gets 0 and the next 1, and a
        // pair met before gives back its old number, so slots already stored in tracks stay right.
        t.slot = slots.emplace(std::make_pair(path, prop), int(slots.size())).first->second;
        if (!keys.is_array()) {
            Report("animation track keys must be a list");
            return;
        }
        for (auto& kj : keys) {
            if (!kj.is_object()) continue;
            Key k;
            k.t = kj.value("t", kj.value("time", 0.0f));
            ReadKeyValue(kj.value("value", nlohmann::json()), prop, k);
            t.keys.push_back(k);
            maxT = std::max(maxT, k.t);
        }
        // Stable, so keys at the same time keep their order in the data, which allows a jump: with
        // keys 1 and then 0 both at 0.5, the value runs up to 1 and is 0 from 0.5 on.
        std::stable_sort(t.keys.begin(), t.keys.end(), [](const Key& a, const Key& b) { return a.t < b.t; });
        // Tracks without keys are dropped because Apply reads the first key without checking.
        if (!t.keys.empty()) clip.tracks.push_back(std::move(t));
    };
    static const char* shorthand[] = {"sprite", "scale", "position", "rotation", "color", "alpha"};
    for (auto* name : shorthand)
        if (c.contains(name)) {
            Prop p = Prop::Sprite; // every shorthand name is a property
            ParseProp(name, p);
            addTrack(c.value("target", std::string()), p, c[name]);
        }
    if (auto it = c.find("frames"); it != c.end() && it->is_array() && !it->empty()) {
        // The lower limit keeps a rate of zero or less from dividing by zero below.
        float fps = std::max(0.001f, c.value("fps", 10.0f));
        nlohmann::json keys = nlohmann::json::array();
        for (size_t i = 0; i < it->size(); ++i)
            keys.push_back({{"t", float(i) / fps}, {"value", (*it)[i]}});
        addTrack(c.value("target", std::string()), Prop::Sprite, keys);
        // The last frame needs its own share of time. Four frames at 10 per second have keys at 0,
        // 0.1, 0.2 and 0.3; without this line the clip would end at 0.3, just as the last one
        // appears, instead of 0.4.
        maxT = std::max(maxT, float(it->size()) / fps);
    }
    if (auto it = c.find("tracks"); it != c.end() && it->is_array())
        for (auto& tj : *it) {
            Prop p;
            if (!tj.is_object() || !ParseProp(tj.value("property", std::string()), p)) {
                Report("animation track with an unknown property: " + tj.dump());
                // Only the faulty track is left out; the rest of the clip still plays.
                continue;
            }
            addTrack(tj.value("target", std::string()), p, tj.value("keys", nlohmann::json()));
        }
    // Never zero, since Apply divides by it through fmod. A single key at 0 would otherwise give
    // an empty clip.
    clip.length = std::max(1e-4f, c.value("length", maxT));
    clip.loop = c.value("loop", true);
    return clip;
}

// Needs the states and paramIndex to be complete, because names are turned into indexes here. What
// cannot be resolved is reported and left out.
std::vector<Transition> Controller::ParseTransitions(const nlohmann::json& list) {
    std::vector<Transition> out;
    if (!list.is_array()) return out;
    for (auto& tj : list) {
        if (!tj.is_object()) continue;
        Transition tr;
        std::string to = tj.value("to", std::string());
        tr.to = StateIndex(to);
        if (tr.to < 0) {
            Report("transition to unknown state \"" + to + "\"");
            continue;
        }
        tr.exitTime = tj.value("exitTime", false);
        tr.toSelf = tj.value("toSelf", false);
        bool bad = false;
        for (auto& cj : tj.value("conditions", nlohmann::json::array())) {
            Condition c;
            c.param = cj.value("param", std::string());
            auto p = paramIndex.find(c.param);
            if (p == paramIndex.end()) {
                Report("transition condition on unknown parameter \"" + c.param + "\"");
                // Drops the whole transition: without the unknown condition it would fire more
                // easily than the data asks for. The loop goes on so that further unknown names
                // are reported too.
                bad = true;
                continue;
            }
            c.index = p->second;
            auto num = [&](const nlohmann::json& v) { return Json::ToInt(v); };
            // One operator per condition; when several are given, the first in this order counts.
            if (cj.contains("equals"))
                c.op = Op::Equals, c.value = num(cj["equals"]);
            else if (cj.contains("notEquals"))
                c.op = Op::NotEquals, c.value = num(cj["notEquals"]);
            else if (cj.contains("greater"))
                c.op = Op::Greater, c.value = num(cj["greater"]);
            else if (cj.contains("less"))
                c.op = Op::Less, c.value = num(cj["less"]);
            else
                c.op = Op::Equals, c.value = 1; // a bare bool condition means "is true"
            tr.conditions.push_back(c);
        }
        if (!bad) out.push_back(std::move(tr));
    }
    return out;
}

// The order matters: parameters come first because conditions refer to them, then all states, and
// only then the transitions, which may lead to a state further down the list.
void Controller::Parse(const nlohmann::json& data) {
    static const nlohmann::json noClips = nlohmann::json::object();
    auto clipsIt = data.find("clips");
    const nlohmann::json& clips = clipsIt != data.end() && clipsIt->is_object() ? *clipsIt : noClips;
    auto addParam = [&](const std::string& name, const nlohmann::json& p) {
        Param prm;
        // A parameter may be written short, where `true` declares a bool and 3 an int that start
        // at that value, or as an object with "type" and "default".
        std::string type =
            p.is_object() ? p.value("type", std::string("int")) : (p.is_boolean() ? "bool" : "int");
        prm.isBool = type == "bool";
        nlohmann::json def = p.is_object() ? p.value("default", nlohmann::json()) : p;
        if (def.is_boolean())
            prm.value = def.get<bool>();
        else if (def.is_number())
            prm.value = Json::ToInt(def);
        params[name] = prm;
    };
    if (auto it = data.find("parameters"); it != data.end()) {
        if (it->is_object())
            for (auto& [name, p] : it->items())
                addParam(name, p);
        else if (it->is_array())
            for (auto& p : *it)
                if (p.is_object() && p.contains("name")) addParam(p["name"].get<std::string>(), p);
    }
    // Walks the map in name order, so both the indexes and the defaults follow the names and not
    // the order in the data.
    for (auto& [name, prm] : params) {
        paramIndex[name] = int(defaults.size());
        defaults.push_back(prm);
    }
    static const nlohmann::json noStates = nlohmann::json::array();
    auto statesIt = data.find("states");
    const nlohmann::json& stateList = statesIt != data.end() && statesIt->is_array() ? *statesIt : noStates;
    for (auto& sj : stateList) {
        State s;
        s.name = sj.value("name", std::string());
        auto cj = sj.value("clip", nlohmann::json());
        if (cj.is_string()) {
            // Each state parses its own copy of a named clip, so two states that name the same
            // clip share no tracks, only slots.
            if (auto named = clips.find(cj.get<std::string>()); named != clips.end())
                s.clip = ParseClip(*named);
            else
                Report("state \"" + s.name + "\" names unknown clip " + cj.dump());
        } else {
            s.clip = ParseClip(cj);
        }
        states.push_back(std::move(s));
    }
    // The loop above added exactly one state per list element, so both can be walked with the same
    // index.
    for (size_t i = 0; i < stateList.size(); ++i)
        states[i].transitions = ParseTransitions(stateList[i].value("transitions", nlohmann::json()));
    any = ParseTransitions(data.value("anyState", nlohmann::json()));
    std::string start = data.value("defaultState", std::string());
    // Without a name the first state is the start, and an unknown name falls back to it as well
    // after being reported. -1 remains only when there are no states.
    defaultState = start.empty() ? (states.empty() ? -1 : 0) : StateIndex(start);
    if (!start.empty() && defaultState < 0) Report("unknown default state \"" + start + "\"");
    if (defaultState < 0 && !states.empty()) defaultState = 0;
}

GameObject* Animator::Impl::Target(GameObject* self, Binding& b, const std::string& path) {
    // The child is looked up by path once and then found through the handle. While it is missing,
    // the search is repeated on each call, though the error is logged only once.
    if (GameObject* t = b.target.Get()) return t;
    GameObject* t = path.empty() ? self : self->FindChild(path);
    if (!t) Report("animated object \"" + path + "\" not found under " + self->Path());
    b.target = t;
    return t;
}

// Has to run before the first write: a pose taken in the middle of an animation would be used as
// the resting pose, and offsets would pile up on it.
void Animator::Impl::Capture(Binding& b, GameObject* t, Prop p) {
    b.captured = true;
    b.pos = t->LocalPosition(), b.scale = t->LocalScale(), b.rot = t->LocalRotation();
    if (auto* rt = t->GetComponent<RectTransform>()) b.anchored = rt->anchoredPosition;
    if (auto* sr = t->GetComponent<SpriteRenderer>())
        b.colour = sr->color, b.sprite = sr->sprite;
    else if (auto* img = t->GetComponent<Image>())
        b.colour = img->color, b.sprite = img->sprite;
    else if (auto* g = t->GetComponent<Graphic>())
        b.colour = g->color;
}

namespace {
// An object with neither component is left as it is.
void SetColour(GameObject* t, Color c) {
    if (auto* sr = t->GetComponent<SpriteRenderer>())
        sr->color = c;
    else if (auto* g = t->GetComponent<Graphic>())
        g->color = c;
}
Color GetColour(GameObject* t) {
    if (auto* sr = t->GetComponent<SpriteRenderer>()) return sr->color;
    if (auto* g = t->GetComponent<Graphic>()) return g->color;
    return {};
}
void SetSprite(GameObject* t, const SpriteRef& s) {
    if (auto* sr = t->GetComponent<SpriteRenderer>())
        sr->sprite = s;
    else if (auto* img = t->GetComponent<Image>())
        img->sprite = s;
}
// Works from the captured pose, not the current one, so repeated writes do not add up: a base
// scale of 2 with a key of 1.5 gives 3 on every frame. Position keys are added to the base, and
// the z of scale and position is kept. Sprites and colours replace what was there.
void Write(GameObject* t, Prop p, const float* v, const SpriteRef& sprite, const Vec3& basePos,
           const Vec3& baseScale, const Quat& baseRot, Vec2 baseAnchored) {
    switch (p) {
    case Prop::Sprite:
        SetSprite(t, sprite);
        break;
    case Prop::Scale:
        t->SetLocalScale({baseScale.x * v[0], baseScale.y * v[1], baseScale.z});
        break;
    case Prop::Position:
        // UI elements are moved by their anchored position, other objects by their local one.
        if (auto* rt = t->GetComponent<RectTransform>())
            rt->anchoredPosition = {baseAnchored.x + v[0], baseAnchored.y + v[1]};
        else
            t->SetLocalPosition({basePos.x + v[0], basePos.y + v[1], basePos.z});
        break;
    case Prop::Rotation:
        t->SetLocalRotation(baseRot * Quat::FromAngleZ(v[0] * DEG));
        break;
    case Prop::Colour:
        SetColour(t, {v[0], v[1], v[2], v[3]});
        break;
    case Prop::Alpha: {
        // Takes the current colour, so an alpha track changes nothing but the alpha and can run
        // beside a colour track or colours set by other code.
        Color c = GetColour(t);
        c.a = v[0];
        SetColour(t, c);
        break;
    }
    }
}
} // namespace

void Animator::Impl::Restore(Prop prop, Binding& b) {
    GameObject* t = b.target.Get();
    // Nothing to put back if the target is gone or this track has not written since the last
    // restore.
    if (!t || !b.captured || !b.wrote) return;
    // Neutral keys: a scale factor of one and an offset or turn of zero make Write produce exactly
    // the captured pose.
    float one[4] = {1, 1, 1, 1}, zero[4] = {0, 0, 0, 0};
    switch (prop) {
    case Prop::Sprite:
        SetSprite(t, b.sprite);
        break;
    case Prop::Scale:
        Write(t, Prop::Scale, one, nullptr, b.pos, b.scale, b.rot, b.anchored);
        break;
    case Prop::Position:
        Write(t, Prop::Position, zero, nullptr, b.pos, b.scale, b.rot, b.anchored);
        break;
    case Prop::Rotation:
        Write(t, Prop::Rotation, zero, nullptr, b.pos, b.scale, b.rot, b.anchored);
        break;
    case Prop::Colour:
        SetColour(t, b.colour);
        break;
    case Prop::Alpha: {
        Color c = GetColour(t);
        // Only the alpha goes back; the other channels may have been changed in the meantime.
        c.a = b.colour.a;
        SetColour(t, c);
        break;
    }
    }
    b.wrote = false;
    b.lastSprite = nullptr;
    // NaN equals nothing, so the next Apply writes even if its value matches the one written
    // before the restore. The captured pose is kept and used again.
    std::fill(std::begin(b.last), std::end(b.last), NAN);
}

// Sets the state and rewinds the time but shows nothing; the new pose appears at the next Apply.
// `state` has to be a valid index.
void Animator::Impl::Enter(GameObject* self, int state) {
    // Entering the current state again only restarts its clip.
    if (current >= 0 && current != state) {
        // Values the old clip animated and the new one doesn't go back to how they were.
        const Clip& next = States()[size_t(state)].clip;
        for (auto& t : States()[size_t(current)].clip.tracks) {
            bool kept = std::any_of(next.tracks.begin(), next.tracks.end(),
                                    [&](const Track& n) { return n.path == t.path && n.prop == t.prop; });
            // If the old clip animates scale and colour and the new one only scale, the colour
            // goes back here and the scale is left for the next Apply to overwrite, so it does not
            // flash back to rest in between.
            if (!kept) Restore(t.prop, bindings[size_t(t.slot)]);
        }
    }
    current = state;
    time = 0;
}

void Animator::Impl::Apply(GameObject* self) {
    if (current < 0) return;
    const Clip& clip = States()[size_t(current)].clip;
    // At time 1.3 with a length of 0.5, a loop shows 0.3, while a clip that plays once stays at
    // its end.
    float t = clip.loop ? std::fmod(time, clip.length) : std::min(time, clip.length);
    for (auto& track : clip.tracks) {
        auto& b = bindings[size_t(track.slot)];
        GameObject* target = Target(self, b, track.path);
        if (!target) continue;
        if (!b.captured) Capture(b, target, track.prop);
        const auto& keys = track.keys;
        // Ends as the index of the first key later than `t`: 0 means before the first key, and
        // keys.size() means at or past the last.
        size_t hi = 0;
        while (hi < keys.size() && keys[hi].t <= t)
            ++hi;
        if (track.prop == Prop::Sprite) {
            // Sprites switch without blending. With frames at 0, 0.1 and 0.2, time 0.15 gives hi =
            // 2 and shows the one from 0.1.
            const Key& k = keys[hi == 0 ? 0 : hi - 1];
            // Written only when the frame changes, so a sprite set by other code stays until then.
            if (!b.wrote || b.lastSprite != k.sprite.get()) {
                SetSprite(target, k.sprite);
                b.lastSprite = k.sprite.get();
                b.wrote = true;
            }
            continue;
        }
        float v[4];
        // Outside the range of the keys the nearest one holds; nothing is extrapolated.
        if (hi == 0 || hi == keys.size()) {
            const Key& k = keys[hi == 0 ? 0 : keys.size() - 1];
            std::copy(std::begin(k.v), std::end(k.v), v);
        } else {
            const Key &a = keys[hi - 1], &c = keys[hi];
            // Share of the way between the two keys: from 1 at time 0 to 3 at 0.5, time 0.25 gives
            // u = 0.5 and the value 2. Angles are blended as plain degrees, so 0 to 720 makes two
            // full turns.
            float u = c.t > a.t ? (t - a.t) / (c.t - a.t) : 1;
            for (int i = 0; i < 4; ++i)
                v[i] = a.v[i] + (c.v[i] - a.v[i]) * u;
        }
        if (b.wrote && std::equal(std::begin(v), std::end(v), std::begin(b.last))) continue;
        Write(target, track.prop, v, nullptr, b.pos, b.scale, b.rot, b.anchored);
        std::copy(std::begin(v), std::end(v), b.last);
        b.wrote = true;
    }
}

// The constructor adds to the list that AnimationSystem steps and the destructor removes, so it
// holds no dead pointers.
Animator::Animator() : impl(std::make_unique<Impl>()) { LiveList<Animator>().push_back(this); }
Animator::~Animator() { std::erase(LiveList<Animator>(), this); }
const std::vector<Animator*>& Animator::All() { return LiveList<Animator>(); }

void Animator::Load(const nlohmann::json& data, LoadContext& ctx) {
    // The controller comes either from a shared file named in "controller" or from the component's
    // own data, parsed for this animator alone.
    auto& m = *impl;
    m.source = ctx.source.empty() ? std::string("Animator") : ctx.source;
    if (auto it = data.find("controller"); it != data.end() && it->is_string()) {
        m.source = it->get<std::string>();
        m.controller = ControllerFile(*it);
    } else {
        auto inline_ = std::make_shared<Controller>();
        inline_->source = m.source;
        inline_->Parse(data);
        m.controller = std::move(inline_);
    }
    // Old indexes and bindings belong to the previous controller and mean nothing in the new one.
    m.current = -1;
    m.values.clear();
    m.bindings.clear();
    // The file could not be read: the animator stays without a state, and parameter calls report
    // unknown names.
    if (!m.controller) return;
    // Has to come before the overrides and Enter below, which index these lists.
    m.values = m.controller->defaults;
    m.bindings.resize(m.controller->slots.size());
    // The component may override parameter defaults of a shared controller.
    if (auto it = data.find("values"); it != data.end() && it->is_object())
        for (auto& [name, v] : it->items()) {
            Param* p = m.Find(name);
            if (!p)
                m.Report("unknown animator parameter \"" + name + "\"");
            else
                p->value = v.is_boolean() || v.is_number() ? Json::ToInt(v) : 0;
        }
    // Enters without applying; the pose is first written in OnAwake.
    if (m.controller->defaultState >= 0) m.Enter(gameObject, m.controller->defaultState);
}

void Animator::OnAwake() {
    // The first frame already shows the start state's pose.
    if (gameObject) impl->Apply(gameObject);
}

void Animator::OnEnable() {
    // Shown again: play from the default state (a panel's pop-in runs every time it
    // opens); the parameters keep their values. The first enable follows Load, which
    // already entered it.
    auto& m = *impl;
    if (!gameObject || !m.controller || m.controller->defaultState < 0) return;
    // In the default state at time 0 there is nothing to rewind, which covers the first enable
    // after Load.
    if (m.current == m.controller->defaultState && m.time == 0) return;
    m.Enter(gameObject, m.controller->defaultState);
    m.Apply(gameObject);
}

void Animator::Dump(nlohmann::json& out) const {
    out["state"] = CurrentState();
    nlohmann::json params = nlohmann::json::object();
    if (impl->controller)
        for (auto& [name, i] : impl->controller->paramIndex) {
            const Param& p = impl->values[size_t(i)];
            params[name] = p.isBool ? nlohmann::json(p.value != 0) : nlohmann::json(p.value);
        }
    out["parameters"] = params;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (auto* p = impl->FindParam(name, false)) p->value = value;
}
int Animator::GetInteger(const std::string& name) const {
    // FindParam is not const because it hands out a writable pointer; only the value is read here.
    // An unknown or mistyped name gives 0.
    auto* p = const_cast<Impl&>(*impl).FindParam(name, false);
    return p ? p->value : 0;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (auto* p = impl->FindParam(name, true)) p->value = value ? 1 : 0;
}
bool Animator::GetBool(const std::string& name) const {
    auto* p = const_cast<Impl&>(*impl).FindParam(name, true);
    return p && p->value != 0;
}
bool Animator::HasParameter(const std::string& name) const {
    // Asks without logging, unlike the getters, so it suits names that may be absent.
    return impl->controller && impl->controller->paramIndex.count(name) > 0;
}

const std::string& Animator::CurrentState() const {
    static const std::string none;
    return impl->current >= 0 ? impl->States()[size_t(impl->current)].name : none;
}

bool Animator::Moving() const {
    const auto& m = *impl;
    if (m.current < 0 || !m.controller) return false;
    const Clip& clip = m.States()[size_t(m.current)].clip;
    // A looping clip never counts as moving, since waiting for it would not end. A clip that plays
    // once counts until its length is reached, and only if it has a position, scale or rotation
    // track.
    if (clip.loop || m.time >= clip.length) return false;
    return std::any_of(clip.tracks.begin(), clip.tracks.end(), [](const Track& t) {
        return t.prop == Prop::Position || t.prop == Prop::Scale || t.prop == Prop::Rotation;
    });
}

// Takes at most one transition per tick. Any-state transitions are tried before the state's own,
// and within each list the first that holds wins.
void Animator::Tick(float dt) {
    auto& m = *impl;
    if (m.current < 0 || !gameObject) return;
    int next = -1;
    // Without toSelf, a transition into the state already running is passed over; otherwise a
    // condition that stays true would restart the clip on every tick and freeze it at its first
    // frame.
    for (auto& tr : m.controller->any)
        if ((tr.to != m.current || tr.toSelf) && m.Holds(tr)) {
            next = tr.to;
            break;
        }
    if (next < 0)
        for (auto& tr : m.States()[size_t(m.current)].transitions)
            if (m.Holds(tr)) {
                next = tr.to;
                break;
            }
    // A tick that changes state adds no time, so the new clip is shown from its start. Negative
    // steps count as zero and never play backwards.
    if (next >= 0)
        m.Enter(gameObject, next);
    else
        m.time += std::max(0.0f, dt);
    m.Apply(gameObject);
}

AnimationSystem::AnimationSystem() { g_animation = this; }
AnimationSystem::~AnimationSystem() {
    // A newer system may have taken the place already; it must not be cleared by the older one
    // going away.
    if (g_animation == this) g_animation = nullptr;
}
AnimationSystem* AnimationSystem::Current() { return g_animation; }

void AnimationSystem::Tick(float dt) {
    if (!Scene::HasCurrent()) return;
    // The components this system drives keep their own lists (no scan of the scene);
    // stepped in the scene's creation order, as a walk over the objects would, and
    // through handles, so one destroyed by an earlier step is skipped.
    Scene& scene = Scene::Current();
    // Keeps only components whose object is active, in the current scene and not about to be
    // destroyed.
    auto collect = [&](const auto& all, auto& out) {
        out.clear();
        for (auto* c : all) {
            GameObject* o = c->gameObject;
            if (o && &o->GetScene() == &scene && o->ActiveInHierarchy() && !o->IsDestroyPending())
                out.emplace_back(c);
        }
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return a.Get()->gameObject->CreationOrder() < b.Get()->gameObject->CreationOrder();
        });
    };
    // Both lists are complete before the first step, so a component created during a step waits
    // for the next tick. All animators run before the particle effects.
    collect(Animator::All(), animators);
    collect(ParticleSystem::All(), effects);
    for (auto& a : animators)
        if (auto* an = a.Get()) an->Tick(dt);
    for (auto& p : effects)
        if (auto* ps = p.Get()) ps->Tick(dt);
}
