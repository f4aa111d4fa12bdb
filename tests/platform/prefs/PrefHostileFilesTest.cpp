// What is found where the store file should be: a file that cannot be read is kept
// untouched and nothing is written over it; links and other files in the way are
// neither read nor written through; syncs happen only where they matter.
#include "PrefsTestUtil.h"

#include "platform/Log.h"
#include "platform/Prefs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr const char* KEY = "abcdefghijklmnopqrs";

class PrefHostileFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::Clear();
        PrefStore writer(file);
        writer.SetCryptoKey(KEY);
        writer.SetInt("levelMax", 40);
        ASSERT_TRUE(writer.Save());
        progress = ReadBytes(file);
    }
    TempFolder folder;
    const std::string file = folder.File("prefs.bin");
    std::string progress; // an intact store holding levelMax 40
};

// The store meets each in turn; it must run on defaults and leave the folder as it was.
TEST_F(PrefHostileFilesTest, AStoreThatCannotBeReadIsKeptAndNotWrittenOver) {
    const std::string elsewhere = folder.File("progress-elsewhere.bin");
    struct Case {
        const char* name;
        std::function<void()> make; // what stands at prefs.bin
        bool injectReadError;
        const char* said;
    } cases[] = {
        {"cannot be opened (permission denied, a failing disk)", [] {}, true, "injected failure"},
        {"a pipe", [&] { fs::remove(file), mkfifo(file.c_str(), 0600); }, false, "is not a regular file"},
        {"a folder", [&] { fs::remove(file), fs::create_directory(file); }, false, "is not a regular file"},
        {"a link", [&] { fs::rename(file, elsewhere), fs::create_symlink(elsewhere, file); }, false,
         "is a symbolic link"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file), fs::remove(elsewhere);
        WriteBytes(file, progress);
        c.make();
        const auto before = folder.Names();
        Log::Clear();
        FaultyFiles files;
        if (c.injectReadError) files.Fail(FaultyFiles::Op::Read, true);
        {
            PrefStore store(file, &files);
            store.SetCryptoKey(KEY);
            EXPECT_EQ(store.GetInt("levelMax"), 0);
            EXPECT_NE(store.ReadProblem().find(c.said), std::string::npos) << store.ReadProblem();
            EXPECT_TRUE(store.SetAsidePath().empty());
            store.SetInt("coinsNum", 5); // played on: kept in memory only
            store.EndFrame();
            store.Focus(false);
            EXPECT_FALSE(store.Save());
            EXPECT_EQ(store.GetInt("coinsNum"), 5);
            EXPECT_EQ(files.opens, 0);
        }
        EXPECT_EQ(folder.Names(), before);
        size_t said = 0;
        for (auto& l : Log::Lines())
            said += l.text.find("keeps that file as it is") != std::string::npos;
        EXPECT_EQ(said, 1u);
    }
    // Once it reads again, the progress is all there.
    fs::remove_all(file), fs::remove(elsewhere);
    WriteBytes(file, progress);
    PrefStore again(file);
    again.SetCryptoKey(KEY);
    EXPECT_EQ(again.GetInt("levelMax"), 40);
}

TEST_F(PrefHostileFilesTest, AFileLargerThanAnyStoreIsSetAside) {
    WriteBytes(file, progress + std::string(PrefFormat::MAX_FILE_SIZE, 'x'));
    PrefStore store(file);
    store.SetCryptoKey(KEY);
    EXPECT_TRUE(store.ReadProblem().empty());
    EXPECT_FALSE(store.SetAsidePath().empty());
    EXPECT_TRUE(Log::Contains("is larger than"));
}

TEST_F(PrefHostileFilesTest, TheTemporaryFileIsNeverWrittenThrough) {
    // A link in its place would make the save overwrite what it points to.
    const std::string victim = folder.File("victim.txt");
    WriteBytes(victim, "precious");
    fs::create_symlink(victim, file + ".tmp");
    PrefStore store(file);
    store.SetCryptoKey(KEY);
    store.SetInt("coinsNum", 3);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_EQ(ReadBytes(file), progress);
    EXPECT_TRUE(Log::Contains("prefs.bin.tmp' is a symbolic link"));

    // A plain leftover of a write that was cut short is replaced.
    fs::remove(file + ".tmp");
    WriteBytes(file + ".tmp", "half a file");
    EXPECT_TRUE(store.Save());
    PrefStore again(file);
    again.SetCryptoKey(KEY);
    EXPECT_EQ(again.GetInt("coinsNum"), 3);
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(PrefHostileFilesTest, FramesWriteAndOnlyTheMomentsThatMatterSync) {
    FaultyFiles files;
    PrefStore store(file, &files);
    store.SetCryptoKey(KEY);
    for (int frame = 0; frame < 10; ++frame) {
        store.SetInt("coinsNum", frame);
        store.EndFrame();
    }
    EXPECT_EQ(files.syncs, 0);
    EXPECT_EQ(files.opens, 10);
    // Each write is whole on disk at once: another process (or the next launch after a kill) reads it.
    PrefStore reader(file);
    reader.SetCryptoKey(KEY);
    EXPECT_EQ(reader.GetInt("coinsNum"), 9);

    store.SetInt("scoreMax1", 972);
    store.SyncAtEndOfFrame(); // a won level
    store.EndFrame();
    EXPECT_EQ(files.syncs, 2); // the file and its folder
    store.EndFrame();
    EXPECT_EQ(files.syncs, 2); // nothing new
    store.SetInt("coinsNum", 10);
    store.EndFrame();
    store.Focus(false); // leaving the app syncs what the last frame wrote
    EXPECT_EQ(files.syncs, 4);
    store.Quit();
    EXPECT_EQ(files.syncs, 4);
}
} // namespace
