/*
 * Keeps a fixed table of pars and hints, one slot per level, filled from an XML side file next to
 * the level file. Get fills the table lazily and refills it when the level file path differs from
 * the one it was filled for; ParseText does the filling and can also be called directly with text.
 * All state is file-wide, so a refill overwrites what earlier references from Get point to.
 */
#include "levels/LevelInfo.h"

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Utf8.h"

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <filesystem>

namespace {
constexpr int LEVELS = 90;
std::array<LevelInfo::Entry, LEVELS> entries;
bool loaded = false;
std::string loadedFor; // the level file the entries belong to
const LevelInfo::Entry NONE{};

// The whole text must be a number: "12a" stops at the "a" and is refused, and so is "", which is
// what a missing attribute yields.
bool ParseInt(const char* text, int& out) {
    std::string_view s(text);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
} // namespace

namespace LevelInfo {

std::string PathFor(const std::string& levelFile) {
    return (std::filesystem::path(levelFile).parent_path() / "LevelInfo.xml").string();
}

bool ParseText(const std::string& xmlText, const std::string& sourceName) {
    // Clearing comes before parsing, so malformed XML leaves every entry empty, not a mix of old
    // and new. Marking the table loaded for the current level file makes the next Get keep this
    // text instead of reading the side file over it.
    entries.fill(Entry{});
    loaded = true;
    loadedFor = Resources::LevelFile();
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(xmlText.data(), xmlText.size());
    if (!r) {
        Log::Error(sourceName + ": " + r.description() + " at offset " + std::to_string(r.offset));
        return false;
    }
    // A bad value costs only itself: the rest is still read, and the result turns false.
    bool ok = true;
    for (pugi::xml_node node : doc.child("LevelInfo").children("level")) {
        int n = 0;
        if (!ParseInt(node.attribute("n").value(), n) || n < 1 || n > LEVELS) {
            Log::Warning(sourceName + ": a level entry without a level number 1.." + std::to_string(LEVELS) +
                         " (n=\"" + node.attribute("n").value() + "\") is ignored");
            ok = false;
            continue;
        }
        // Level numbers start at 1 and slots at 0, so n="90" fills the last slot, 89.
        Entry& e = entries[n - 1];
        if (pugi::xml_attribute par = node.attribute("par")) {
            int p = -1;
            if (ParseInt(par.value(), p) && p >= 0 && p <= 1000) e.par = p;
            else {
                Log::Warning(sourceName + ": level " + std::to_string(n) + " has a par outside 0..1000 (\"" +
                             par.value() + "\"); it has none");
                ok = false;
            }
        }
        if (pugi::xml_attribute at = node.attribute("hintAt")) {
            const float h = at.as_float(-1);
            if (h > 0.05f && h < 0.85f) e.hintAt = h;
            else {
                Log::Warning(sourceName + ": level " + std::to_string(n) + " has a hintAt outside 0.05..0.85 (\"" +
                             at.value() + "\"); its hint finds its own height");
                ok = false;
            }
        }
        std::string hint = node.attribute("hint").value();
        if (Utf8::Valid(hint)) {
            e.hint = std::move(hint);
        } else {
            Log::Warning(sourceName + ": level " + std::to_string(n) + ": " + Utf8::Refusal("the hint", hint) +
                         "; it has none");
            ok = false;
        }
    }
    return ok;
}

const Entry& Get(int level) {
    std::string levelFile = Resources::LevelFile();
    if (!loaded || loadedFor != levelFile) {
        // Recorded before the read, so a missing or unreadable file is not tried again on each
        // call, only after Reset or a path change.
        loadedFor = levelFile;
        std::string path = PathFor(levelFile);
        entries.fill(Entry{});
        loaded = true;
        // A level file without a side file (tests' own levels) simply has no pars or hints.
        if (std::filesystem::exists(path)) {
            std::string why;
            if (auto text = Resources::ReadText(path, &why)) ParseText(*text, path);
            else Log::Warning("cannot read " + path + " (" + why + "); levels have no par or hint");
        }
    }
    if (level < 1 || level > LEVELS) return NONE;
    return entries[level - 1];
}

void Reset() {
    loaded = false;
    loadedFor.clear();
}

} // namespace LevelInfo
