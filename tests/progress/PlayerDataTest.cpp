/*
 * Checks saved player progress by calling the static PlayerData functions against a real
 * preference file in a temporary folder made for each test. Launch acts as a process restart: it
 * saves the shared store, points it at the file again, wipes the in-memory fields and, by default,
 * runs the start-up step. Tests change state through the setters, or seed raw values with Stored,
 * then compare either what PlayerData returns or what OnDisk reads back through a second store.
 * PlayerData and the store are global, so state lasts until the next Launch, and several tests
 * depend on the order of their calls.
 */
#include "progress/PlayerData.h"

#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
class PlayerDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern must be a writable array. Assigning
        // the result to the string copies it before the array goes out of scope.
        char pattern[] = "/tmp/twinkiss-progress-XXXXXX";
        folder = mkdtemp(pattern);
        Log::Clear();
        Launch();
    }
    void TearDown() override {
        // Saves while the folder still exists. The store stays configured with this file until the
        // next test's Launch, which itself starts with a save.
        PlayerData::Save();
        std::filesystem::remove_all(folder);
    }
    std::string File() const { return folder + "/prefs.bin"; }

    // What a new process sees: the store file as written, fields at their initial values.
    void Launch(bool awake = true) {
        // Stored sets values without ending the frame, so this save is what puts seeded values
        // into the file before Configure opens it again.
        Prefs::Store().Save();
        Prefs::Store().Configure(File());
        PlayerData::ResetMemory();
        // A test may install a callback that captures its own locals by reference; dropping it
        // here keeps it from being called after that test has returned.
        PlayerData::onBackgroundReset = nullptr;
        // The key has to be in place before the start-up step, which reads levelMax from the
        // store.
        PlayerData::SetNewCryptoKey();
        if (awake) PlayerData::SetDataValueAwaking();
    }
    // The disk as another reader sees it once the frame has ended.
    PrefTable OnDisk() {
        // Ending the frame flushes pending changes; without it the second store would read an
        // older file.
        Prefs::Store().EndFrame();
        PrefStore reader(File());
        reader.SetCryptoKey(TWINKISS_STORE_KEY);
        // A non-empty path means the file did not load, so an empty table from a failed load
        // cannot pass for an empty store.
        EXPECT_TRUE(reader.SetAsidePath().empty());
        return reader.All();
    }
    // Seeds the store as an earlier launch would have left it.
    void Stored(const std::string& key, PrefValue value) {
        // Picks the setter from the type the variant holds. The lambda takes its argument by
        // value, so T is a plain int, bool or double with no reference to upset the is_same_v
        // tests; whatever is neither int nor bool goes to SetDouble.
        std::visit(
            [&](auto v) {
                using T = decltype(v);
                if constexpr (std::is_same_v<T, int>)
                    Prefs::Store().SetInt(key, v);
                else if constexpr (std::is_same_v<T, bool>)
                    Prefs::Store().SetBool(key, v);
                else
                    Prefs::Store().SetDouble(key, v);
            },
            value);
    }

    std::string folder;
};

TEST_F(PlayerDataTest, FirstLaunchWritesThreeDefaultsAndStartsOnLevelOne) {
    // The whole table is compared, so an unexpected extra key fails the test just as a missing one
    // does.
    EXPECT_EQ(OnDisk(), (PrefTable{{"levelMax", 1}, {"coinsNum", 0}, {"acceptPolicy", false}}));
    EXPECT_EQ(PlayerData::LevelNowPlay(), 1);
    EXPECT_EQ(PlayerData::LevelMax(), 1);
    EXPECT_EQ(PlayerData::AllowThreeBtn(), 1);
    EXPECT_FALSE(PlayerData::IsStarting());
    EXPECT_EQ(PlayerData::CoinsNum(), 0);
    EXPECT_FALSE(PlayerData::AcceptPolicy());
    for (int level = 86; level <= 90; ++level)
        EXPECT_EQ(PlayerData::ReadHideLevelLockingState(level), 0);
    for (int level = 1; level <= 90; ++level) {
        PlayerData::SetLevelNowPlay(level);
        EXPECT_EQ(PlayerData::ReadMaxScore(true), 0);
    }
    // Background 0 counts as owned with no key stored; 1 to 8 have to be bought.
    for (int n = 0; n <= 8; ++n) {
        PlayerData::BGChooseNum = n;
        EXPECT_EQ(PlayerData::ReadAlreadyBuyBG(), n == 0) << n;
    }
    EXPECT_EQ(PlayerData::hideMessage[0], "The front is empty");
    EXPECT_EQ(PlayerData::hideMessage[2], "eight eight eight eight");
    EXPECT_EQ(PlayerData::hideMessage[4], "The last");

    // The lazily read values store their defaults on first read; the total score does not.
    EXPECT_TRUE(PlayerData::IsBGMOpen());
    EXPECT_TRUE(PlayerData::IsSoundOpen());
    EXPECT_FALSE(PlayerData::ClearedAds());
    EXPECT_FALSE(PlayerData::HasRatedGame());
    EXPECT_EQ(PlayerData::NowBGNum(), 0);
    EXPECT_EQ(PlayerData::TotalScore(), 0.0);
    EXPECT_EQ(OnDisk(), (PrefTable{{"levelMax", 1},
                                   {"coinsNum", 0},
                                   {"acceptPolicy", false},
                                   {"isBGMOpen", true},
                                   {"isSoundOpen", true},
                                   {"clearedAds", false},
                                   {"hasRatedGame1.0.0", false},
                                   {"nowBGNum", 0}}));
}

TEST_F(PlayerDataTest, PageCountFollowsTheHighestUnlockedLevel) {
    // A page holds thirty levels, so the pairs sit on the boundaries: 30 is still on page one, 31
    // opens page two and 61 opens page three.
    const std::pair<int, int> pages[] = {{1, 1}, {30, 1}, {31, 2}, {60, 2}, {61, 3}, {85, 3}};
    for (auto [level, count] : pages) {
        PlayerData::SetLevelMax(level);
        EXPECT_EQ(PlayerData::AllowThreeBtn(), count) << level;
        EXPECT_EQ(PlayerData::LevelMax(), level);
    }
    // The setter turns every one of these into 85, even 0 and -5. Start-up treats a bad stored
    // value differently and moves it to the nearest end, so there 0 becomes 1.
    for (int bad : {86, 0, -5, 1000}) {
        PlayerData::SetLevelMax(bad);
        EXPECT_EQ(PlayerData::LevelMax(), 85) << bad;
        EXPECT_EQ(PlayerData::AllowThreeBtn(), 3) << bad;
        EXPECT_EQ(OnDisk().at("levelMax"), PrefValue(85)) << bad;
    }
}

TEST_F(PlayerDataTest, FirstLevelMaxReadDerivesThePageCount) {
    Stored("levelMax", 45);
    // Only memory is wiped, and start-up is not run, so the value has to come from the first
    // LevelMax read. Level 45 falls in 31 to 60, which gives two pages.
    PlayerData::ResetMemory();
    EXPECT_EQ(PlayerData::LevelMax(), 45);
    EXPECT_EQ(PlayerData::AllowThreeBtn(), 2);
    // With the key gone the read gives 0 and one page, and it must not store a default, unlike the
    // lazily read settings.
    Prefs::Store().DeleteKey("levelMax");
    PlayerData::ResetMemory();
    EXPECT_EQ(PlayerData::LevelMax(), 0);
    EXPECT_EQ(PlayerData::AllowThreeBtn(), 1);
    EXPECT_FALSE(Prefs::Store().HasKey("levelMax"));
}

TEST_F(PlayerDataTest, LevelNowPlayAcceptsOnlyRealLevels) {
    PlayerData::SetLevelNowPlay(90);
    EXPECT_EQ(PlayerData::LevelNowPlay(), 90);
    // A rejected level leaves the current one alone: after 91 and 0 it is still 90, not clamped to
    // an end of the range.
    PlayerData::SetLevelNowPlay(91);
    PlayerData::SetLevelNowPlay(0);
    EXPECT_EQ(PlayerData::LevelNowPlay(), 90);
    EXPECT_FALSE(Prefs::Store().HasKey("levelNowPlay"));
}

TEST_F(PlayerDataTest, ProgressSurvivesARestartThroughTheFile) {
    PlayerData::SetLevelMax(40);
    PlayerData::SetLevelNowPlay(12);
    // The score is filed under the level being played, so level 12 must be selected before this
    // call.
    PlayerData::SaveMaxScoreToData(640);
    PlayerData::SetCoinsNum(230);
    PlayerData::SetAcceptPolicy(true);
    PlayerData::SaveHideLevelLockingState(1, 88);
    PlayerData::SetNowBGNum(7);
    // Ownership is saved for the background in NowBGNum, here 7, whereas ReadAlreadyBuyBG asks
    // about BGChooseNum. That is why BGChooseNum is set to 7 before the check after the restart.
    PlayerData::SaveAlreadyBuyBG();
    PlayerData::SetIsBGMOpen(false);
    PlayerData::triedTimes = 4;
    PlayerData::SetPlayCount(2);
    Prefs::Store().EndFrame();

    Launch();
    EXPECT_EQ(PlayerData::LevelMax(), 40);
    EXPECT_EQ(PlayerData::LevelNowPlay(), 40); // resumes at the highest unlocked level
    EXPECT_EQ(PlayerData::AllowThreeBtn(), 2);
    // The restart made level 40 current, so 12 has to be selected again to reach its score.
    PlayerData::SetLevelNowPlay(12);
    EXPECT_EQ(PlayerData::ReadMaxScore(true), 640);
    EXPECT_EQ(PlayerData::CoinsNum(), 230);
    EXPECT_TRUE(PlayerData::AcceptPolicy());
    EXPECT_EQ(PlayerData::ReadHideLevelLockingState(88), 1);
    EXPECT_EQ(PlayerData::NowBGNum(), 7);
    PlayerData::BGChooseNum = 7;
    EXPECT_TRUE(PlayerData::ReadAlreadyBuyBG());
    EXPECT_FALSE(PlayerData::IsBGMOpen());
    // Memory-only values start afresh.
    EXPECT_EQ(PlayerData::triedTimes, 0);
    EXPECT_EQ(PlayerData::GetPlayCount(), 0);
}

TEST_F(PlayerDataTest, StoredLevelMaxOutOfRangeStartsOnTheNearestLevel) {
    struct Case {
        int bad, level, pages;
    } cases[] = {{0, 1, 1}, {-3, 1, 1}, {86, 85, 3}, {1000, 85, 3}};
    for (auto [bad, level, pages] : cases) {
        // Seeds the raw key because SetLevelMax would replace the bad number with 85 before it
        // reached the file. Start-up must then repair it, write the repaired value back and log
        // the number it found.
        Stored("levelMax", bad);
        Log::Clear();
        Launch();
        EXPECT_EQ(PlayerData::LevelMax(), level) << bad;
        EXPECT_EQ(PlayerData::LevelNowPlay(), level) << bad;
        EXPECT_EQ(PlayerData::AllowThreeBtn(), pages) << bad;
        EXPECT_EQ(OnDisk().at("levelMax"), PrefValue(level)) << bad;
        EXPECT_TRUE(Log::Contains("stored levelMax " + std::to_string(bad))) << bad;
    }
}

TEST_F(PlayerDataTest, BackgroundChoiceWrapsBothWays) {
    struct Step {
        int from;
        bool add;
        int to;
    };
    // Valid numbers run from 0 to 8. Past either end the choice jumps to the opposite end and is
    // not taken modulo nine: 12 forward would be 13, which gives 0, where a modulo would give 4.
    // Likewise -4 back gives 8.
    const Step steps[] = {{8, true, 0}, {0, false, 8}, {3, true, 4},  {3, false, 2},
                          {7, true, 8}, {1, false, 0}, {12, true, 0}, {-4, false, 8}};
    for (auto s : steps) {
        PlayerData::BGChooseNum = s.from;
        PlayerData::ChangeBGChoseNum(s.add);
        EXPECT_EQ(PlayerData::BGChooseNum, s.to) << s.from << (s.add ? " forward" : " back");
    }
}

TEST_F(PlayerDataTest, BackgroundOwnershipIsTheKeysPresence) {
    // The stored value is false on purpose: having the key at all means the background is owned,
    // whatever it holds.
    Stored("alreadyBuyBG5", false);
    Launch();
    PlayerData::BGChooseNum = 5;
    EXPECT_TRUE(PlayerData::ReadAlreadyBuyBG());
    PlayerData::BGChooseNum = 4;
    EXPECT_FALSE(PlayerData::ReadAlreadyBuyBG());

    PlayerData::SetNowBGNum(4);
    PlayerData::SaveAlreadyBuyBG();
    EXPECT_TRUE(PlayerData::ReadAlreadyBuyBG());
    EXPECT_EQ(OnDisk().at("alreadyBuyBG4"), PrefValue(true));
}

TEST_F(PlayerDataTest, BackgroundNumbersOutOfRangeMeanBackgroundZero) {
    for (int bad : {9, -1, 42}) {
        PlayerData::BGChooseNum = bad;
        // An out-of-range choice is read as background 0, which is owned from the start.
        EXPECT_TRUE(PlayerData::ReadAlreadyBuyBG()) << bad;
        PlayerData::SetNowBGNum(bad);
        PlayerData::SaveAlreadyBuyBG();
    }
    // rfind with position 0 can match only at the start of the key, so a result of 0 means the key
    // has that prefix. Saving an out-of-range background must leave no such key.
    for (auto& [key, value] : OnDisk())
        EXPECT_NE(key.rfind("alreadyBuyBG", 0), 0u) << key;
    // Sprite lookup does not fall back to background 0; a bad number gives null.
    EXPECT_EQ(PlayerData::SpriteBG(9), nullptr);
    EXPECT_EQ(PlayerData::SpriteBG(-1), nullptr);
}

TEST_F(PlayerDataTest, HiddenLevelFlagsNeedTheirExactScores) {
    struct Case {
        int level, score;
        bool part86, part88;
    };
    // Part 86 needs level 85 with a score of exactly 0, and part 88 needs level 8 with exactly
    // 888. The other rows miss by one point or have the right score on the wrong level.
    const Case cases[] = {{85, 0, true, false},
                          {8, 888, false, true},
                          {8, 887, false, false},
                          {85, 1, false, false},
                          {88, 888, false, false}};
    for (auto c : cases) {
        // The call can set a flag but does not clear one, so a flag left from an earlier row would
        // spoil the next.
        PlayerData::hideStatePart86 = PlayerData::hideStatePart88 = false;
        PlayerData::ChangehideStatePart(c.level, c.score);
        EXPECT_EQ(PlayerData::hideStatePart86, c.part86) << c.level << " " << c.score;
        EXPECT_EQ(PlayerData::hideStatePart88, c.part88) << c.level << " " << c.score;
    }
    PlayerData::hideStatePart86 = true;
    PlayerData::ChangehideStatePart(85, 5); // never clears
    EXPECT_TRUE(PlayerData::hideStatePart86);
    Launch();
    EXPECT_FALSE(PlayerData::hideStatePart86);
}

TEST_F(PlayerDataTest, HiddenLockStatesOnlyForHiddenLevels) {
    // The state comes first and the level second. Only 86 to 90 are accepted; 85 and 91 are the
    // neighbours on each side, ignored on saving and read as 0.
    PlayerData::SaveHideLevelLockingState(1, 86);
    PlayerData::SaveHideLevelLockingState(1, 85);
    PlayerData::SaveHideLevelLockingState(1, 91);
    EXPECT_EQ(PlayerData::ReadHideLevelLockingState(86), 1);
    EXPECT_EQ(PlayerData::ReadHideLevelLockingState(85), 0);
    EXPECT_EQ(PlayerData::ReadHideLevelLockingState(91), 0);
    auto disk = OnDisk();
    EXPECT_EQ(disk.at("hideLevelLocking86"), PrefValue(1));
    EXPECT_FALSE(disk.count("hideLevelLocking85") || disk.count("hideLevelLocking91"));
}

TEST_F(PlayerDataTest, TotalScoreSumsEveryBestScoreIncludingHiddenLevels) {
    PlayerData::SetLevelNowPlay(1);
    PlayerData::SaveMaxScoreToData(900);
    PlayerData::SetLevelNowPlay(86);
    PlayerData::SaveMaxScoreToData(700);
    // For a hidden level the argument decides the answer: false gives 0 although 700 is stored,
    // and true gives the 700.
    EXPECT_EQ(PlayerData::ReadMaxScore(false), 0);
    EXPECT_EQ(PlayerData::ReadMaxScore(true), 700);
    // With false the total is worked out from the stored best scores, 900 + 700 = 1600, and saved.
    // With true, further down, 0.0 is saved instead.
    PlayerData::InitTotalData(false);
    EXPECT_EQ(PlayerData::TotalScore(), 1600.0);
    auto disk = OnDisk();
    EXPECT_EQ(disk.at("totalScore"), PrefValue(1600.0));
    EXPECT_EQ(disk.at("scoreMax1"), PrefValue(900));
    EXPECT_EQ(disk.at("scoreMax86"), PrefValue(700));
    PlayerData::InitTotalData(true);
    EXPECT_EQ(OnDisk().at("totalScore"), PrefValue(0.0));
}

TEST_F(PlayerDataTest, BestScoreBeforeAnyLevelIsIgnored) {
    Launch(false); // start-up not run: no level is being played
    PlayerData::SaveMaxScoreToData(500);
    EXPECT_EQ(PlayerData::ReadMaxScore(true), 0);
    // Without a level the score would otherwise be filed under level 0.
    EXPECT_FALSE(Prefs::Store().HasKey("scoreMax0"));
}

TEST_F(PlayerDataTest, CoinRewardsAreRecordedForRegularLevelsOnly) {
    PlayerData::SaveDoGotCoinsInLevel(true, 86);
    PlayerData::SaveDoGotCoinsInLevel(true, 0);
    PlayerData::SaveDoGotCoinsInLevel(true, 5);
    auto disk = OnDisk();
    EXPECT_EQ(disk.at("gotCoinsIn5"), PrefValue(true));
    EXPECT_FALSE(disk.count("gotCoinsIn86") || disk.count("gotCoinsIn0"));
    // Level 87 reads as already rewarded though nothing was recorded for it, so a hidden level
    // never appears to have coins waiting; level 6 is a regular level with no record and reads
    // false.
    const std::pair<int, bool> reads[] = {{5, true}, {6, false}, {87, true}};
    for (auto [level, got] : reads) {
        PlayerData::SetLevelNowPlay(level);
        EXPECT_EQ(PlayerData::ReadDoGotCoinsInLevel(), got) << level;
    }
}

TEST_F(PlayerDataTest, PlayCountAddsAndResets) {
    // Despite its name the setter adds its argument, so three calls with 1 give 3, and an argument
    // of 0 resets the count.
    for (int i = 0; i < 3; ++i)
        PlayerData::SetPlayCount(1);
    EXPECT_EQ(PlayerData::GetPlayCount(), 3);
    PlayerData::SetPlayCount(0);
    EXPECT_EQ(PlayerData::GetPlayCount(), 0);
}

TEST_F(PlayerDataTest, VerifyRatingStoresTheVersionedKey) {
    PlayerData::VerifyRating();
    EXPECT_TRUE(PlayerData::HasRatedGame());
    EXPECT_EQ(OnDisk().at("hasRatedGame1.0.0"), PrefValue(true));
}

TEST_F(PlayerDataTest, ClearPlayerDataReturnsToAFirstLaunchAndKeepsTheSession) {
    PlayerData::SetLevelMax(70);
    PlayerData::SetLevelNowPlay(66);
    PlayerData::SaveMaxScoreToData(950);
    PlayerData::InitTotalData(false);
    PlayerData::SetCoinsNum(300);
    PlayerData::SetAcceptPolicy(true);
    PlayerData::SetIsBGMOpen(false);
    PlayerData::SetIsSoundOpen(false);
    PlayerData::SetClearedAds(true);
    PlayerData::SetNowBGNum(2);
    PlayerData::SaveAlreadyBuyBG();
    PlayerData::SaveHideLevelLockingState(1, 90);
    PlayerData::hideStatePart86 = PlayerData::hideStatePart88 = true;
    PlayerData::BGChooseNum = 6;
    PlayerData::triedTimes = 3;
    PlayerData::SetPlayCount(4);
    std::vector<int> shown;
    PlayerData::onBackgroundReset = [&](int n) { shown.push_back(n); };

    PlayerData::ClearPlayerData();
    // Comparing the whole vector checks both that the callback got 0 and that it ran exactly once.
    EXPECT_EQ(shown, std::vector<int>{0});
    // This must come before the reads below, because IsBGMOpen and the other lazy settings store
    // their defaults when first read. The table matches a first launch except that totalScore is
    // also present, as 0.0.
    EXPECT_EQ(OnDisk(),
              (PrefTable{{"levelMax", 1}, {"coinsNum", 0}, {"acceptPolicy", false}, {"totalScore", 0.0}}));
    EXPECT_EQ(PlayerData::TotalScore(), 0.0);
    EXPECT_EQ(PlayerData::CoinsNum(), 0);
    EXPECT_EQ(PlayerData::LevelMax(), 1);
    EXPECT_EQ(PlayerData::LevelNowPlay(), 1);
    EXPECT_EQ(PlayerData::AllowThreeBtn(), 1);
    EXPECT_FALSE(PlayerData::AcceptPolicy());
    EXPECT_FALSE(PlayerData::hideStatePart86 || PlayerData::hideStatePart88);
    EXPECT_EQ(PlayerData::ReadHideLevelLockingState(90), 0);
    // Level 66 held the 950, so it is selected again to show that the score is gone.
    PlayerData::SetLevelNowPlay(66);
    EXPECT_EQ(PlayerData::ReadMaxScore(true), 0);
    EXPECT_TRUE(PlayerData::IsBGMOpen());
    EXPECT_TRUE(PlayerData::IsSoundOpen());
    EXPECT_FALSE(PlayerData::ClearedAds());
    EXPECT_EQ(PlayerData::NowBGNum(), 0);
    // The previewed background, tried times and play count belong to the running session and
    // survive the clear.
    EXPECT_EQ(PlayerData::BGChooseNum, 6);
    EXPECT_FALSE(PlayerData::ReadAlreadyBuyBG());
    EXPECT_EQ(PlayerData::triedTimes, 3);
    EXPECT_EQ(PlayerData::GetPlayCount(), 4);
}

TEST_F(PlayerDataTest, InspectedValuesReadWithoutWritingTheStore) {
    PlayerData::SetLevelNowPlay(1);
    PlayerData::SaveMaxScoreToData(810);
    PlayerData::SetCoinsNum(20);
    // Flushing first leaves the store clean, so a dirty store after the loop can only come from
    // the inspection.
    Prefs::Store().EndFrame();
    const PrefTable before = Prefs::Store().All();

    const char* names[] = {"LevelNowPlay",    "LevelMax",        "AllowThreeBtn",    "IsStarting",
                           "AcceptPolicy",    "TotalScore",      "CoinsNum",         "NowBGNum",
                           "ClearedAds",      "HasRatedGame",    "IsBGMOpen",        "IsSoundOpen",
                           "BGChooseNum",     "triedTimes",      "playCount",        "hideStatePart86",
                           "hideStatePart88", "MAX_LEVEL_SCORE", "hideLevelLocking", "alreadyBuyBG"};
    for (const char* name : names)
        EXPECT_TRUE(Inspect::Get(name).has_value()) << name;
    // Reading IsBGMOpen through PlayerData would have added its key; inspection has to report the
    // same value without doing so.
    EXPECT_EQ(Prefs::Store().All(), before);
    EXPECT_FALSE(Prefs::Store().Dirty());

    EXPECT_EQ(*Inspect::Get("CoinsNum"), 20);
    EXPECT_EQ(*Inspect::Get("IsBGMOpen"), true); // what the game's next read gives
    EXPECT_EQ(*Inspect::Get("LevelMax"), 1);
    auto scores = *Inspect::Get("MAX_LEVEL_SCORE");
    // Stops the test here on a wrong size, since the next line indexes the array. Entry 0 belongs
    // to level 1, and the 90 entries include the hidden levels.
    ASSERT_EQ(scores.size(), 90u);
    EXPECT_EQ(scores[0], 810);
    // Nine entries for backgrounds 0 to 8, then five for hidden levels 86 to 90.
    EXPECT_EQ(Inspect::Get("alreadyBuyBG")->size(), 9u);
    EXPECT_EQ(Inspect::Get("hideLevelLocking")->size(), 5u);
}
} // namespace
