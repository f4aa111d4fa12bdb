// Every shipped level is won with its recorded solution line and lost without a line.
#include "../round/RoundHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using round_test::Game;

namespace {

// The points of the "draw" command of a solution script.
std::vector<Vec2> SolutionLine(int level) {
    std::ifstream in(std::string(TWINKISS_TESTS_DIR) + "/solutions/level" + std::to_string(level) + ".txt");
    std::string line;
    while (std::getline(in, line)) {
        // With start position 0, rfind matches only at the beginning of the line, so this is a
        // prefix test. Other commands are passed over and the first "draw" line is the one
        // returned.
        if (line.rfind("draw ", 0) != 0) continue;
        std::vector<Vec2> pts;
        std::istringstream words(line.substr(5));
        std::string w;
        while (words >> w) {
            // A word such as "1.5,-2" splits into 1.5 and -2. std::stof throws on text that is no
            // number, which gtest reports as a failure of the test.
            size_t comma = w.find(',');
            pts.push_back({std::stof(w.substr(0, comma)), std::stof(w.substr(comma + 1))});
        }
        return pts;
    }
    // A missing file and a script without "draw" both end here; the size check in the test turns
    // the empty list into a clear message.
    return {};
}

class ShippedLevel : public testing::TestWithParam<int> {};

TEST_P(ShippedLevel, WonWithItsSolutionAndNotWithoutALine) {
    const int level = GetParam();
    auto line = SolutionLine(level);
    ASSERT_GE(line.size(), 2u) << "no solution recorded for level " << level; // a line has two points at least
    {
        Game g(level, round_test::SHIPPED_LEVELS);
        ASSERT_GT(g.Root()->ChildCount(), 0);
        g.StartRound();
        // The verdict must really be "failure": a round that is still undecided after the 12
        // passed here does not count as lost.
        EXPECT_EQ(g.RunToVerdict(12), "failure") << "level " << level << " is won without a line";
    }
    Game g(level, round_test::SHIPPED_LEVELS);
    g.Draw(line);
    // Every point is taken (a first move a little past the point spacing gains one between).
    const int taken = g.Line()->LengthOfLinePoints;
    EXPECT_GE(taken, int(line.size()) - 1) << "level " << level;
    EXPECT_LE(taken, int(line.size())) << "level " << level;
    g.StartRound();
    EXPECT_EQ(g.RunToVerdict(12), "success") << "level " << level;
    // The delivery is logged some time after the verdict, so the round has to run on before the
    // log is searched.
    g.Seconds(1.1);
    EXPECT_TRUE(Log::Contains("Judge: success delivered"));
}

// The end of testing::Range is not included, so the three pages cover 1 to 30, 31 to 60 and 61 to
// 90, each level once.
INSTANTIATE_TEST_SUITE_P(PageOne, ShippedLevel, testing::Range(1, 31));
INSTANTIATE_TEST_SUITE_P(PageTwo, ShippedLevel, testing::Range(31, 61));
INSTANTIATE_TEST_SUITE_P(PageThree, ShippedLevel, testing::Range(61, 91));

TEST(ShippedLevels, TheFileIsWrittenInTheCanonicalForm) {
    std::ifstream in(round_test::SHIPPED_LEVELS);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(XMLFileCtrl::ParseLevelText(text, "LevelDataDoc.xml"));
    // Every number list holds two-decimal numbers without spaces.
    size_t at = 0;
    int lists = 0;
    for (const char* tag : {"<Pos>", "<Rote>", "<Scale>"}) {
        at = 0;
        while ((at = text.find(tag, at)) != std::string::npos) {
            at += std::strlen(tag);
            std::string body = text.substr(at, text.find('<', at) - at);
            ++lists;
            EXPECT_EQ(body.find(' '), std::string::npos) << body;
            size_t start = 0;
            // The bound includes body.size() so that an empty number after a last comma is
            // examined too: for "1.00," start becomes 5, num is empty and the check fails.
            while (start <= body.size()) {
                size_t comma = body.find(',', start);
                std::string num =
                    body.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                size_t dot = num.find('.');
                // The dot and two digits make three characters: "-1.50" has size 5 with the dot at
                // 2, and 5 - 2 is 3.
                EXPECT_TRUE(dot != std::string::npos && num.size() - dot == 3) << body;
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        }
    }
    // Without this, a file in which no tag was found would pass with nothing checked.
    EXPECT_GT(lists, 30);
    XMLFileCtrl::SetLevelFilePath(round_test::FIXTURE_LEVELS);
}

} // namespace
