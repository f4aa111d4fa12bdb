#pragma once
// Diagnostic log: every line to a file in the data folder and into memory (the
// automation driver and tests read them); the terminal gets the warnings and
// errors only, or every line when verbose.
#include <cstddef>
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

// The log file's size at which it becomes FILE.1 and a new FILE starts: at most two
// files of about this size are kept.
constexpr size_t ROTATE_SIZE = 1 << 20;
// Opens (appends to) a log file; an empty path closes it. False when it cannot be
// opened, or is a symbolic link or no regular file: FileError() says why.
bool SetFile(const std::string& path, size_t rotateAt = ROTATE_SIZE);
const std::string& FileError();
// Stderr echo is on by default; tests and benchmarks switch it off.
void SetEcho(bool echo);
// Info lines on the terminal too (`--verbose`).
void SetVerbose(bool verbose);
// Every line since start (or since Clear) is kept for `expect log` and dumps.
const std::vector<LogLine>& Lines();
void Clear();
bool Contains(std::string_view text);
} // namespace Log
