// The store on this machine's disk: one setter plus the end-of-frame flush
// (the cost a frame pays when progress changes), and the start-up read of every
// key with a full store. Both should stay well under a millisecond.
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "progress/PlayerData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// Next to the build, so the numbers are for the disk the game would use here.
const std::string& BenchFolder() {
    struct Folder {
        std::string path;
        Folder() {
            std::string pattern = (std::filesystem::current_path() / "bench-prefs-XXXXXX").string();
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            path = mkdtemp(buffer.data());
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static Folder folder;
    return folder.path;
}

// Every key a long-played game holds.
void FillLikeAFullGame(PrefStore& store) {
    store.SetInt("levelMax", 85);
    store.SetInt("coinsNum", 1234);
    store.SetBool("acceptPolicy", true);
    store.SetDouble("totalScore", 76543.0);
    store.SetInt("nowBGNum", 3);
    store.SetBool("clearedAds", true);
    store.SetBool("hasRatedGame1.0.0", true);
    store.SetBool("isBGMOpen", true);
    store.SetBool("isSoundOpen", false);
    for (int l = 1; l <= 90; ++l)
        store.SetInt("scoreMax" + std::to_string(l), 500 + l);
    for (int l = 86; l <= 90; ++l)
        store.SetInt("hideLevelLocking" + std::to_string(l), 1);
    for (int n = 1; n <= 8; ++n)
        store.SetBool("alreadyBuyBG" + std::to_string(n), true);
    for (int l = 1; l <= 85; ++l)
        store.SetBool("gotCoinsIn" + std::to_string(l), true);
}

void ReportMedian(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// Everything but the disk's own flush: shows what the store itself costs.
class NoSyncFiles : public FileLayer {
  public:
    bool Sync(int) override { return true; }
    bool SyncDir(const std::string&) override { return true; }
};

void SetterAndFlush(benchmark::State& state, FileLayer* files, const char* name) {
    Log::SetEcho(false);
    PrefStore store(BenchFolder() + "/" + name, files);
    store.SetCryptoKey(TWINKISS_STORE_KEY);
    FillLikeAFullGame(store);
    store.Save();
    std::vector<double> micros;
    int coins = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        store.SetInt("coinsNum", ++coins);
        store.EndFrame();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    if (store.Dirty()) state.SkipWithError("flush failed");
    ReportMedian(state, micros);
}

void BM_SetterAndEndFrameFlush(benchmark::State& state) { SetterAndFlush(state, nullptr, "flush.bin"); }
BENCHMARK(BM_SetterAndEndFrameFlush)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_SetterAndEndFrameFlushWithoutFsync(benchmark::State& state) {
    NoSyncFiles files;
    SetterAndFlush(state, &files, "nosync.bin");
}
BENCHMARK(BM_SetterAndEndFrameFlushWithoutFsync)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Start-up: the file read and decrypted, then SetDataValueAwaking over every key.
void BM_StartupRead(benchmark::State& state) {
    Log::SetEcho(false);
    Resources::SetRoot(TWINKISS_ASSETS_DIR);
    const std::string file = BenchFolder() + "/startup.bin";
    {
        PrefStore writer(file);
        writer.SetCryptoKey(TWINKISS_STORE_KEY);
        FillLikeAFullGame(writer);
    }
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Prefs::Store().Configure(file);
        PlayerData::ResetMemory();
        PlayerData::SetNewCryptoKey();
        PlayerData::SetDataValueAwaking();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (PlayerData::LevelNowPlay() != 85) state.SkipWithError("full store not read");
    }
    ReportMedian(state, micros);
}
BENCHMARK(BM_StartupRead)->Unit(benchmark::kMicrosecond);

// The same without the file: only the reads of every key from memory.
void BM_StartupReadFromMemory(benchmark::State& state) {
    Log::SetEcho(false);
    Resources::SetRoot(TWINKISS_ASSETS_DIR);
    Prefs::Store().Configure(BenchFolder() + "/memory.bin");
    PlayerData::SetNewCryptoKey();
    FillLikeAFullGame(Prefs::Store());
    for (auto _ : state) {
        PlayerData::ResetMemory();
        PlayerData::SetDataValueAwaking();
        benchmark::DoNotOptimize(PlayerData::LevelNowPlay());
    }
}
BENCHMARK(BM_StartupReadFromMemory)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
