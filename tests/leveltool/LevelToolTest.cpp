// The level tool on a small level file with one fault per level, and a search on
// an easy level whose written script must win in a fresh game.
#include "LevelTools.h"

#include <gtest/gtest.h>

namespace {

const std::string DATA = TWINKISS_TESTS_DIR "/leveltool/data";
const std::string FILE = DATA + "/LevelDataDoc.xml";

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += l + "\n";
    return s;
}

TEST(LevelCheck, NamesTheLevelAndTheEntryOfEachFault) {
    const struct {
        int level;
        const char* fault; // "" for a sound level
    } cases[] = {
        {1, ""},
        {2, "level 2: entry 0 (EmojBoy) reaches out of the screen"},
        {3, "level 3: entry 0 (EmojBoy) overlaps entry 1 (EmojGirl)"},
        {4, "level4 entry 1: template Prefab/NoSuchThing not found"},
        {5, "level 5: no emoji that must do something"},
        {6, "level6 entry 1: no childOrderNum1 element"},
        {7, ""}, // resting on a wall is touching, not overlapping
        {8, "level8 has no childsCount"},
        {9, "level 9: 41 moving pieces, more than the 40 the game plays at full speed"},
    };
    leveltool::LevelSession session(FILE);
    ASSERT_TRUE(session.Ok());
    for (const auto& c : cases) {
        std::string got = Joined(leveltool::CheckLevel(session, c.level));
        if (*c.fault == 0)
            EXPECT_EQ(got, "") << "level " << c.level;
        else
            EXPECT_NE(got.find(c.fault), std::string::npos) << "level " << c.level << ":\n" << got;
    }
}

TEST(LevelCheck, TheParComesFromTheStoredSolution) {
    leveltool::LevelSession session(FILE);
    ASSERT_TRUE(session.Ok());
    EXPECT_EQ(Joined(leveltool::CheckPar(session, 1, DATA + "/solutions")), "");
    std::string missing = Joined(leveltool::CheckPar(session, 7, DATA + "/solutions"));
    EXPECT_NE(missing.find("level 7: no stored solution line"), std::string::npos) << missing;
    std::string wrong = Joined(leveltool::CheckPar(session, 1, DATA + "/no-such-folder"));
    EXPECT_NE(wrong.find("no stored solution"), std::string::npos) << wrong;
}

TEST(LevelSolve, FindsAWinThatAFreshGameAccepts) {
    leveltool::SolveOptions o;
    o.level = 1;
    // Counted rounds, not seconds: a busy or sanitized machine gets the same search.
    o.seconds = 600;
    o.maxRounds = 60;
    o.seed = 3;
    leveltool::SolveResult r;
    {
        leveltool::LevelSession session(FILE);
        ASSERT_TRUE(session.Ok());
        // Without a line the boy rolls into the girl: every random line that stays
        // out of his way wins too.
        EXPECT_TRUE(session.Play(1, {}).won);
        r = leveltool::SolveHere(session, o);
    }
    ASSERT_FALSE(r.best.empty());
    EXPECT_GT(r.randomTried, 10);
    EXPECT_GT(r.WinShare(), 0.2);
    const auto& best = r.best[0];
    EXPECT_GT(best.score, 900);
    std::string script = leveltool::SolutionScript(1, best.stroke, best.score, best.seconds, "test");
    std::string why;
    EXPECT_TRUE(leveltool::VerifyScript(FILE, script, why)) << why << script;
}

} // namespace
