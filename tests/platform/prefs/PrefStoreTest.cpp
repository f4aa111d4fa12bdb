/*
 * Checks PrefStore against real files in a temporary folder, and PrefFormat directly with
 * hand-made bytes. A store reads its file when it is given its key, so the tests construct it,
 * call SetCryptoKey, and only then look at values or SetAsidePath. Values travel through Save or
 * EndFrame to disk, and a second PrefStore on the same path stands in for a restart. Files that
 * don't decode are moved to a new name, and the reason is looked up in the process-wide Log.
 */
#include "PrefsTestUtil.h"

#include "platform/Log.h"
#include "platform/Prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr const char* KEY = "abcdefghijklmnopqrs";

class PrefStoreTest : public ::testing::Test {
  protected:
    // Log lines outlive a single test, so without this a Contains check could match a line left by
    // an earlier one.
    void SetUp() override { Log::Clear(); }
    std::string StoreFile() const { return folder.File("prefs.bin"); }

    // A store file with a handful of entries of every type.
    std::string RealFile() {
        PrefStore store(StoreFile());
        store.SetCryptoKey(KEY);
        store.SetInt("levelMax", 40);
        store.SetInt("coinsNum", -7);
        store.SetBool("acceptPolicy", true);
        store.SetDouble("totalScore", 12345.5);
        // Later tests rely on this content: levelMax of 40, coinsNum of -7 and a table of exactly
        // 4 entries.
        EXPECT_TRUE(store.Save());
        return ReadBytes(StoreFile());
    }

    TempFolder folder;
};

TEST_F(PrefStoreTest, MissingKeysReadAsDefaultsAndOtherTypesDoNotLeak) {
    PrefStore store(StoreFile());
    store.SetCryptoKey(KEY);
    EXPECT_FALSE(store.HasKey("coinsNum"));
    EXPECT_EQ(store.GetInt("coinsNum"), 0);
    EXPECT_FALSE(store.GetBool("isBGMOpen"));
    EXPECT_EQ(store.GetDouble("totalScore"), 0.0);
    EXPECT_FALSE(store.Lookup("coinsNum").has_value());

    // A stored true must not read as the integer 1 or the double 1.0. Asking with the wrong type
    // gives that type's default.
    store.SetBool("flag", true);
    EXPECT_EQ(store.GetInt("flag"), 0);
    EXPECT_EQ(store.GetDouble("flag"), 0.0);
    EXPECT_TRUE(store.GetBool("flag"));
    EXPECT_EQ(store.Lookup("flag"), PrefValue(true));
    // A missing file is a first launch, not a bad file.
    EXPECT_TRUE(store.SetAsidePath().empty());
    EXPECT_FALSE(Log::Contains("preference store"));
}

TEST_F(PrefStoreTest, ValuesSurviveARestartExactly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        PrefStore store(StoreFile());
        store.SetCryptoKey(KEY);
        store.SetInt("min", std::numeric_limits<int>::min());
        store.SetInt("max", std::numeric_limits<int>::max());
        store.SetBool("yes", true);
        store.SetBool("no", false);
        store.SetDouble("third", 1.0 / 3.0);
        // -0.0 compares equal to 0.0 and NaN equals nothing, so both are checked below with
        // signbit and isnan instead of EXPECT_EQ.
        store.SetDouble("negzero", -0.0);
        store.SetDouble("nan", nan);
        // The two ends of the legal key range: an empty key, and one of exactly MAX_KEY_LENGTH
        // characters.
        store.SetInt("", 5);
        store.SetInt(std::string(PrefFormat::MAX_KEY_LENGTH, 'k'), 6);
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
        EXPECT_TRUE(store.Save());
        EXPECT_FALSE(store.Dirty());
    }
    PrefStore again(StoreFile());
    again.SetCryptoKey(KEY);
    EXPECT_EQ(again.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(again.GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_TRUE(again.GetBool("yes"));
    // A missing key also reads as false, so only HasKey shows that the stored false came back.
    EXPECT_TRUE(again.HasKey("no"));
    EXPECT_EQ(again.GetDouble("third"), 1.0 / 3.0);
    EXPECT_TRUE(std::signbit(again.GetDouble("negzero")));
    EXPECT_TRUE(std::isnan(again.GetDouble("nan")));
    EXPECT_EQ(again.GetInt(""), 5);
    EXPECT_EQ(again.GetInt(std::string(PrefFormat::MAX_KEY_LENGTH, 'k')), 6);
    EXPECT_FALSE(again.HasKey("gone"));
    // Ten keys were set and "gone" was deleted before the save, which leaves nine.
    EXPECT_EQ(again.All().size(), 9u);
}

TEST_F(PrefStoreTest, OverlongKeyIsRefusedWithAnError) {
    PrefStore store(StoreFile());
    store.SetCryptoKey(KEY);
    store.SetInt(std::string(PrefFormat::MAX_KEY_LENGTH + 1, 'k'), 1);
    EXPECT_TRUE(store.All().empty());
    EXPECT_TRUE(Log::Contains("refused"));
}

TEST_F(PrefStoreTest, FlushesAtEndOfFrameOnlyWhenSomethingChanged) {
    // No operation is set to fail here. The layer only counts opens, and one flush costs one open.
    FaultyFiles files;
    PrefStore store(StoreFile(), &files);
    store.SetCryptoKey(KEY);
    store.EndFrame();
    EXPECT_EQ(files.opens, 0);

    // Two changes within a frame are written together, by a single open.
    store.SetInt("coinsNum", 10);
    store.SetInt("coinsNum", 20);
    store.EndFrame();
    EXPECT_EQ(files.opens, 1);
    store.SetInt("coinsNum", 20); // unchanged value
    store.EndFrame();
    EXPECT_EQ(files.opens, 1);

    store.SetBool("isBGMOpen", false);
    // Gaining focus writes nothing although a change is pending. Losing it flushes, as the app may
    // not get another chance.
    store.Focus(true);
    EXPECT_EQ(files.opens, 1);
    store.Focus(false);
    EXPECT_EQ(files.opens, 2);
    store.SetBool("isBGMOpen", true);
    store.Quit();
    EXPECT_EQ(files.opens, 3);
    // Clearing the table is a change too. It has to reach the disk, or the old values would return
    // with the next store.
    store.DeleteAll();
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(files.opens, 4);

    PrefStore again(StoreFile());
    again.SetCryptoKey(KEY);
    EXPECT_TRUE(again.All().empty());
}

TEST_F(PrefStoreTest, EveryWriteUsesAFreshNonce) {
    PrefStore store(StoreFile());
    store.SetCryptoKey(KEY);
    store.SetInt("a", 1);
    store.Save();
    std::string first = ReadBytes(StoreFile());
    // Going to 2 and back to 1 makes the store write again while the table ends up identical, so
    // any difference between the files comes from the encryption.
    store.SetInt("a", 2);
    store.SetInt("a", 1);
    store.Save();
    std::string second = ReadBytes(StoreFile());
    ASSERT_EQ(first.size(), second.size());
    // The first 8 bytes are fixed, the next 24 are the nonce, and what starts at byte 32 depends
    // on it.
    EXPECT_EQ(first.compare(0, 8, second, 0, 8), 0);
    EXPECT_NE(first.substr(8, 24), second.substr(8, 24));
    EXPECT_NE(first.substr(32), second.substr(32));
}

TEST_F(PrefStoreTest, FileWrittenWithAnotherKeyIsSetAsideAndKept) {
    RealFile();
    const std::string original = ReadBytes(StoreFile());
    PrefStore store(StoreFile());
    store.SetCryptoKey("zyxwvutsrqponmlkjih");
    EXPECT_TRUE(store.All().empty());
    ASSERT_FALSE(store.SetAsidePath().empty());
    EXPECT_TRUE(Log::Contains(store.SetAsidePath()));
    // The bad file is renamed, not copied, so its old path is free for the next save.
    EXPECT_FALSE(std::filesystem::exists(StoreFile()));
    // The set-aside copy is untouched, so the right key still reads it.
    EXPECT_EQ(ReadBytes(store.SetAsidePath()), original);
    PrefTable table;
    std::string error;
    EXPECT_TRUE(PrefFormat::ReadFile(original, PrefFormat::DeriveKey(KEY), table, error));
    EXPECT_EQ(table.size(), 4u);

    // The store carries on and saves normally under its own key.
    store.SetInt("coinsNum", 3);
    EXPECT_TRUE(store.Save());
    PrefStore again(StoreFile());
    again.SetCryptoKey("zyxwvutsrqponmlkjih");
    EXPECT_EQ(again.GetInt("coinsNum"), 3);
}

TEST_F(PrefStoreTest, EveryBitFlipAndTruncationIsRejectedAndSetAside) {
    const std::string good = RealFile();
    ASSERT_GT(good.size(), PrefFormat::HEADER_SIZE + PrefFormat::TAG_SIZE);
    // Runs one damaged file through a new store. Nothing may load from it, and it must have left
    // its original path.
    auto expectRejected = [&](const std::string& bytes, const std::string& what) {
        WriteBytes(StoreFile(), bytes);
        PrefStore store(StoreFile());
        store.SetCryptoKey(KEY);
        EXPECT_TRUE(store.All().empty()) << what;
        EXPECT_FALSE(store.SetAsidePath().empty()) << what;
        EXPECT_FALSE(std::filesystem::exists(StoreFile())) << what;
        // Clears the folder between cases, as the loops below would otherwise leave one set-aside
        // file per bit and per length.
        if (!store.SetAsidePath().empty()) std::filesystem::remove(store.SetAsidePath());
    };
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::string bad = good;
        // Bit 13, for example, is byte 1 with mask 1 << 5.
        bad[bit / 8] = char(bad[bit / 8] ^ (1 << (bit % 8)));
        expectRejected(bad, "bit " + std::to_string(bit));
    }
    // Length 0 counts as damage: an existing empty file is set aside, while a missing one is a
    // first launch.
    for (size_t length = 0; length < good.size(); ++length)
        expectRejected(good.substr(0, length), "length " + std::to_string(length));
    expectRejected(good + '\0', "one byte appended");
}

TEST_F(PrefStoreTest, BadFilesSetAsideInOneSecondGetDistinctNames) {
    for (int n = 0; n < 3; ++n) {
        // Each round writes different junk to the same path. The loads follow so closely that a
        // name built from the time alone could collide and replace an earlier copy.
        WriteBytes(StoreFile(), std::string(64, char('a' + n)));
        PrefStore store(StoreFile());
        store.SetCryptoKey(KEY);
    }
    int setAside = 0;
    for (auto& name : folder.Names())
        setAside += name.rfind("prefs.bin.bad-", 0) == 0;
    EXPECT_EQ(setAside, 3);
    EXPECT_TRUE(Log::Contains("not a preference file"));
}

TEST_F(PrefStoreTest, ValuesSetBeforeTheKeyAreKeptOverTheFile) {
    RealFile();
    PrefStore store(StoreFile());
    // Held in memory until the key arrives. It then wins over the file's -7, while levelMax, not
    // touched here, comes from the file.
    store.SetInt("coinsNum", 99);
    EXPECT_TRUE(Log::Contains("before its crypto key"));
    EXPECT_FALSE(store.Save()); // cannot encrypt yet; nothing lost
    store.SetCryptoKey(KEY);
    EXPECT_EQ(store.GetInt("coinsNum"), 99);
    EXPECT_EQ(store.GetInt("levelMax"), 40);
    EXPECT_TRUE(store.Save());
}

TEST_F(PrefStoreTest, ChangingTheKeyReencryptsAtTheNextFlush) {
    RealFile();
    PrefStore store(StoreFile());
    store.SetCryptoKey(KEY);
    // No value changes after this, so the new key alone has to make the store dirty. Otherwise
    // Save would leave the file under the old key.
    store.SetCryptoKey("qqqqqqqqqqqqqqqqqqq");
    EXPECT_TRUE(store.Save());
    PrefStore again(StoreFile());
    again.SetCryptoKey("qqqqqqqqqqqqqqqqqqq");
    EXPECT_EQ(again.GetInt("levelMax"), 40);
}

struct Malformed {
    const char* what;
    std::string bytes;
};

// Builds a string from byte values. Unlike a plain string literal, it keeps zero bytes in the
// middle.
std::string Table(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s.push_back(char(b));
    return s;
}

TEST(PrefFormatTest, MalformedTablesAreRejected) {
    // A table is a 4-byte little-endian count, then per entry a type byte, a 2-byte key length,
    // the key and the value. Type 1 is an int of 4 bytes, 2 a bool of 1 byte, 3 a double of 8. So
    // {1,0,0,0, 2, 1,0, 'a', 1} is one entry, a = true, and each case below breaks one rule of
    // that layout.
    const Malformed cases[] = {
        {"empty", ""},
        {"short count", Table({1, 0, 0})},
        {"count larger than the bytes", Table({0xff, 0xff, 0xff, 0xff, 2, 0, 0, 1})},
        {"unknown type", Table({1, 0, 0, 0, 9, 1, 0, 'a', 1})},
        {"bool other than 0 or 1", Table({1, 0, 0, 0, 2, 1, 0, 'a', 2})},
        {"key cut short", Table({1, 0, 0, 0, 1, 5, 0, 'a', 'b'})},
        {"int cut short", Table({1, 0, 0, 0, 1, 1, 0, 'a', 1, 2, 3})},
        {"double cut short", Table({1, 0, 0, 0, 3, 1, 0, 'a', 1, 2, 3, 4, 5, 6, 7})},
        {"repeated key", Table({2, 0, 0, 0, 2, 1, 0, 'a', 1, 2, 1, 0, 'a', 0})},
        {"trailing byte", Table({1, 0, 0, 0, 2, 1, 0, 'a', 1, 0})},
        {"fewer entries than counted", Table({2, 0, 0, 0, 2, 1, 0, 'a', 1})},
    };
    for (const auto& c : cases) {
        PrefTable table;
        std::string error;
        EXPECT_FALSE(PrefFormat::DecodeTable(c.bytes, table, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // The intact form of the cases above must decode, which shows that they fail for their defect
    // and not for the layout.
    PrefTable table;
    std::string error;
    EXPECT_TRUE(PrefFormat::DecodeTable(Table({1, 0, 0, 0, 2, 1, 0, 'a', 1}), table, error)) << error;
    EXPECT_EQ(table.at("a"), PrefValue(true));
}

TEST(PrefFormatTest, OtherVersionIsNamedInTheError) {
    // A file from a later game version is refused with a reason a maintainer can act on.
    auto key = PrefFormat::DeriveKey(KEY);
    std::string file = PrefFormat::SealFile(PrefFormat::EncodeTable({}), key);
    // Byte 4 holds the version. It is changed after sealing, so the version has to be judged
    // before decryption, or the error would not name it.
    file[4] = 2;
    PrefTable table;
    std::string error;
    EXPECT_FALSE(PrefFormat::ReadFile(file, key, table, error));
    EXPECT_NE(error.find("version 2"), std::string::npos);
}
} // namespace
