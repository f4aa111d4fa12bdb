/*
 * Sends log lines to up to three places: a bounded list in memory, stderr, and an appended file
 * that is rotated by size. Info, Warning and Error all go through Write, which works on one shared
 * state. SetFile opens the file; before that, or after a failed open, lines still reach memory and
 * stderr.
 */
#include "platform/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct LogState {
    std::vector<LogLine> lines;
    FILE* file = nullptr;
    std::string path;
    size_t fileSize = 0; // bytes in the file now
    size_t rotateAt = Log::ROTATE_SIZE;
    std::string openError;
    bool echo = true;
    bool verbose = false;
};
LogState& State() {
    static LogState s;
    return s;
}
const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

// Appends to a regular file, never through a link (the data folder is the game's own).
FILE* OpenForAppend(const std::string& path, size_t& size, std::string& error) {
    // O_NOFOLLOW makes a link as the last path component fail with ELOOP, and O_NONBLOCK keeps the
    // open from waiting on a pipe without a reader. The mode 0600 leaves a new file to its owner
    // alone.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno == ELOOP ? path + " is a symbolic link (links in the data folder are not followed)"
                               : path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    // Asks about the descriptor, not the path, so the answer is for the very file that was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        ::close(fd);
        return nullptr;
    }
    size = size_t(st.st_size);
    FILE* f = ::fdopen(fd, "a");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        ::close(fd);
    }
    return f;
}

// The full file becomes <file>.1 (the one before goes) and a new one starts.
void Rotate(LogState& s) {
    // Closing comes first, so buffered lines land in the old file. A successful reopen sets
    // fileSize anew; after a failed one file stays null and Write goes on without it.
    std::fclose(s.file);
    s.file = nullptr;
    ::rename(s.path.c_str(), (s.path + ".1").c_str());
    s.file = OpenForAppend(s.path, s.fileSize, s.openError);
}
} // namespace

namespace Log {
// With 200001 lines held, the next call drops the oldest 100000 before adding its own, leaving
// 100002.
void Write(LogLevel level, std::string_view text) {
    auto& s = State();
    // Bound the in-memory copy so a runaway loop cannot eat the heap.
    if (s.lines.size() > 200000) s.lines.erase(s.lines.begin(), s.lines.begin() + 100000);
    s.lines.push_back({level, std::string(text)});
    if (s.echo && (s.verbose || level != LogLevel::Info))
        std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), int(text.size()), text.data());
    if (s.file) {
        int n = std::fprintf(s.file, "[%s] %.*s\n", Prefix(level), int(text.size()), text.data());
        std::fflush(s.file);
        if (n > 0) s.fileSize += size_t(n);
        if (s.fileSize >= s.rotateAt) Rotate(s);
    }
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
bool SetFile(const std::string& path, size_t rotateAt) {
    auto& s = State();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path = path;
    s.rotateAt = rotateAt;
    s.openError.clear();
    if (path.empty()) return true;
    s.file = OpenForAppend(path, s.fileSize, s.openError);
    // A file left full by an earlier run rotates at once instead of after the next line.
    if (s.file && s.fileSize >= s.rotateAt) Rotate(s);
    return s.file != nullptr;
}
const std::string& FileError() { return State().openError; }
void SetEcho(bool echo) { State().echo = echo; }
void SetVerbose(bool verbose) { State().verbose = verbose; }
const std::vector<LogLine>& Lines() { return State().lines; }
void Clear() { State().lines.clear(); }
bool Contains(std::string_view text) {
    for (auto& l : State().lines)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}
} // namespace Log
