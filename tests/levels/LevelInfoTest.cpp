// The side file beside the level file: pars and hints, and what a bad entry does.
#include "levels/LevelInfo.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelInfo, ReadsParsAndHintsAndSkipsBadEntries) {
    bool ok = LevelInfo::ParseText(R"(<LevelInfo>
        <level n="1" par="950" hint="Draw a line so they meet"/>
        <level n="2" par="1200"/>
        <level n="0" par="500"/>
        <level n="x"/>
        <level n="90" hint="Upside down" hintAt="0.3"/>
        <level n="89" hint="Sideways" hintAt="2"/>
      </LevelInfo>)");
    EXPECT_FALSE(ok);
    EXPECT_EQ(LevelInfo::Get(1).par, 950);
    EXPECT_EQ(LevelInfo::Get(1).hint, "Draw a line so they meet");
    EXPECT_EQ(LevelInfo::Get(2).par, -1); // out of range: no par
    EXPECT_TRUE(Log::Contains("level 2 has a par outside 0..1000"));
    EXPECT_EQ(LevelInfo::Get(90).par, -1);
    EXPECT_EQ(LevelInfo::Get(90).hint, "Upside down");
    EXPECT_FLOAT_EQ(LevelInfo::Get(90).hintAt, 0.3f);
    EXPECT_EQ(LevelInfo::Get(89).hintAt, -1); // off the play field: the hint finds its own height
    EXPECT_TRUE(Log::Contains("level 89 has a hintAt outside"));
    EXPECT_EQ(LevelInfo::Get(1).hintAt, -1);
    EXPECT_EQ(LevelInfo::Get(3).par, -1); // not named
    EXPECT_EQ(LevelInfo::Get(91).hint, "");
    EXPECT_EQ(LevelInfo::PathFor("some/dir/LevelDataDoc.xml"), "some/dir/LevelInfo.xml");
}

TEST(LevelInfo, BrokenFileGivesNoEntries) {
    EXPECT_FALSE(LevelInfo::ParseText("<LevelInfo><level n=\"1\" par=\"5\"></LevelInfo"));
    EXPECT_EQ(LevelInfo::Get(1).par, -1);
    LevelInfo::Reset();
}

} // namespace
