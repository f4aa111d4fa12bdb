#pragma once
// The player's own and received levels: one plain file per level in the data
// folder's "levels" folder (not the encrypted progress store), written atomically.
// A file holds the level's name, its code (which carries the author's best) and
// the player's own best. File names are made here, never from what a player typed.
#include <cstddef>
#include <string>
#include <vector>

namespace MyLevels {

constexpr size_t MAX_NAME = 40; // bytes of a name, whole characters

struct Entry {
    std::string id;   // the file's name without ".json"
    std::string name; // shown in the list
    std::string code;
    int authorBest = 0;
    int playerBest = 0;
    bool received = false; // came as a code from someone else: edited as a copy
};

std::string Folder();
// Every readable level, newest first; a file that does not read is skipped with a warning.
std::vector<Entry> List();
// Writes the entry (a new id when it has none, set in `entry`); false with `error`.
bool Save(Entry& entry, std::string& error);
bool Remove(const std::string& id);
// Gives the level a new name (trimmed, cut to MAX_NAME); false with `error`, the file untouched.
bool Rename(const std::string& id, const std::string& name, std::string& error);
// The entry of an id; false when there is none.
bool Find(const std::string& id, Entry& out);

} // namespace MyLevels
