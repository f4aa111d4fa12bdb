// Rasters kept on disk for the next launch: read back they draw what a fresh raster
// draws, a damaged file is a miss, and the folder stays within its bound.
#include "RenderFixture.h"

#include "platform/sdl/SdlRender.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class RasterCache : public RenderFixture {
  protected:
    // The backdrop bigger than the screen (its part packed) and a picture of its own size.
    RasterCache() {
        fs::remove_all(folder);
        StartRenderer(960, 540);
        MakeCamera(2.5f);
        BuildBackdrop();
        face = Build({{"name", "face"},
               {"components",
                {{{"type", "SpriteRenderer"}, {"sprite", "Sprites/Test/Face"}, {"sortingLayer", "Emoj"}}}}});
    }
    ~RasterCache() override {
        SdlDraw::SetRasterCache("");
        fs::remove_all(folder);
    }
    // A launch's first frame: a new renderer (its rasters all made afresh) as a window's,
    // rasters on the worker and the cache on.
    RenderSystem::Picture Launch(size_t maxBytes = SdlDraw::RASTER_CACHE_MAX_BYTES) {
        StartRenderer(960, 540, false, true);
        SdlDraw::SetRasterCache(folder, maxBytes);
        engine.RunFrames(1, 1.0 / 60);
        EXPECT_TRUE(SdlDraw::FinishRasterCacheWrites(5000));
        return render->Capture();
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder))
            out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
    GameObject* face = nullptr;
    std::string folder = (fs::temp_directory_path() / ("twinkiss-raster-cache-" + std::to_string(getpid()))).string();
};
} // namespace

TEST_F(RasterCache, ARasterReadBackDrawsTheSamePixelsAsAFreshOne) {
    const auto fresh = Launch();
    ASSERT_EQ(Files().size(), 2u); // the backdrop's part and the face
    const uint64_t hits = SdlDraw::RasterCacheHits();
    const auto again = Launch();
    EXPECT_EQ(SdlDraw::RasterCacheHits(), hits + 2);
    EXPECT_EQ(again.rgb, fresh.rgb);

    // A headless renderer turns the cache off: its frames never depend on the folder.
    StartRenderer(960, 540);
    EXPECT_FALSE(SdlDraw::RasterCacheOn());
}

TEST_F(RasterCache, ASizeMadeOnTheWorkerIsKeptTooAndReadBackTheSame) {
    Launch();
    face->SetLocalScale({1.7f, 1.7f, 1});
    const int before = RenderSystem::PicturesRasterized();
    for (int i = 0; i < 500 && RenderSystem::PicturesRasterized() == before; ++i) {
        engine.RunFrames(1, 1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    engine.RunFrames(1, 1.0 / 60);
    const auto made = render->Capture();
    ASSERT_TRUE(SdlDraw::FinishRasterCacheWrites(5000));
    EXPECT_EQ(Files().size(), 3u);
    const uint64_t hits = SdlDraw::RasterCacheHits();
    EXPECT_EQ(Launch().rgb, made.rgb);
    EXPECT_EQ(SdlDraw::RasterCacheHits(), hits + 2);
}

TEST_F(RasterCache, ADamagedOrShortFileIsAMissNeverAPicture) {
    const auto fresh = Launch();
    const auto files = Files();
    ASSERT_EQ(files.size(), 2u);
    std::vector<std::string> originals;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        originals.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    const std::vector<Damage> damages = {
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }},
        {"header only", [](std::string& b) { b.resize(72); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"one pixel byte flipped", [](std::string& b) { b[b.size() - 3] ^= 0x40; }},
        {"the width changed", [](std::string& b) { b[20] ^= 1; }},
        {"a byte too many", [](std::string& b) { b += 'x'; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        for (size_t i = 0; i < files.size(); ++i) {
            std::string b = originals[i];
            d.apply(b);
            std::ofstream(files[i], std::ios::binary | std::ios::trunc) << b;
        }
        const uint64_t hits = SdlDraw::RasterCacheHits();
        const auto again = Launch(); // made again, and written again whole
        EXPECT_EQ(SdlDraw::RasterCacheHits(), hits);
        EXPECT_EQ(again.rgb, fresh.rgb);
    }
    const uint64_t hits = SdlDraw::RasterCacheHits();
    Launch();
    EXPECT_EQ(SdlDraw::RasterCacheHits(), hits + 2); // the rewritten files are whole
}

TEST_F(RasterCache, TheFolderStaysWithinItsBoundTheLeastRecentlyUsedGoFirst) {
    fs::create_directories(folder);
    // Files of earlier launches, used long ago, and one a link (never followed or removed).
    for (int i = 0; i < 4; ++i) {
        std::ofstream(folder + "/old" + std::to_string(i) + ".raster", std::ios::binary) << std::string(40000, 'o');
        fs::last_write_time(folder + "/old" + std::to_string(i) + ".raster",
                            fs::file_time_type::clock::now() - std::chrono::hours(24 * (10 - i)));
    }
    const std::string outside = folder + "-outside";
    std::ofstream(outside) << "not ours";
    fs::create_symlink(outside, folder + "/link.raster");

    Launch(120000);
    size_t total = 0;
    for (const auto& f : Files())
        if (!fs::is_symlink(f)) total += fs::file_size(f);
    EXPECT_LE(total, 120000u);
    EXPECT_FALSE(fs::exists(folder + "/old0.raster")); // the oldest went first
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::is_symlink(folder + "/link.raster"));
    fs::remove(outside);
    const uint64_t hits = SdlDraw::RasterCacheHits();
    Launch(120000);
    EXPECT_EQ(SdlDraw::RasterCacheHits(), hits + 2); // what was just written was kept
}
