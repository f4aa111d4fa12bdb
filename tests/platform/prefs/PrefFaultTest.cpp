// A write that fails at any step keeps the changes in memory, logs an error,
// retries at the next flush and never leaves an unloadable file.
#include "PrefsTestUtil.h"

#include "platform/Log.h"
#include "platform/Prefs.h"

#include <gtest/gtest.h>

namespace {
constexpr const char* KEY = "abcdefghijklmnopqrs";
using Op = FaultyFiles::Op;

int StoredCoins(const std::string& file) {
    PrefStore reader(file);
    reader.SetCryptoKey(KEY);
    EXPECT_TRUE(reader.SetAsidePath().empty()) << "file left behind does not load";
    return reader.GetInt("coinsNum", -1);
}

struct Fault {
    Op op;
    const char* name;
    // The folder fsync fails after the rename: the new file is in place, only
    // its durability is unconfirmed, so the store retries.
    bool newFileInPlace;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

// A store whose file already holds coinsNum 1, written through fault-injecting files.
// Its flushes are the synced ones (a won level, leaving the app), where every step can fail.
class PrefFaultTest : public ::testing::TestWithParam<Fault> {
  protected:
    void SetUp() override {
        store.SetCryptoKey(KEY);
        store.SetInt("coinsNum", 1);
        ASSERT_TRUE(store.Save());
    }
    TempFolder folder;
    const std::string file = folder.File("prefs.bin");
    FaultyFiles files;
    PrefStore store{file, &files};
};

TEST_P(PrefFaultTest, FailingOnceThenRecovering) {
    Log::Clear();
    files.Fail(GetParam().op, true);
    store.SetInt("coinsNum", 2);
    store.Save();
    EXPECT_TRUE(store.Dirty());
    EXPECT_TRUE(Log::Contains("cannot write"));
    EXPECT_EQ(store.GetInt("coinsNum"), 2);
    EXPECT_EQ(StoredCoins(file), GetParam().newFileInPlace ? 2 : 1);

    store.Save();
    EXPECT_FALSE(store.Dirty());
    EXPECT_EQ(StoredCoins(file), 2);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

TEST_P(PrefFaultTest, FailingFromThenOn) {
    Log::Clear();
    files.Fail(GetParam().op, false);
    for (int frame = 0; frame < 20; ++frame) {
        store.SetInt("coinsNum", 100 + frame);
        store.Save();
        EXPECT_EQ(StoredCoins(file), GetParam().newFileInPlace ? 100 + frame : 1);
    }
    store.Focus(false);
    store.Quit();
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.Dirty());
    EXPECT_EQ(store.GetInt("coinsNum"), 119);
    // One error line for the run of failures, not one per frame.
    int errors = 0;
    for (auto& line : Log::Lines())
        errors += line.level == LogLevel::Error;
    EXPECT_EQ(errors, 1);

    files.Fail(Op::None, false);
    store.Save();
    EXPECT_FALSE(store.Dirty());
    EXPECT_EQ(StoredCoins(file), 119);
    EXPECT_TRUE(Log::Contains("written after"));
}

INSTANTIATE_TEST_SUITE_P(EachStep, PrefFaultTest,
                         ::testing::Values(Fault{Op::Open, "Open", false}, Fault{Op::Write, "Write", false},
                                           Fault{Op::Sync, "Sync", false}, Fault{Op::Close, "Close", false},
                                           Fault{Op::Rename, "Rename", false},
                                           Fault{Op::SyncDir, "SyncDir", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefFaultFirstWriteTest, NoFileYetStaysAFirstLaunch) {
    TempFolder folder;
    const std::string file = folder.File("prefs.bin");
    FaultyFiles files;
    files.Fail(Op::Rename, false);
    PrefStore store(file, &files);
    store.SetCryptoKey(KEY);
    store.SetInt("levelMax", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}
} // namespace
