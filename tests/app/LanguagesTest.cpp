// The game in each language as a player meets it: the level menu over a level with a
// hint, its texts translated, every glyph in a font; an unknown code is English.
#include "GameRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {
struct Shown {
    GameRun run;
    std::map<std::string, std::string> texts; // the active texts by object path
    std::string log;
};

// A file that cannot be opened gives an empty string, so a run that wrote no dump ends up with no
// texts and no exception.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Level 5 (it has a hint) with the level menu open, drawn once so every text meets its font.
Shown LevelMenuIn(const std::string& lang) {
    // Each test's own folders: ctest runs the tests of a program side by side.
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    // The language is part of the name as well, because one test runs several languages and each
    // needs a folder without earlier progress.
    fs::path dir = fs::path(testing::TempDir()) / ("twinkiss-" + test + "-" + (lang.empty() ? "none" : lang));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The data folder is new, so the script first has to accept the policy before the play button
    // can be used. The stream is a temporary and closes with this statement, before the game reads
    // the file.
    std::ofstream(dir / "script.txt") << ReadFile(fs::path(TWINKISS_TESTS_DIR) / "solutions/accept-policy.txt")
                                      << "set pref levelMax 5\nclick PlayButton\nwait 1.1\n"
                                         "call LevelRoot ShowLevelChosed 5\nframes 2\nclick MenuButton\nwait 1\n"
                                      << "screenshot " << (dir / "menu.png").string() << "\n"
                                      << "dump " << (dir / "dump.json").string() << "\n";
    Shown s;
    s.run = RunGame("--headless --seed 1 --data-dir " + dir.string() + (lang.empty() ? "" : " --lang " + lang) +
                    " --script " + (dir / "script.txt").string());
    auto dump = nlohmann::json::parse(ReadFile(dir / "dump.json"), nullptr, false);
    // Texts of inactive objects are left out, since a player would not see them. After a failed
    // parse the map stays empty and the tests judge by the exit code.
    if (dump.is_object())
        for (const auto& o : dump["objects"])
            if (o.value("active", false) && dump["texts"].contains(o["path"].get<std::string>()))
                s.texts[o["path"]] = dump["texts"][o["path"].get<std::string>()];
    s.log = ReadFile(dir / "twinkiss.log");
    return s;
}

// Two Latin letters in a row count as a word, so "5" or "3/10" does not. The game's name is left
// out because it is not translated.
bool HasWords(const std::string& text) {
    static const std::regex word("[A-Za-z]{2}");
    return text != "Twinkiss" && std::regex_search(text, word);
}
} // namespace

TEST(Languages, EachTranslatesTheLevelMenuWithEveryGlyphInAFont) {
    Shown english = LevelMenuIn("");
    ASSERT_EQ(english.run.code, 0) << english.run.out;
    int withWords = 0;
    for (const auto& [path, text] : english.texts) withWords += HasWords(text);
    // Guards against an empty success: with no texts to compare, the 85 percent below would hold
    // for every language.
    ASSERT_GE(withWords, 4) << "the level menu shows too few texts to judge";
    for (const char* lang : {"de", "es", "fr", "pt_BR", "ru", "tr", "ja", "zh_CN"}) {
        Shown s = LevelMenuIn(lang);
        ASSERT_EQ(s.run.code, 0) << lang << ": " << s.run.out;
        int differ = 0;
        std::string same;
        // Goes through the English texts and looks up the same object path in the other language.
        // A path that is absent there counts as not translated.
        for (const auto& [path, text] : english.texts) {
            if (!HasWords(text)) continue;
            auto it = s.texts.find(path);
            if (it != s.texts.end() && it->second != text)
                ++differ;
            else
                same += "\n  " + path + ": " + text;
        }
        // At least 85 percent must differ, as some words are the same in two languages. With 10
        // texts, 9 pass (900 against 850) and 8 do not (800). Multiplying avoids the rounding of
        // an integer division.
        EXPECT_GE(differ * 100, withWords * 85) << lang << ": " << differ << " of " << withWords
                                               << " texts translated; in English still:" << same;
        // Any mention of a glyph in the log fails the language, and the whole log is printed to
        // show which one.
        EXPECT_EQ(s.log.find("glyph"), std::string::npos) << lang << ": " << s.log;
    }
}

TEST(Languages, AnUnknownCodeIsEnglishWithOneWarning) {
    Shown english = LevelMenuIn("");
    Shown unknown = LevelMenuIn("xx");
    ASSERT_EQ(unknown.run.code, 0) << unknown.run.out;
    // Compares the whole maps, so an object shown in only one of the runs is a difference too.
    EXPECT_EQ(unknown.texts, english.texts);
    size_t warnings = 0;
    for (size_t at = unknown.run.out.find("[warning]"); at != std::string::npos;
         at = unknown.run.out.find("[warning]", at + 1))
        ++warnings;
    // Warnings of any kind are counted, so an unrelated one in this run also fails the test.
    EXPECT_EQ(warnings, 1u) << unknown.run.out;
    EXPECT_NE(unknown.run.out.find("\"xx\""), std::string::npos) << unknown.run.out;
}

TEST(Languages, TheSettingsChoiceSpeaksAtOnceAndIsKeptWithTheProgress) {
    // The three runs share this folder on purpose: the second and third must find what the first
    // one stored.
    fs::path dir = fs::path(testing::TempDir()) / "twinkiss-lang-choice";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string accept = ReadFile(fs::path(TWINKISS_TESTS_DIR) / "solutions/accept-policy.txt");
    // One click on the language button goes from English to German, stored as 2. The open panel
    // must change within two frames, without a restart.
    std::ofstream(dir / "choose.txt") << accept << "click PlayButton\nwait 1.1\nclick SetButton\nwait 0.5\n"
                                      << "expect text SetTitle \"Settings\"\n"
                                         "click LanguageButton\nframes 2\n"
                                         "expect text SetTitle \"Einstellungen\"\n"
                                         "expect text LanguageButtonText \"Deutsch\"\n"
                                         "expect text LevelNowText \"Level 1\"\n"
                                         "expect pref language 2\n";
    GameRun chose = RunGame("--headless --seed 1 --data-dir " + dir.string() + " --script " +
                            (dir / "choose.txt").string());
    EXPECT_EQ(chose.code, 0) << chose.out;
    // The next start speaks it; --lang speaks over it without changing it.
    std::ofstream(dir / "again.txt") << "frames 2\nclick PlayButton\nwait 1.1\nclick SetButton\nwait 0.5\n"
                                        "expect text SetTitle \"Einstellungen\"\n";
    GameRun again = RunGame("--headless --seed 1 --data-dir " + dir.string() + " --script " +
                            (dir / "again.txt").string());
    EXPECT_EQ(again.code, 0) << again.out;
    // The title must be French while the stored choice is still 2, so the option holds for this
    // run alone.
    std::ofstream(dir / "over.txt") << "frames 2\nclick PlayButton\nwait 1.1\nclick SetButton\nwait 0.5\n"
                                       "expect text SetTitle \"Réglages\"\nexpect pref language 2\n";
    GameRun over = RunGame("--headless --seed 1 --lang fr --data-dir " + dir.string() + " --script " +
                           (dir / "over.txt").string());
    EXPECT_EQ(over.code, 0) << over.out;
}
