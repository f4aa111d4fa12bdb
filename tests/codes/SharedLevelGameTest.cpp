// Shared levels in the real game: a code the game cannot use leaves it on the
// player's own level with a card that says why and a log line, whatever the code.
#include "../app/GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const std::string GOOD = "tk1.EAu2A5wjAAEGQjAAPKnEng"; // the couple, two units apart

TEST(SharedLevelGame, ACodeTheGameCannotUseIsSaidOnACard) {
    std::string noise(27 * 1024, 'A');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"[(i * 7919) % 64];
    std::string flipped = GOOD;
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    const struct {
        std::string code;
        const char* said;
    } cases[] = {
        {flipped, "checksum does not match"},
        {GOOD.substr(0, 20), "cut short"},
        {"tk2." + GOOD.substr(4), "newer version"},
        {"tk1." + noise, "too long"},
        {"https://example.org/level", "not a Twinkiss level code"},
        // Well formed, but the boy stands beyond the screen's right edge.
        {"tk1.EAuEAfQjAAECgjAAEPWGZw", "reaches out of the screen"},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("twinkiss-codes-" + std::to_string(getpid()));
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const auto script = dir / "refused.txt";
        std::ofstream(script) << "frames 2\n"
                                 "expect log \"level code: \"\n"
                                 "expect log \""
                              << c.said
                              << "\"\n"
                                 "expect active LevelCodeCard true\n"
                                 "expect text LevelNowText \"Level:1\"\n"
                                 "expect count EmojBoy 1\n"
                                 "click LevelCodeCard/Card/Close\n"
                                 "frames 1\n"
                                 "expect active LevelCodeCard false\n";
        GameRun r = RunGame("--headless --data-dir '" + dir.string() + "' --level-code '" + c.code + "' --script '" +
                            script.string() + "'");
        EXPECT_EQ(r.code, 0) << c.said << "\n" << r.out;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
