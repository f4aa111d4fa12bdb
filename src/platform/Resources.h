#pragma once
// Resources by path under the assets folder: "Prefab/EmojBoy" is the template
// file Prefab/EmojBoy.json. Loaded once and cached. A missing resource logs an
// error naming the path and yields none.
#include "platform/FileLayer.h"
#include "platform/Scene.h"

#include <functional>
#include <optional>
#include <string>

namespace Resources {
// Looked up in order: the source assets folder, then generated assets (sounds, font).
void SetRoot(const std::string& assetsDir);
void AddRoot(const std::string& dir);
const std::string& Root();
// Full file path for a resource path with one of the given extensions, if it exists.
std::optional<std::string> Find(const std::string& path, std::initializer_list<const char*> extensions);
// No text file the game reads comes near this (the level file is a tenth of a megabyte):
// past it a file is refused rather than read until memory runs out (/dev/zero).
constexpr size_t MAX_TEXT_FILE = 16u << 20;
// A whole file by its full path; none if it cannot be read, is a folder or is larger
// than `limit`, with the reason in `why`.
std::optional<std::string> ReadText(const std::string& file, std::string* why = nullptr,
                                    size_t limit = MAX_TEXT_FILE);
const Template* LoadTemplate(const std::string& path);        // nullptr + error line if missing or bad
// Every template loaded so far, in no set order.
void ForEachLoadedTemplate(const std::function<void(const Template&)>& visit);
// A JSON object file by resource path ("Materials/OldLine" -> .json); none with an
// error line naming `what` and the path when it is missing or not a JSON object.
std::optional<nlohmann::json> ReadJson(const std::string& path, const std::string& what);
void ClearCache();
// The shipped level file: <assets>/LevelDataDoc.xml unless set (tests, --level-file).
void SetLevelFile(const std::string& file);
std::string LevelFile();
} // namespace Resources

// Where the game keeps its stored data and log (SDL's pref path unless --data-dir).
namespace Paths {
void SetDataDir(const std::string& dir);
const std::string& DataDir();
// The files of the data folder: plain POSIX unless the app sets another (in a
// browser, the layer that copies each write into the browser's store).
void SetDataFiles(FileLayer* files);
FileLayer& DataFiles();
} // namespace Paths
