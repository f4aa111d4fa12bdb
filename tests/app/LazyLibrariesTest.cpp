// SDL and its image, font and sound libraries are opened only when the game first needs
// them: a headless script that draws nothing loads none of them (they were most of its
// CPU), and one that takes a screenshot loads SDL, the image and the font libraries and
// draws through them.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

#ifdef TWINKISS_LAZY_SDL_LIBS
namespace {
struct Loaded {
    GameRun run;
    bool sdl, image, ttf, mixer;
};

// The game on the shipped scene from a fresh data folder, with the dynamic linker
// naming every library it opens.
Loaded PlayHeadless(const fs::path& dir, const std::string& script) {
    fs::remove_all(dir / "data");
    std::ofstream(dir / "s.txt") << script;
    setenv("LD_DEBUG", "files", 1);
    Loaded l{RunGame("--headless --seed 1 --data-dir " + (dir / "data").string() + " --script " +
                     (dir / "s.txt").string()),
             false, false, false, false};
    unsetenv("LD_DEBUG");
    auto opened = [&](const char* lib) {
        return l.run.out.find(std::string("file=") + lib) != std::string::npos;
    };
    l.sdl = opened("libSDL2-2.0");
    l.image = opened("libSDL2_image");
    l.ttf = opened("libSDL2_ttf");
    l.mixer = opened("libSDL2_mixer");
    return l;
}
} // namespace

TEST(LazyLibraries, OpenedOnlyWhenAPictureOrATextIsDrawn) {
    auto dir = fs::temp_directory_path() / ("twinkiss-lazy-libs-" + std::to_string(getpid())); // apart from other runs at once
    fs::create_directories(dir);
    // The terms panel, the start screen and a level: buttons, texts, music and clicks.
    Loaded plain = PlayHeadless(dir, "frames 1\nclick AcceptToggle\nclick AcceptButton\nclick PlayButton\n"
                                     "wait 1.1\ncall LevelRoot ShowLevelChosed 1\nframes 2\n");
    ASSERT_EQ(plain.run.code, 0) << plain.run.out.substr(0, 4000);
    ASSERT_NE(plain.run.out.find("file="), std::string::npos) << "the dynamic linker printed nothing";
    EXPECT_FALSE(plain.sdl);
    EXPECT_FALSE(plain.image);
    EXPECT_FALSE(plain.ttf);
    EXPECT_FALSE(plain.mixer);

    const fs::path png = dir / "shot.png";
    fs::remove(png);
    Loaded shot = PlayHeadless(dir, "frames 1\nscreenshot " + png.string() + "\n");
    ASSERT_EQ(shot.run.code, 0) << shot.run.out.substr(0, 4000);
    EXPECT_TRUE(shot.sdl);
    EXPECT_TRUE(shot.image);
    EXPECT_TRUE(shot.ttf);
    EXPECT_FALSE(shot.mixer); // headless is silent
    EXPECT_EQ(shot.run.out.find("[error]"), std::string::npos) << shot.run.out.substr(0, 4000);
    // The panel's pictures and texts are in it: far more than a blank 1920x1080 PNG.
    EXPECT_GT(fs::file_size(png), 20000u);
    fs::remove_all(dir);
}

// An image library that does not open (here an empty file found first) makes the
// pictures and the screenshot fail with the reason; the game goes on and exits 1.
TEST(LazyLibraries, ALibraryThatDoesNotOpenIsAnErrorThatNamesIt) {
    auto dir = fs::temp_directory_path() / ("twinkiss-lazy-broken-" + std::to_string(getpid()));
    fs::create_directories(dir / "lib");
    std::ofstream(dir / "lib" / "libSDL2_image-2.0.so.0").flush();
    setenv("LD_LIBRARY_PATH", (dir / "lib").c_str(), 1);
    Loaded shot =
        PlayHeadless(dir, "frames 1\nscreenshot " + (dir / "shot.png").string() + "\nframes 2\n");
    unsetenv("LD_LIBRARY_PATH");
    EXPECT_EQ(shot.run.code, 1);
    EXPECT_NE(shot.run.out.find("cannot load libSDL2_image-2.0.so.0"), std::string::npos)
        << shot.run.out.substr(0, 4000);
    EXPECT_FALSE(fs::exists(dir / "shot.png"));
    fs::remove_all(dir);
}
#endif
