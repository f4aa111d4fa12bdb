/*
 * Passes each message through Write, which keeps it in memory, may echo it to stderr and appends
 * it to the log file if one is open. The settings and lines live in one LogState, created on first
 * use.
 */
#include "platform/Log.h"

#include <cstdio>

namespace {
struct LogState {
    std::vector<LogLine> lines;
    FILE* file = nullptr;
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
} // namespace

namespace Log {
// Trimming drops 100000 lines at once, so the costly shift of the remaining lines is rare. It also
// invalidates references to elements of Lines().
void Write(LogLevel level, std::string_view text) {
    auto& s = State();
    // Bound the in-memory copy so a runaway loop cannot eat the heap.
    if (s.lines.size() > 200000) s.lines.erase(s.lines.begin(), s.lines.begin() + 100000);
    s.lines.push_back({level, std::string(text)});
    if (s.echo && (s.verbose || level != LogLevel::Info))
        std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), int(text.size()), text.data());
    if (s.file) {
        std::fprintf(s.file, "[%s] %.*s\n", Prefix(level), int(text.size()), text.data());
        // Flushed per line, so the file is complete up to the last message if the process dies.
        std::fflush(s.file);
    }
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
bool SetFile(const std::string& path) {
    auto& s = State();
    if (s.file) std::fclose(s.file);
    // The old file is already closed, so a failed open leaves file output off.
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    return path.empty() || s.file;
}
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
