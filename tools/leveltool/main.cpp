// The level tool: measures and solves levels through the game's own code.
#include "LevelTools.h"

#include <cstdio>
#include <cstring>

namespace {
// Shown both when no command is given and when it is unknown. It is kept by hand, so a new command
// needs a line here and a test in main.
const char* USAGE = "usage: leveltool COMMAND ...\n"
                    "  check FILE [--levels A-B] [--solutions DIR]\n"
                    "  solve FILE LEVEL [--seconds S] [--jobs N] [--seed N] [--sturdy D] [--write SCRIPT]\n"
                    "  report FILE [--levels A-B] [--solutions DIR] [--seconds S] [--jobs N]\n"
                    "  sheet FILE OUT.png [--levels A-B] [--solutions DIR]\n"
                    "  encode FILE LEVEL [--best N]\n"
                    "  decode CODE [--tag NAME]\n";
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // Drops the program name and the command, so each command sees its own arguments from index 0.
    // The count check above must come first, or this range would start past its end.
    std::vector<std::string> args(argv + 2, argv + argc);
    std::string cmd = argv[1];
    if (cmd == "check") return leveltool::CheckMain(args);
    if (cmd == "solve") return leveltool::SolveMain(args);
    if (cmd == "report") return leveltool::ReportMain(args);
    if (cmd == "sheet") return leveltool::SheetMain(args);
    if (cmd == "encode") return leveltool::EncodeMain(args);
    if (cmd == "decode") return leveltool::DecodeMain(args);
    std::fputs(USAGE, stderr);
    return 2;
}
