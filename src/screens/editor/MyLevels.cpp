/*
 * Stores levels as one JSON file per id and reads them back. List and Find both go through Read,
 * which accepts a file only if its code decodes, so an entry they return holds a decodable code.
 * An id is checked by SafeId before it becomes a path for a read, a write or a removal. Rename is
 * a Find followed by a Save, so it rewrites the whole file.
 */
#include "screens/editor/MyLevels.h"

#include "levels/LevelCode.h"
#include "platform/FileLayer.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "screens/editor/NameField.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace MyLevels {

namespace {
constexpr size_t MAX_FILE = 16 * 1024; // a level file is a few hundred bytes

// Digits and dashes only, so an id holds no slash or dot that could lead the path out of the
// folder.
bool SafeId(const std::string& id) {
    return !id.empty() && id.size() <= 40 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

std::string PathOf(const std::string& id) { return Folder() + "/" + id + ".json"; }

// Use `out` only on true: when the code does not decode, the id and code are already filled in.
bool Read(const std::string& id, Entry& out) {
    std::string text;
    if (Paths::DataFiles().Read(PathOf(id), text, MAX_FILE) != FileLayer::ReadResult::Ok) return false;
    // With exceptions off, broken JSON gives a discarded value, which the object test below turns
    // away.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.value("code", nlohmann::json()).is_string()) return false;
    LevelCode::Level level;
    std::string error;
    out.id = id;
    out.code = j["code"].get<std::string>();
    if (!LevelCode::Decode(out.code, level, error)) {
        Log::Warning("my levels: " + PathOf(id) + ": " + error + "; it is not listed");
        return false;
    }
    out.authorBest = level.authorBest;
    const auto name = j.value("name", nlohmann::json());
    out.name = name.is_string() ? NameField::Cut(name.get<std::string>(), MAX_NAME) : "Level";
    const auto best = j.value("playerBest", nlohmann::json());
    // A missing or non-integer best counts as 0; a stored 5000 is read as 1000.
    out.playerBest = best.is_number_integer() ? std::clamp(best.get<int>(), 0, 1000) : 0;
    out.received = j.value("received", false) == true;
    return true;
}
} // namespace

std::string Folder() { return Paths::DataDir() + "/levels"; }

std::vector<Entry> List() {
    std::vector<Entry> out;
    std::error_code ec;
    // With `ec` a folder that does not exist yet gives an empty list instead of an exception.
    for (const auto& f : std::filesystem::directory_iterator(Folder(), ec)) {
        const auto p = f.path();
        if (p.extension() != ".json" || !f.is_regular_file(ec)) continue;
        const std::string id = p.stem().string();
        Entry e;
        if (SafeId(id) && Read(id, e)) out.push_back(std::move(e));
    }
    // Ids made by Save start with a millisecond count of equal length, so comparing them as text
    // puts later ones first.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.id > b.id; });
    return out;
}

bool Save(Entry& entry, std::string& error) {
    // An entry that already has an id overwrites its own file.
    if (entry.id.empty()) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // The game's seeded draws stay untouched: a count tells two saves of one millisecond apart.
        static int saved = 0;
        entry.id = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + "-" +
                   std::to_string(++saved);
    }
    if (!SafeId(entry.id)) {
        error = "not a level file name: " + entry.id;
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(Folder(), ec);
    nlohmann::json j = {{"name", NameField::Cut(entry.name, MAX_NAME)},
                        {"code", entry.code},
                        {"playerBest", entry.playerBest},
                        {"received", entry.received}};
    if (!WriteFileAtomic(Paths::DataFiles(), PathOf(entry.id), j.dump(1), error)) return false;
    Log::Info("my levels: saved \"" + entry.name + "\" as " + PathOf(entry.id));
    return true;
}

bool Remove(const std::string& id) { return SafeId(id) && Paths::DataFiles().Remove(PathOf(id)); }

bool Rename(const std::string& id, const std::string& name, std::string& error) {
    Entry e;
    // Trimmed first, so leading spaces do not use up the byte limit.
    const std::string kept = NameField::Cut(NameField::Trimmed(name), MAX_NAME);
    if (kept.empty()) return error = "a name needs a letter", false;
    if (!Find(id, e)) return error = "no such level: " + id, false;
    e.name = kept;
    return Save(e, error);
}

bool Find(const std::string& id, Entry& out) { return SafeId(id) && Read(id, out); }

} // namespace MyLevels
