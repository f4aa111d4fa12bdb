// What a player meets outside the game: --help and --version, where the log
// lines go, and an installed copy finding its assets beside itself.
#include "app/App.h"
#include "platform/Log.h"

#include "GameRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(Shipping, HelpAndVersionPrintAndExitWithZero) {
    GameRun version = RunGame("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, Version());
    EXPECT_EQ(std::string(Version()).find("unknown"), std::string::npos) << "the build sets the version";
    GameRun help = RunGame("--headless --help");
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--headless", "--script", "--data-dir", "--verbose", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // A bad argument still prints the short usage and fails.
    GameRun bad = RunGame("--fly");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.out.find("usage: twinkiss"), std::string::npos);
}

TEST(Shipping, InfoLinesGoToTheLogFileAndOnlyWithVerboseToTheTerminal) {
    fs::path dir = fs::temp_directory_path() / "twinkiss-shipping-log";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Info lines from the start-up, and errors from a level file that is not there.
    std::ofstream(dir / "s.txt") << "frames 2\nexpect log \"assets from\"\n";
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose);
        fs::remove_all(dir / "data");
        GameRun r = RunGame(std::string(verbose ? "--verbose " : "") + "--headless --seed 1 --level-file " +
                            (dir / "none.xml").string() + " --data-dir " + (dir / "data").string() +
                            " --script " + (dir / "s.txt").string());
        EXPECT_EQ(r.code, 0) << r.out; // `expect log` sees every line either way
        std::string file = ReadFile(dir / "data" / "twinkiss.log");
        EXPECT_NE(file.find("[info] assets from"), std::string::npos);
        EXPECT_EQ(r.out.find("[info]") != std::string::npos, verbose) << r.out;
        // Warnings and errors always reach the terminal and the file.
        for (const std::string& text : {r.out, file})
            EXPECT_TRUE(text.find("[warning]") != std::string::npos ||
                        text.find("[error]") != std::string::npos)
                << text;
    }
    fs::remove_all(dir);
}

TEST(Shipping, WithoutALogFileEveryLineGoesToTheTerminal) {
    // A data folder that cannot be made (a file is in the way): no log file, so
    // the info lines must not be lost.
    fs::path dir = fs::temp_directory_path() / "twinkiss-shipping-nolog";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "blocked") << "a file, not a folder";
    std::ofstream(dir / "s.txt") << "frames 1\n";
    GameRun r = RunGame("--headless --data-dir " + (dir / "blocked" / "data").string() + " --script " +
                        (dir / "s.txt").string());
    EXPECT_NE(r.out.find("[warning] cannot write the log file"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[info] assets from"), std::string::npos) << r.out;
    fs::remove_all(dir);
}

TEST(Shipping, AnInstalledCopyReadsTheAssetsUnderItsPrefix) {
    // <prefix>/bin/twinkiss with <prefix>/share/twinkiss holding a scene of its own:
    // the copy must load that one, not the build tree's.
    fs::path prefix = fs::path(TWINKISS_BINARY).parent_path() / "installed-test";
    fs::remove_all(prefix);
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "twinkiss");
    std::error_code ec;
    fs::create_hard_link(TWINKISS_BINARY, prefix / "bin" / "twinkiss", ec);
    if (ec) fs::copy_file(TWINKISS_BINARY, prefix / "bin" / "twinkiss");
    std::ofstream(prefix / "share" / "twinkiss" / "Main.json")
        << R"({"objects":[{"name":"InstalledScene","tag":"Installed"}]})";
    std::ofstream(prefix / "s.txt") << "frames 1\nexpect count Installed 1\n";
    std::string cmd = (prefix / "bin" / "twinkiss").string() + " --headless --data-dir " +
                      (prefix / "data").string() + " --script " + (prefix / "s.txt").string() +
                      " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadFile(prefix / "data" / "twinkiss.log")
                  .find("assets from " + (prefix / "share" / "twinkiss").string()),
              std::string::npos);
    fs::remove_all(prefix);
}
