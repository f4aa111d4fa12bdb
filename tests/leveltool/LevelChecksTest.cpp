// The checks of a level as a player sees it, on a small level file with one case
// per level: pieces under the top bar, a repeat, a near miss, a hint with no room.
#include "LevelChecks.h"

#include <gtest/gtest.h>

namespace {

const std::string FILE = TWINKISS_TESTS_DIR "/leveltool/data/checks/LevelDataDoc.xml";

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += l + "\n";
    return s;
}

TEST(LevelChecks, PiecesUnderTheTopBarAndHintsOverPieces) {
    leveltool::LevelSession session(FILE);
    ASSERT_TRUE(session.Ok());
    const struct {
        int level;
        const char* fault; // "" for none
    } cases[] = {
        {1, "level 1: entry 2 (Bar) stands under the top bar"},
        {2, "level 2: entry 2 (Block) reaches into the top bar's band"},
        {3, ""},
        {5, ""}, // its hint finds a free height
        {6, "level 6: the hint covers entry"},
    };
    for (const auto& c : cases) {
        std::string got = Joined(leveltool::CheckTopBand(session, c.level)) +
                          Joined(leveltool::CheckHint(session, c.level));
        if (*c.fault == 0)
            EXPECT_EQ(got, "") << "level " << c.level;
        else
            EXPECT_NE(got.find(c.fault), std::string::npos) << "level " << c.level << ":\n" << got;
    }
}

TEST(LevelChecks, ARepeatIsFoundMirroredWhateverTheMoodsAndWallShapes) {
    leveltool::LevelSession session(FILE);
    ASSERT_TRUE(session.Ok());
    // 4 is 3 mirrored with other faces and a block for the bar; 5 moves two of 3's pieces.
    EXPECT_EQ(Joined(leveltool::CheckRepeats(session, {3, 4, 5}, {})),
              "level 4 repeats level 3: 3 of 4 pieces in the same places (mirrored)\n");
    EXPECT_EQ(Joined(leveltool::CheckRepeats(session, {3, 4, 5}, {4})), "");
    // Mirroring turns arrows and machines the other way.
    auto three = leveltool::PiecesOf(session, 3), four = leveltool::PiecesOf(session, 4);
    EXPECT_EQ(leveltool::MatchedPieces(three, four), 0);
    EXPECT_EQ(leveltool::MatchedPieces(leveltool::Mirrored(three), four), 3);
}

} // namespace
