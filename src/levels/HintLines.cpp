/*
 * Keeps one table of hint strokes, tied to the level file it was read for. Of fills the table on
 * first use and again when the level file changes, and leaves it empty for a level file other than
 * the shipped one. ParseText writes into the same table and marks it as loaded, so its lines stay
 * until the level file changes or Reset is called. Of returns references into this table, so a
 * later reload changes what they refer to.
 */
#include "levels/HintLines.h"

#include "platform/Compat.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <pugixml.hpp>

#include <array>
#include <cmath>
#include <sstream>

namespace {
constexpr int LEVELS = 90;
// A hint line is a short stroke: more points than this is no file the build made.
constexpr size_t MAX_POINTS = 4096;
std::array<std::vector<Vec2>, LEVELS> lines;
bool loaded = false;
std::string loadedFor; // the level file the lines belong to
const std::vector<Vec2> NONE;

// Reads words of the form "x,y" and stops with false at the first bad one, leaving the earlier
// points in `out`. The end pointers must reach the comma and the end of the word, so "1.5a,2" and
// "1,2,3" are both refused.
bool ParsePoints(const std::string& text, std::vector<Vec2>& out) {
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        size_t comma = w.find(',');
        if (comma == std::string::npos || out.size() >= MAX_POINTS) return false;
        float x = 0, y = 0;
        auto [px, ex] = compat::FromChars(w.data(), w.data() + comma, x);
        auto [py, ey] = compat::FromChars(w.data() + comma + 1, w.data() + w.size(), y);
        if (ex != std::errc() || ey != std::errc() || px != w.data() + comma || py != w.data() + w.size() ||
            !std::isfinite(x) || !std::isfinite(y))
            return false;
        out.emplace_back(x, y);
    }
    return out.size() >= 2;
}

bool ShippedLevelFile(const std::string& levelFile) { return levelFile == Resources::Root() + "/LevelDataDoc.xml"; }
} // namespace

namespace HintLines {

bool ParseText(const std::string& xmlText, const std::string& sourceName) {
    for (auto& l : lines)
        l.clear();
    // Set before parsing, so text that does not parse leaves an empty table and Of does not try
    // again on each call.
    loaded = true;
    loadedFor = Resources::LevelFile();
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(xmlText.data(), xmlText.size());
    if (!r) {
        Log::Warning(sourceName + ": " + r.description() + " at offset " + std::to_string(r.offset) +
                     "; no level has a hint line");
        return false;
    }
    bool ok = true;
    for (pugi::xml_node node : doc.child("HintLines").children("line")) {
        // A missing level attribute reads as 0 and is refused by the range check below.
        int n = node.attribute("level").as_int(0);
        std::vector<Vec2> points;
        if (n < 1 || n > LEVELS || !ParsePoints(node.attribute("points").value(), points)) {
            Log::Warning(sourceName + ": the line of level \"" + node.attribute("level").value() +
                         "\" is not a level 1..90 with two points or more; it is ignored");
            ok = false;
            continue;
        }
        // If a level appears twice, the later line replaces the earlier one.
        lines[size_t(n - 1)] = std::move(points);
    }
    return ok;
}

const std::vector<Vec2>& Of(int level) {
    const std::string levelFile = Resources::LevelFile();
    if (!loaded || loadedFor != levelFile) {
        for (auto& l : lines)
            l.clear();
        // Marked as loaded before the file is read: a missing file then warns once, not on each
        // call.
        loaded = true;
        loadedFor = levelFile;
        if (ShippedLevelFile(levelFile)) {
            std::string why = "it is not among the assets";
            std::optional<std::string> text;
            if (auto path = Resources::Find("HintLines", {".xml"})) text = Resources::ReadText(*path, &why);
            if (text)
                ParseText(*text, "HintLines.xml");
            else
                Log::Warning("no hint lines: HintLines.xml cannot be read (" + why + ")");
        }
    }
    if (level < 1 || level > LEVELS) return NONE;
    return lines[size_t(level - 1)];
}

bool Has(int level) { return !Of(level).empty(); }

// The old lines stay in memory until the next Of clears them.
void Reset() {
    loaded = false;
    loadedFor.clear();
}

} // namespace HintLines
