// Every sprite must rasterize through SDL2_image's NanoSVG exactly as the game loads it, and
// stay inside the SVG subset NanoSVG understands (it silently drops the rest).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The assets directory is fixed at build time, so the tests do not depend on the working
// directory.
const fs::path SPRITES = fs::path(TWINKISS_ASSETS_DIR) / "Sprites";

std::vector<fs::path> AllSvgs() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(SPRITES))
        if (entry.path().extension() == ".svg") files.push_back(entry.path());
    // Directory iteration has no specified order; sorting gives failures the same order on each
    // run and machine.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the bytes as they are, without line-end conversion.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Size of a picture and its count of fully opaque and fully transparent pixels. Pixels with
// partial alpha are in neither count, so the two may add up to less than w * h.
struct Raster {
    int w = 0, h = 0;
    long opaque = 0, transparent = 0;
};

// Rasterizes at the file's own size, as IMG_Load does for the game.
bool Rasterize(const fs::path& path, Raster& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    // RGBA32 puts the bytes in the order R, G, B, A on any byte order, which is why alpha can be
    // read at offset 3 below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The source is freed before the result is tested, so a failed conversion leaks nothing.
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out.w = rgba->w;
    out.h = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, since a row may be padded beyond w * 4 bytes.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const Uint8 alpha = row[x * 4 + 3];
            // Each comparison adds 1 or 0. An alpha of 128 changes neither count.
            out.opaque += alpha == 255;
            out.transparent += alpha == 0;
        }
    }
    SDL_FreeSurface(rgba);
    return true;
}

} // namespace

// The resource paths the game and its templates ask for by name.
TEST(ArtFiles, EveryNamedResourceExists) {
    // The lists are combined into paths relative to the sprite folder, without extension. For
    // example, 6 kinds with 3 frames give 18 names and 5 letters give 10 teleport names; all
    // groups together give 83. A resource newly asked for by name has to be added here to be
    // covered.
    std::vector<std::string> paths;
    for (const char* kind : {"Dull", "Smile", "Angry", "Cry", "Boy", "Girl"})
        for (const char* frame : {"", "Move", "Idle"})
            paths.push_back(std::string("Emoj/Emoj") + kind + frame);
    for (const char* dir : {"Up", "Down", "Left", "Right"})
        paths.push_back(std::string("Arrow/Arrow") + dir);
    for (const char* ch : {"A", "B", "C", "D", "E"}) {
        paths.push_back(std::string("Teleport/Entrance") + ch);
        paths.push_back(std::string("Teleport/Exit") + ch);
    }
    for (const char* bg : {"white", "blue", "green", "orange", "pink", "violet", "yellow", "curve", "slash"})
        paths.push_back(std::string("BackGround/BG-") + bg);
    for (const char* icon : {"SoundOn", "SoundOff", "MusicOn", "MusicOff"})
        paths.push_back(std::string("UIPNG/128px/UI_Icon_") + icon);
    for (const char* p : {"Machine/ForceMachine", "Machine/ForceMachineNone", "Machine/WallMachine",
                          "Wall/Block", "Wall/Bar", "Wall/Triangle", "Wall/Round", "Particle/Heart",
                          "Particle/Tear", "Particle/Sparkle", "Particle/Puff"})
        paths.push_back(p);
    for (const char* ui :
         {"ButtonRound",  "ButtonPill", "Panel",     "PanelDark",    "IconHome",   "IconReset", "IconNext",
          "IconPrevious", "IconPlay",   "IconStart", "IconSettings", "IconMenu",   "IconShop",  "IconClose",
          "IconCoin",     "IconVideo",  "IconShare", "IconStar",     "LockSilver", "LockGold",  "NewBest",
          "SliderBack",   "SliderFill", "ToggleOff", "ToggleOn",     "Logo",       "Marker"})
        paths.push_back(std::string("UI/") + ui);
    // EXPECT rather than ASSERT, so one run lists every missing file.
    for (const auto& p : paths)
        EXPECT_TRUE(fs::is_regular_file(SPRITES / (p + ".svg"))) << p;
}

TEST(ArtFiles, UsesOnlyWhatNanoSvgReads) {
    const auto files = AllSvgs();
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    // NanoSVG ignores these without a word, so the picture silently comes out wrong.
    const char* forbidden[] = {"<defs",  "<use",     "<text",  "clipPath", "<mask",     "filter=",
                               "<style", "Gradient", "<image", "<symbol",  "xlink:href"};
    // The search is on plain, case-sensitive text, not parsed XML. "Gradient" therefore matches
    // both linearGradient and radialGradient, and a forbidden word inside an XML comment fails the
    // file as well.
    for (const auto& file : files) {
        const std::string text = ReadFile(file);
        const std::string name = file.lexically_relative(SPRITES).string();
        for (const char* bad : forbidden)
            EXPECT_EQ(text.find(bad), std::string::npos) << name << " uses " << bad;
        for (const char* need : {"<svg", "width=\"", "height=\"", "viewBox=\""})
            EXPECT_NE(text.find(need), std::string::npos) << name << " lacks " << need;
    }
}

TEST(ArtFiles, EverySvgRasterizesToAVisiblePicture) {
    for (const auto& file : AllSvgs()) {
        const std::string name = file.lexically_relative(SPRITES).string();
        Raster r;
        // A file that does not load ends the test here, because r would hold only zeros for the
        // checks that follow.
        ASSERT_TRUE(Rasterize(file, r)) << name << ": " << IMG_GetError();
        EXPECT_GT(r.w, 0) << name;
        EXPECT_GT(r.h, 0) << name;
        // Only alpha 255 counts, so a sprite drawn wholly in partial transparency fails too.
        EXPECT_GT(r.opaque, 0) << name << " has no opaque pixel";
    }
}

// A background with holes would show the clear colour through the play field.
TEST(ArtFiles, BackgroundsAreFullScreenAndOpaque) {
    for (const auto& entry : fs::directory_iterator(SPRITES / "BackGround")) {
        if (entry.path().extension() != ".svg") continue;
        Raster r;
        ASSERT_TRUE(Rasterize(entry.path(), r)) << entry.path();
        EXPECT_EQ(r.w, 1920) << entry.path();
        EXPECT_EQ(r.h, 1080) << entry.path();
        // Every pixel must have alpha 255: 1920 * 1080 = 2073600 of them. One soft edge pixel is
        // enough to fail.
        EXPECT_EQ(r.opaque, long(r.w) * r.h) << entry.path();
    }
}

// Round sprites stand for round colliders: a transparent corner shows the shape is a disc, and
// the frame is square so the renderer's size does not squash the face.
TEST(ArtFiles, RoundBodiesAreSquareDiscs) {
    std::vector<fs::path> round;
    // Takes every entry of the folder with no filter on extension, so anything placed there must
    // load as an image and be round.
    for (const auto& entry : fs::directory_iterator(SPRITES / "Emoj"))
        round.push_back(entry.path());
    round.push_back(SPRITES / "Wall/Round.svg");
    round.push_back(SPRITES / "Machine/ForceMachine.svg");
    for (const auto& file : round) {
        SDL_Surface* s = IMG_Load(file.c_str());
        // Stops the test on a failed load, since the pixel reads below need a valid surface.
        ASSERT_NE(s, nullptr) << file;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        ASSERT_NE(rgba, nullptr);
        EXPECT_EQ(rgba->w, rgba->h) << file;
        const auto* px = static_cast<const Uint8*>(rgba->pixels);
        const int w = rgba->w, h = rgba->h, pitch = rgba->pitch;
        // The alpha offset is row * pitch + column * 4 + 3. For a 100 x 100 picture with a pitch
        // of 400, the bottom-left corner is at 99 * 400 + 3 = 39603, the bottom-right at 39999 and
        // the centre at 50 * 400 + 200 + 3 = 20203. Only the two bottom corners are sampled.
        EXPECT_EQ(px[(h - 1) * pitch + 3], 0) << file << ": bottom-left corner is painted";
        EXPECT_EQ(px[(h - 1) * pitch + (w - 1) * 4 + 3], 0) << file << ": bottom-right corner is painted";
        EXPECT_EQ(px[(h / 2) * pitch + (w / 2) * 4 + 3], 255) << file << ": centre is not solid";
        SDL_FreeSurface(rgba);
    }
}
