#pragma once
// Diagnostic log: info, warning and error lines to stderr, to a file in the data
// folder, and into memory so the automation driver and tests can read them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Opens (appends to) a log file; an empty path closes it.
void SetFile(const std::string& path);
// Stderr echo is on by default; tests and benchmarks switch it off.
void SetEcho(bool echo);
// Every line since start (or since Clear) is kept for `expect log` and dumps.
const std::vector<LogLine>& Lines();
void Clear();
bool Contains(std::string_view text);
} // namespace Log
