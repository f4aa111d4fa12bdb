/*
 * Turns resource paths into files, text, JSON and cached templates, and keeps the settings for the
 * data folder. LoadTemplate asks ReadJson, which finds the file with Find and loads it with
 * ReadText. All of this shares one ResourceState reached through S(). SetRoot replaces the whole
 * list of roots, so it has to run before AddRoot. The cache owns the templates: pointers from
 * LoadTemplate last until ClearCache, which SetRoot also calls.
 */
#include "platform/Resources.h"

#include "platform/Host.h"
#include "platform/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct ResourceState {
    // Never empty: it starts with one entry, SetRoot puts one in and AddRoot only appends, so
    // Root() can take the front.
    std::vector<std::string> roots{"assets"};
    // A null entry marks a template that failed to load.
    std::map<std::string, std::unique_ptr<Template>> templates;
    std::string dataDir;
    FileLayer* dataFiles = nullptr;
    std::string levelFile;
};
ResourceState& S() {
    // Never destroyed: freeing every template's data at exit was a twentieth of a short
    // headless run, and the system takes the memory back at once anyway.
    static ResourceState* s = new ResourceState;
    return *s;
}

// Resource paths come from data files: keep them inside the assets folders.
bool SafeResourcePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
    if (path.find('\0') != std::string::npos || path.find(':') != std::string::npos) return false;
    // Compares whole path parts: "a/../b" is refused even though it stays inside, while "a..b"
    // passes.
    for (auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}
} // namespace

namespace Resources {
void SetRoot(const std::string& assetsDir) {
    S().roots = {assetsDir};
    // Templates cached from the old roots must not answer for the new one.
    ClearCache();
}
void AddRoot(const std::string& dir) { S().roots.push_back(dir); }
const std::string& Root() { return S().roots.front(); }

std::optional<std::string> Find(const std::string& path, std::initializer_list<const char*> extensions) {
    if (!SafeResourcePath(path)) {
        Log::Error("resource path \"" + path + "\" is not allowed");
        return std::nullopt;
    }
    std::error_code ec;
    // Roots are the outer loop, so an earlier root wins with any of the extensions before a later
    // root is tried.
    for (auto& root : S().roots)
        for (const char* ext : extensions) {
            std::string full = root + "/" + path + ext;
            if (fs::is_regular_file(full, ec)) return full;
        }
    return std::nullopt;
}

std::optional<std::string> ReadText(const std::string& file, std::string* why, size_t limit) {
    auto fail = [&](std::string reason) -> std::optional<std::string> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // A pipe is read as it comes (a script from a shell); a folder is no text.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail("it is a folder");
    }
    auto tooLarge = [&] {
        ::close(fd);
        return fail("it is larger than " + std::to_string(limit >> 20) + " MB");
    };
    // Sized once where the size is known (the scene is a tenth of a megabyte).
    std::string text;
    if (S_ISREG(st.st_mode)) {
        // A regular file that is too large is refused before a byte is read.
        if (uint64_t(st.st_size) > limit) return tooLarge();
        text.reserve(size_t(st.st_size));
    }
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before it got data; this is no error, so try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept before close, which may change errno.
            std::string reason = std::strerror(errno);
            ::close(fd);
            return fail(reason);
        }
        if (n == 0) break;
        // Checked for each chunk as well, since only a regular file had its size tested above.
        if (text.size() + size_t(n) > limit) return tooLarge(); // a device or pipe without end
        text.append(chunk, size_t(n));
    }
    ::close(fd);
    return text;
}

std::optional<nlohmann::json> ReadJson(const std::string& path, const std::string& what) {
    auto file = Find(path, {".json"});
    if (!file) {
        Log::Error("missing " + what + " \"" + path + "\" (no " + path + ".json under the assets folders)");
        return std::nullopt;
    }
    std::string why;
    auto text = ReadText(*file, &why);
    if (!text) {
        Log::Error("cannot read " + *file + ": " + why);
        return std::nullopt;
    }
    try {
        auto data = nlohmann::json::parse(*text);
        if (!data.is_object()) {
            Log::Error(*file + ": the " + what + " is not a JSON object");
            return std::nullopt;
        }
        return data;
    } catch (const nlohmann::json::parse_error& e) {
        Log::Error(*file + ": " + e.what());
        return std::nullopt;
    }
}

// The path as written is the cache key. A hit may be a remembered failure and then returns null
// without a new error line; ClearCache makes the next call try again.
const Template* LoadTemplate(const std::string& path) {
    auto& cache = S().templates;
    if (auto it = cache.find(path); it != cache.end()) return it->second.get();
    auto data = ReadJson(path, "resource");
    if (!data) {
        // Remembered: a broken template used many times is reported once.
        cache[path] = nullptr;
        return nullptr;
    }
    auto tpl = std::make_unique<Template>();
    tpl->path = path;
    tpl->data = std::move(*data);
    // The raw pointer is taken before the move empties tpl; the Template itself stays where it is.
    const Template* out = tpl.get();
    cache[path] = std::move(tpl);
    return out;
}

void ForEachLoadedTemplate(const std::function<void(const Template&)>& visit) {
    for (auto& [_, t] : S().templates)
        if (t) visit(*t);
}

void ClearCache() { S().templates.clear(); }
void SetLevelFile(const std::string& file) { S().levelFile = file; }
std::string LevelFile() { return S().levelFile.empty() ? Root() + "/LevelDataDoc.xml" : S().levelFile; }
} // namespace Resources

namespace Paths {
void SetDataDir(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    S().dataDir = dir;
}
const std::string& DataDir() {
    auto& d = S().dataDir;
    // Worked out on first use and then kept, so a later SetDataDir still replaces it. With no
    // folder from the host, the working directory serves.
    if (d.empty()) {
        d = Host::UserDataDir();
        if (d.empty()) d = ".";
    }
    return d;
}
void SetDataFiles(FileLayer* files) { S().dataFiles = files; }
FileLayer& DataFiles() { return S().dataFiles ? *S().dataFiles : FileLayer::Posix(); }
} // namespace Paths
