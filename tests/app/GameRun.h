// Runs the real game binary with some arguments and keeps what the terminal shows.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

struct GameRun {
    int code = -1;
    std::string out; // stdout and stderr, as the terminal shows them
};

inline GameRun RunGame(const std::string& args) {
    GameRun r;
    std::string cmd = std::string(TWINKISS_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
