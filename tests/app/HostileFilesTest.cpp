// Files that are not what they should be, met by the real game: a pipe or a link in
// the data folder, a script without end. The game starts, says what it found, and
// neither hangs, nor reads without end, nor writes through a link.
#include "GameRun.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Wipes whatever an earlier run left under the same name, so a second call with that name also
// empties the folder.
fs::path FreshFolder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("twinkiss-hostile-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    return dir;
}

TEST(HostileFiles, APipeAsTheStoreAndALinkAsTheLogAreLeftAlone) {
    fs::path dir = FreshFolder("pipe");
    fs::path data = dir / "data";
    // Opening a pipe for reading normally blocks until someone writes to it, so a game that simply
    // opened its store would hang here.
    ASSERT_EQ(mkfifo((data / "prefs.bin").c_str(), 0600), 0);
    std::ofstream(dir / "victim.txt") << "precious";
    fs::create_symlink(dir / "victim.txt", data / "twinkiss.log");
    // The game must report the store it cannot read and go on after the first choice. Accepting
    // the policy then gives it something to save, which is the moment the pipe could be replaced.
    std::ofstream(dir / "s.txt") << "frames 2\n"
                                    "expect active StoreUnreadable true\n"
                                    "expect log \"prefs.bin' is not a regular file\"\n"
                                    "click StoreUnreadable/Card/Choice0\n"
                                    "expect active StoreUnreadable false\n"
                                    "click AcceptToggle\nclick AcceptButton\nframes 2\nquit\n";
    GameRun r = RunGame("--headless --seed 1 --data-dir " + data.string() + " --script " + (dir / "s.txt").string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("twinkiss.log is a symbolic link"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir / "victim.txt"), "precious");
    struct stat st;
    // lstat looks at the entry itself and would not follow a link put in its place.
    ASSERT_EQ(lstat((data / "prefs.bin").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)); // not set aside, not replaced by the accepted policy
    for (auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("prefs.bin.bad"), std::string::npos);
    fs::remove_all(dir);
}

TEST(HostileFiles, AScriptWithoutEndIsRefusedAtTheLimit) {
    // /dev/zero never reports an end, so the reader has to stop by the amount it has read.
    GameRun r = RunGame("--headless --seed 1 --data-dir " + FreshFolder("zero").string() + "/data --script /dev/zero");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("/dev/zero: cannot read the script: it is larger than 16 MB"), std::string::npos) << r.out;
    fs::remove_all(FreshFolder("zero"));
}

TEST(HostileFiles, TheLogKeepsTwoFilesOfItsSize) {
    fs::path dir = FreshFolder("rotate");
    fs::path file = dir / "data" / "game.log";
    ASSERT_TRUE(Log::SetFile(file.string(), 1000));
    Log::SetEcho(false);
    // Each message has at least 46 characters, so 200 of them make over 9000 bytes and pass the
    // limit of 1000 several times.
    for (int i = 0; i < 200; ++i)
        Log::Info("line " + std::to_string(i) + " of a log that must not grow without end");
    Log::SetFile("");
    Log::SetEcho(true);
    const std::string last = ReadFile(file), before = ReadFile(file.string() + ".1");
    EXPECT_LT(last.size(), 1000u);
    // The full file may pass the limit by the line that filled it, but by less than 100 bytes.
    EXPECT_GE(before.size(), 1000u);
    EXPECT_LT(before.size(), 1100u);
    EXPECT_NE(last.find("line 199 "), std::string::npos);
    // Only the current file and the one before it remain; older ones are dropped, however often
    // the log was changed over.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data"), fs::directory_iterator()), 2);
    fs::remove_all(dir);
}
} // namespace
