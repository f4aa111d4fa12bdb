/*
 * Turns level XML into live scene objects: text is parsed by pugixml, each numbered entry is
 * checked field by field, and its template is instantiated under this controller's object.
 * LoadLevelDataXml builds a numbered level from the document kept in the static xmlDoc, which
 * LoadLevelXml or ParseLevelText has to fill first. BuildLevelText parses its own text and leaves
 * xmlDoc alone. Both clear the old children and meet in BuildEntries, which stops at the first
 * data error. The remaining helpers hold the format's rules for numbers, template names and
 * teleport channels.
 */
#include "levels/XMLFileCtrl.h"

#include "levels/PieceSettings.h"
#include "levels/TeleportChannel.h"
#include "platform/Compat.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Resources.h"
#include "platform/Utf8.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

TWINKISS_COMPONENT(XMLFileCtrl);

// Kept even after a failed read, with `loaded` false: that is how LoadLevelDataXml tells a failure
// that was already logged from a file that was never read.
struct XMLFileCtrl::Document {
    pugi::xml_document doc;
    std::string source; // path it was read from
    bool loaded = false;
    std::set<std::string> reported; // data errors already logged: a level rebuilt says it once
};

// Shared by every controller; null until the first read and again after SetLevelFilePath.
std::unique_ptr<XMLFileCtrl::Document> XMLFileCtrl::xmlDoc;

namespace {
constexpr std::string_view WHITE = " \t\r\n\f\v";

// The result is a view into the caller's text, so it must not outlive it. Blank text gives an
// empty view.
std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(WHITE);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(WHITE);
    return s.substr(b, e - b + 1);
}

// One decimal number has to fill the whole text apart from blanks around it: " +1.5 " gives 1.5,
// while "1.5x" and "" are refused. `out` is written only on success.
bool ParseFloat(std::string_view text, float& out) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') {
        // from_chars accepts no leading plus, so it is taken off here. A second sign has to be
        // refused at once, or "+-1" would be read as -1.
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) return false;
    }
    if (s.empty()) return false;
    // Only plain decimal numbers: no "inf", "nan" or hexadecimal forms.
    char c = s.front() == '-' ? (s.size() > 1 ? s[1] : '\0') : s.front();
    if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
    float v = 0;
    auto [ptr, ec] = compat::FromChars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Nothing in a level is this far out or this big (the screen is about ten units
// wide), and the physics refuses shapes past a million units: positions and scales
// share one bound.
constexpr float MAX_MAGNITUDE = 1e5f;
// Quoted in the error lines, so it has to change together with MAX_MAGNITUDE.
constexpr const char* BOUND_TEXT = "100000 in size";

// The bound itself still passes: 100000 is accepted, anything larger in either direction is not.
bool WithinBound(const float* v, int count) {
    for (int k = 0; k < count; ++k)
        if (std::fabs(v[k]) > MAX_MAGNITUDE) return false;
    return true;
}

// Keeps two decimals, so 1.5 is written "1.50" and finer detail is lost. A small negative such as
// -0.001 rounds to "-0.00", which is why the sign is dropped afterwards.
std::string FormatNumber(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    std::string s = buf;
    if (s == "-0.00") s = "0.00"; // one written form for zero
    return s;
}

// The first element at a path (absolute, or relative to `from`), or none.
pugi::xml_node NodeAt(const pugi::xml_node& from, const std::string& path) {
    try {
        return from.select_node(path.c_str()).node();
    } catch (const pugi::xpath_exception& e) {
        Log::Error(std::string("level file: bad element path ") + path + ": " + e.what());
        return {};
    }
}

// Tells a missing element (nullopt) from one that is there without text (an empty string);
// BuildEntries words its errors by that difference.
std::optional<std::string> TextAt(const pugi::xml_node& from, const std::string& path) {
    pugi::xml_node n = NodeAt(from, path);
    if (!n) return std::nullopt;
    return std::string(n.child_value());
}
} // namespace

// ---------------------------------------------------------------- format

bool XMLFileCtrl::ParseNumbers(std::string_view text, int count, float* out) {
    // `at` is where the next piece starts. Text after the last wanted number is not looked at:
    // with count 3, "1,2,3,abc" succeeds. A failure may leave the first numbers already written to
    // `out`.
    size_t at = 0;
    for (int k = 0; k < count; ++k) {
        if (at > text.size()) return false;
        size_t comma = text.find(',', at);
        std::string_view piece =
            text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        if (!ParseFloat(piece, out[k])) return false;
        if (comma == std::string_view::npos) {
            // The text ended too early: "1,2" with count 3 fails here at the second number. "1,2,"
            // fails one step later, on its empty third piece.
            if (k + 1 < count) return false;
            at = text.size() + 1;
        } else {
            at = comma + 1;
        }
    }
    return true;
}

// The whole trimmed text has to be an integer that fits an int: "3.0" fails because reading stops
// at the point, and a value out of range fails through ec. `out` keeps its value on failure.
bool XMLFileCtrl::ParseInteger(std::string_view text, int& out) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    int v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

std::string XMLFileCtrl::TemplateName(std::string_view prefabText) {
    // Without a space, find gives npos and the whole text is the name. A leading space gives an
    // empty name, which BuildEntries refuses.
    size_t space = prefabText.find(' ');
    return std::string(prefabText.substr(0, space));
}

ResourceCtrl::EtransitionTag XMLFileCtrl::SetTransitionTag(const std::string& tag) { return ChannelFromName(tag); }

std::string XMLFileCtrl::Vector3ToString(Vec3 vec) {
    return FormatNumber(vec.x) + "," + FormatNumber(vec.y) + "," + FormatNumber(vec.z);
}

std::string XMLFileCtrl::QuaternionToString(Quat qua) {
    return FormatNumber(qua.x) + "," + FormatNumber(qua.y) + "," + FormatNumber(qua.z) + "," +
           FormatNumber(qua.w);
}

// The prefab text decides which end is wanted: with "Destination" in it the exit component is
// asked, otherwise the entrance. A is also the answer for a null object or one without a matching
// component, so A alone does not prove a teleport.
ResourceCtrl::EtransitionTag XMLFileCtrl::GetTransitionTag(const std::string& prefabText, GameObject* obj) {
    if (!obj) return ResourceCtrl::EtransitionTag::A;
    bool exit = prefabText.find("Destination") != std::string::npos;
    for (auto* t : obj->GetComponents<TeleportChannel>())
        if (t->IsExit() == exit) return t->Channel();
    return ResourceCtrl::EtransitionTag::A;
}

bool XMLFileCtrl::GetMachineTransitionTag(const std::string& prefabText, GameObject* obj, std::string& tag) {
    if (prefabText.find("MachineTransition") == std::string::npos) {
        tag.clear();
        return false;
    }
    tag = ChannelName(GetTransitionTag(prefabText, obj));
    return true;
}

// ---------------------------------------------------------------- the file

void XMLFileCtrl::SetLevelFilePath(const std::string& path) {
    Resources::SetLevelFile(path);
    // Makes IsLevelFileLoaded false, so the next LoadLevelXml reads the new path instead of
    // keeping the levels of the old one.
    xmlDoc.reset();
}

std::string XMLFileCtrl::LevelFilePath() { return Resources::LevelFile(); }

bool XMLFileCtrl::IsLevelFileLoaded() { return xmlDoc && xmlDoc->loaded; }

bool XMLFileCtrl::ParseLevelText(std::string_view xmlText, const std::string& sourceName) {
    // The old document goes before the new text is parsed: after a failure there is no earlier
    // file to fall back on. The set of errors already logged starts empty again too.
    xmlDoc = std::make_unique<Document>();
    xmlDoc->source = sourceName;
    pugi::xml_parse_result r = xmlDoc->doc.load_buffer(xmlText.data(), xmlText.size());
    if (!r) {
        Log::Error("level file " + sourceName + " is not valid XML: " + r.description() + " at byte " +
                   std::to_string(r.offset));
        // pugixml can leave a partly built tree after an error; it is emptied so that no half-read
        // level can be used.
        xmlDoc->doc.reset();
        return false;
    }
    xmlDoc->loaded = true;
    return true;
}

Routine XMLFileCtrl::LoadLevelXml() {
    // A blocking read during start-up: the file is parsed before any first frame.
    // Parsed once per run; SetLevelFilePath (or ParseLevelText) replaces it.
    std::string path = LevelFilePath();
    if (!IsLevelFileLoaded()) {
        std::string why;
        auto text = Resources::ReadText(path, &why);
        if (!text) {
            Log::Error("cannot read the level file " + path + " (" + why + "); no level can be built");
            // An empty document with `loaded` false records that the read was tried, so
            // LoadLevelDataXml does not log the same failure for each level.
            xmlDoc = std::make_unique<Document>();
            xmlDoc->source = path;
        } else {
            ParseLevelText(*text, path);
        }
    }
    co_return;
}

// ---------------------------------------------------------------- controller

void XMLFileCtrl::Awake() {
    SingleModeWhenAwake();
    StartRoutine("LoadLevelXml", LoadLevelXml());
}

void XMLFileCtrl::Start() {
    // Has to be settled before GetLevelObjArray, which looks for the level groups below
    // parentLevel.
    if (!parentLevel) {
        if (resetXml) Log::Info("you haven't set the value of parent Level.");
        parentLevel = gameObject;
    }
    GetLevelObjArray();
}

void XMLFileCtrl::Load(const nlohmann::json& data, LoadContext& ctx) {
    resetXml = data.value("resetXml", resetXml);
    if (auto it = data.find("parentLevel"); it != data.end() && it->is_string())
        ctx.ResolveObject(*it, [this](GameObject* o) { parentLevel = o; });
}

void XMLFileCtrl::Dump(nlohmann::json& out) const {
    out["levelFile"] = LevelFilePath();
    out["loaded"] = IsLevelFileLoaded();
    out["children"] = gameObject ? gameObject->ChildCount() : 0;
}

void XMLFileCtrl::GetLevelObjArray() {
    // Slot k belongs to the group named level(k + 1), so levelObj[0] is "level1". Slots whose
    // group is not found keep this empty list.
    levelObj.assign(LEVEL_MAX, std::vector<ObjectRef>{});
    GameObject* parent = parentLevel.Get();
    if (!parent) return;
    for (int k = 0; k < LEVEL_MAX; ++k) {
        GameObject* group = parent->FindChild("level" + std::to_string(k + 1));
        if (!group) continue;
        if (group->ChildCount() == 0) {
            levelObj[k].reset();
            continue;
        }
        std::vector<ObjectRef> members;
        for (auto* m : group->Children()) {
            members.emplace_back(m);
            // Members of the authored groups stay in the scene but take no part in the physics
            // simulation.
            if (auto* rb = m->GetComponent<Rigidbody2D>()) rb->SetSimulated(false);
        }
        levelObj[k] = std::move(members);
    }
}

void XMLFileCtrl::DestroyAllChildren() {
    // A copy of the list, so destroying a child cannot disturb the loop.
    auto kids = gameObject->Children();
    for (auto* c : kids)
        Scene::Current().Destroy(c);
}

bool XMLFileCtrl::ApplyPieceSettings(const pugi::xml_node& entry, GameObject* obj, std::string& why) {
    // The first component that implements PieceSettings receives all the settings of the entry.
    // Those accepted before a refused one stay applied.
    PieceSettings* piece = nullptr;
    for (auto& c : obj->Components())
        if ((piece = dynamic_cast<PieceSettings*>(c.get()))) break;
    if (!piece) return true; // other templates take no settings: extra elements stay unread
    for (const pugi::xml_node& e : entry.children()) {
        if (e.type() != pugi::node_element) continue;
        const std::string name = e.name();
        // These fields are read by BuildEntries. Without the skip they would be offered to the
        // piece as settings.
        if (name == "prefab" || name == "Pos" || name == "Rote" || name == "Scale" || name == "TransTag") continue;
        if (!piece->SetSetting(name, e.child_value(), why)) return false;
    }
    return true;
}

void XMLFileCtrl::LoadLevelDataXml(int levelNum) {
    // Comes before the range check, so a number outside 1 to 90 still empties the level root.
    DestroyAllChildren();
    if (levelNum < 1 || levelNum > LEVEL_MAX) return;
    const std::string level = "level" + std::to_string(levelNum);
    auto report = [](const std::string& line) {
        // insert tells whether the line is new, so rebuilding a faulty level logs its error once
        // per document. With no document there is nowhere to remember it and the line is logged on
        // every call.
        if (!xmlDoc || xmlDoc->reported.insert(line).second) Log::Error(line);
    };
    if (!IsLevelFileLoaded()) {
        // A file that could not be read or parsed was named when it was read.
        if (!xmlDoc) report("LoadLevelDataXml: no level file is loaded; " + level + " is not built");
        return;
    }
    // "/LevelData/levelN/childOrderNumI/Pos": the first element of each name counts, so
    // the level and entry elements are looked up once and their fields below them.
    const std::string where = "level file " + xmlDoc->source + ": "; // which file a data error is in
    BuildEntries(NodeAt(xmlDoc->doc, "/LevelData/" + level), level, [&](const std::string& what) {
        report(where + what);
    });
}

bool XMLFileCtrl::BuildLevelText(std::string_view xmlText, std::string& error, std::vector<GameObject*>* built) {
    DestroyAllChildren();
    // Lives only for this call; the parsed level file in xmlDoc stays as it was, and numbered
    // levels can be built again afterwards. The old children are gone even when this text turns
    // out to be invalid.
    pugi::xml_document doc;
    if (pugi::xml_parse_result r = doc.load_buffer(xmlText.data(), xmlText.size()); !r) {
        error = std::string("the level is not valid XML: ") + r.description();
        return false;
    }
    error.clear();
    // The root element is taken as the level whatever its name, while LoadLevelDataXml looks for
    // levelN below LevelData.
    BuildEntries(doc.document_element(), "the level", [&](const std::string& what) {
        if (error.empty()) error = what;
    }, built);
    return error.empty();
}

// Each entry is checked and built before the next is looked at, and nothing is rolled back: an
// error in entry 5 leaves entries 0 to 4 in the scene for the caller to deal with.
void XMLFileCtrl::BuildEntries(const pugi::xml_node& levelNode, const std::string& level,
                               const std::function<void(const std::string&)>& report,
                               std::vector<GameObject*>* built) {
    if (built) built->clear();
    auto countText = levelNode ? TextAt(levelNode, "childsCount") : std::nullopt;
    int count = 0;
    if (!countText) {
        report(level + " has no childsCount; nothing is built");
        return;
    }
    if (!ParseInteger(*countText, count)) {
        report(level + " childsCount \"" + *countText + "\" is not an integer");
        return;
    }
    // A count of 3 reads childOrderNum0 to childOrderNum2 and ignores further entries. Zero or a
    // negative count builds nothing and is not an error.
    for (int i = 0; i < count; ++i) {
        const pugi::xml_node entry = NodeAt(levelNode, "childOrderNum" + std::to_string(i));
        // Returns nothing, so `return fail(...)` reports and leaves BuildEntries in one statement.
        auto fail = [&](const std::string& what) {
            report(level + " entry " + std::to_string(i) + ": " + what + "; the build stops here");
        };
        auto prefab = TextAt(entry, "prefab");
        auto pos = TextAt(entry, "Pos");
        auto rote = TextAt(entry, "Rote");
        auto scale = TextAt(entry, "Scale");
        if (!entry) return fail("no childOrderNum" + std::to_string(i) + " element");
        if (!prefab) return fail("no prefab element");
        if (!pos) return fail("no Pos element");
        if (!rote) return fail("no Rote element");
        if (!scale) return fail("no Scale element");
        // Names reach the log, dumps and the screen, all of which need valid text.
        if (!Utf8::Valid(*prefab)) return fail(Utf8::Refusal("the prefab name", *prefab));
        std::string name = TemplateName(*prefab);
        if (name.empty()) return fail("empty template name in \"" + *prefab + "\"");
        std::string path = "Prefab/" + name;
        const Template* tpl = Resources::LoadTemplate(path);
        if (!tpl) return fail("template " + path + " not found or not readable");
        float p[3], r[4], s[3];
        if (!ParseNumbers(*pos, 3, p)) return fail("Pos \"" + *pos + "\" is not three numbers");
        if (!ParseNumbers(*rote, 4, r)) return fail("Rote \"" + *rote + "\" is not four numbers");
        if (!ParseNumbers(*scale, 3, s)) return fail("Scale \"" + *scale + "\" is not three numbers");
        if (!WithinBound(p, 3)) return fail("Pos \"" + *pos + "\" is beyond " + BOUND_TEXT);
        if (!WithinBound(s, 3)) return fail("Scale \"" + *scale + "\" is beyond " + BOUND_TEXT);
        // Rotations written by QuaternionToString are rounded, so their length is not quite one:
        // 45 degrees about z is "0.00,0.00,0.38,0.92", about 0.995 long.
        Quat rot = Quat{r[0], r[1], r[2], r[3]}.Normalized();
        GameObject* obj = Scene::Current().Instantiate(*tpl, gameObject, Vec3{p[0], p[1], p[2]}, rot);
        if (!obj) return fail("template " + path + " could not be built");
        obj->SetLocalScale(Vec3{s[0], s[1], s[2]});
        // Recorded before the teleport and settings checks, so an object refused by one of those
        // is in the list as well.
        if (built) built->push_back(obj);
        // The same name test as in GetMachineTransitionTag; such a template needs a TransTag even
        // if no component takes the channel.
        if (path.find("MachineTransition") != std::string::npos) {
            auto trans = TextAt(entry, "TransTag");
            if (!trans) return fail("teleport without TransTag");
            if (!Utf8::Valid(*trans)) return fail(Utf8::Refusal("TransTag", *trans));
            if (auto* t = obj->GetComponent<TeleportChannel>()) t->SetChannel(SetTransitionTag(*trans));
        }
        if (std::string why; !ApplyPieceSettings(entry, obj, why)) return fail(why);
    }
}
