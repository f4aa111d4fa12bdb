// A broken or missing data file, met by the real game binary: one line names the file
// and the fault, the game goes on without that piece, and it refuses to start (exit
// code 2) only when there is no usable scene to show.
#include "../app/GameRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Replaces the first `from` after `after` in a file.
void Edit(const fs::path& p, const std::string& after, const std::string& from, const std::string& to) {
    std::string text = Read(p);
    size_t at = text.find(from, text.find(after));
    ASSERT_NE(at, std::string::npos) << from << " in " << p;
    Write(p, text.replace(at, from.size(), to));
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Bytes no reader takes, a zero among them: the length comes from the array, not a count by hand.
const char GARBAGE_BYTES[] = "\x89\x00\xff junk \x1b[0m\x7f\x01 not what it claims";
const std::string GARBAGE(GARBAGE_BYTES, sizeof GARBAGE_BYTES - 1);

struct BadFile {
    const char* name;
    const char* file; // under the assets folder
    std::function<void(const fs::path&)> breakIt;
    int code;          // the game's exit code
    const char* fault; // how the line tells what is wrong
};

const BadFile CASES[] = {
    {"LevelFileMissing", "LevelDataDoc.xml", [](const fs::path& f) { fs::remove(f); }, 0, "cannot read"},
    {"LevelFileNotXml", "LevelDataDoc.xml", [](const fs::path& f) { Write(f, "<LevelData><level1>"); }, 0,
     "is not valid XML"},
    {"LevelEntryBad", "LevelDataDoc.xml",
     [](const fs::path& f) { Edit(f, "<level1>", "<Pos>0.40,1.40", "<Pos>0.40,x"); }, 0,
     "level1 entry 1: Pos \"0.40,x,0.00\" is not three numbers"},
    // A name that is not text: refused where it is read, and the dump after it is still JSON.
    {"LevelNameNotUtf8", "LevelDataDoc.xml",
     [](const fs::path& f) { Edit(f, "<level1>", "<prefab>EmojBoy", "<prefab>Emoj\xff\xfe"); }, 0,
     "level1 entry 0: the prefab name is not valid UTF-8 (byte 0xff at 4)"},
    {"SceneMissing", "Main.json", [](const fs::path& f) { fs::remove(f); }, 2, "missing resource \"Main\""},
    {"SceneNotJson", "Main.json", [](const fs::path& f) { Write(f, "{\"objects\": [{\"name\": "); }, 2,
     "parse error"},
    {"SceneNotAnObject", "Main.json", [](const fs::path& f) { Write(f, "[1, 2]"); }, 2, "not a JSON object"},
    {"SceneWithoutObjects", "Main.json", [](const fs::path& f) { Write(f, "{\"objects\": 3}"); }, 2,
     "needs an \"objects\" list"},
    {"SceneOfNothingUsable", "Main.json", [](const fs::path& f) { Write(f, "{\"objects\": [1]}"); }, 2,
     "none of its objects could be built"},
    {"TemplateMissing", "Prefab/EmojGirl.json", [](const fs::path& f) { fs::remove(f); }, 0,
     "missing resource \"Prefab/EmojGirl\""},
    {"TemplateNotJson", "Prefab/EmojGirl.json", [](const fs::path& f) { Write(f, "{\"name\": \"Emoj"); }, 0,
     "parse error"},
    {"SpriteMissing", "Sprites/Emoj/EmojGirl.svg", [](const fs::path& f) { fs::remove(f); }, 0,
     "sprite not found: Sprites/Emoj/EmojGirl"},
    {"SpriteGarbage", "Sprites/Emoj/EmojGirl.svg", [](const fs::path& f) { Write(f, GARBAGE); }, 0,
     "is not a readable SVG"},
    // The generated sounds live in the build's folder; one placed in the given assets folder is
    // found first, so a broken copy there stands for a broken sound.
    {"SoundGarbage", "Audio/UIClick.wav", [](const fs::path& f) { Write(f, GARBAGE); }, 0,
     "is not a RIFF/WAVE file"},
    {"SoundTruncated", "Audio/UIClick.wav",
     [](const fs::path& f) {
         Write(f, Read(fs::path(TWINKISS_BUILD_ASSETS_DIR) / "Audio/UIClick.wav").substr(0, 30));
     },
     0, "has no sound data"},
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, OneLineNamesTheFileAndTheGameGoesOnWithoutIt) {
    const BadFile& c = GetParam();
    fs::path dir = fs::temp_directory_path() / ("twinkiss-badfiles-" + std::string(c.name));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(TWINKISS_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
    fs::create_directories((dir / "assets" / c.file).parent_path());
    c.breakIt(dir / "assets" / c.file);
    // Through the menu into level 1 (its emoji, their sprites and the click sound), and some frames.
    Write(dir / "s.txt", "frames 1\nclick AcceptToggle\nclick AcceptButton\nclick PlayButton\nwait 1.1\n"
                         "call LevelRoot ShowLevelChosed 1\nframes 20\ndump " + (dir / "state.json").string() + "\nquit\n");
    GameRun run = RunGame("--headless --seed 1 --assets " + (dir / "assets").string() + " --data-dir " +
                          (dir / "data").string() + " --script " + (dir / "s.txt").string());

    EXPECT_EQ(run.code, c.code) << run.out;
    // The file by its path, or by its resource name where the file itself is absent.
    std::string named = fs::path(c.file).replace_extension().string();
    size_t naming = 0, telling = 0;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) {
        if (line.find(named) == std::string::npos) continue;
        ++naming;
        if (line.find(c.fault) != std::string::npos) ++telling;
    }
    EXPECT_EQ(telling, 1u) << run.out;
    // Reported once, not every frame or every object (a level also says which entry stopped).
    EXPECT_LE(naming, 2u) << run.out;
    // Whatever the fault, the state the game dumps after it is valid JSON (a dump is not made when
    // the game cannot start).
    if (c.code == 0) {
        EXPECT_NO_THROW(nlohmann::json::parse(Read(dir / "state.json"))) << c.name;
    }
    EXPECT_EQ(Count(run.out, "AddressSanitizer") + Count(run.out, "runtime error"), 0u) << run.out;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFiles, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
