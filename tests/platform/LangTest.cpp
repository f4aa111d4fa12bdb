// The catalog reader, its plural rules, the choice of language and the translated texts.
#include "platform/Catalog.h"
#include "platform/Host.h"
#include "platform/Lang.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace std::string_literals;

namespace {
// A .mo file as msgfmt writes it (little-endian, no hash table); "" is the header.
std::string MakeMo(std::vector<std::pair<std::string, std::string>> entries) {
    // Readers of this format may search the msgids by halving, so they must be sorted. The empty
    // msgid sorts first, which makes the header entry the first record of both tables.
    std::sort(entries.begin(), entries.end());
    // A 28-byte header is followed by two tables of 8 bytes per entry, a length and an offset, and
    // then by the strings. With 4 entries the tables start at 28 and 60 and the strings at 92.
    uint32_t n = uint32_t(entries.size()), idsAt = 28, strsAt = 28 + 8 * n, dataAt = 28 + 16 * n;
    std::string head(dataAt, '\0'), data;
    auto put = [&](uint32_t at, uint32_t v) { std::memcpy(head.data() + at, &v, 4); };
    // The fields not written here, the revision and the hash table's size and offset, stay zero
    // from the fill of head.
    put(0, 0x950412de), put(8, n), put(12, idsAt), put(16, strsAt);
    // The first pass lays down all msgids and the second all translations. Both append to the same
    // data, so its size before each append gives the string's offset.
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t i = 0; i < n; ++i) {
            const std::string& s = pass == 0 ? entries[i].first : entries[i].second;
            // The length leaves out the closing NUL but counts the NULs inside the string that
            // part the plural forms.
            put((pass == 0 ? idsAt : strsAt) + 8 * i, uint32_t(s.size()));
            put((pass == 0 ? idsAt : strsAt) + 8 * i + 4, dataAt + uint32_t(data.size()));
            data += s + '\0';
        }
    return head + data;
}

// For 21, n%10 is 1 and n%100 is not 11, so the form is 0. For 12, n%10 is 2 but n%100 lies
// between 10 and 19, so the form is 2.
const std::string RU_RULE = "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                            "(n%100<10 || n%100>=20) ? 1 : 2);";
} // namespace

TEST(PluralRule, PicksTheFormOfEachLanguage) {
    struct Case {
        std::string rule;
        std::vector<std::pair<unsigned long, int>> forms;
    } cases[] = {
        {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {5, 1}}},
        {"nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}}},
        {"nplurals=1; plural=0;", {{1, 0}, {2, 0}, {5, 0}}},
        {RU_RULE, {{1, 0}, {2, 1}, {5, 2}, {11, 2}, {12, 2}, {21, 0}, {22, 1}, {25, 2}, {111, 2}}},
        // A rule that names a form past nplurals, or divides by zero, still picks a form there is.
        {"nplurals=2; plural=n;", {{1, 1}, {7, 0}}},
        {"nplurals=2; plural=n/0 + !n;", {{0, 1}, {3, 0}}},
    };
    // In the last row the expected forms fit a quotient of 0 for n/0: n = 0 gives 0 + 1, form 1,
    // and n = 3 gives 0 + 0, form 0.
    for (const Case& c : cases) {
        auto rule = PluralRule::Parse(c.rule);
        ASSERT_TRUE(rule) << c.rule;
        for (auto [n, form] : c.forms) EXPECT_EQ(rule->Form(n), form) << c.rule << " n=" << n;
    }
    // In turn: no plural expression, no forms at all, an open bracket, a condition without its
    // else part, a count that is no number, and a variable other than n.
    for (const char* bad : {"nplurals=2;", "nplurals=0; plural=0;", "nplurals=2; plural=(n != 1;",
                            "nplurals=2; plural=n ? 1;", "nplurals=x; plural=0;", "nplurals=2; plural=m;"})
        EXPECT_FALSE(PluralRule::Parse(bad)) << bad;
    std::string deep = "nplurals=2; plural=" + std::string(5000, '(') + "n" + std::string(5000, ')') + ";";
    EXPECT_FALSE(PluralRule::Parse(deep)); // refused, not a stack overflow
}

TEST(Catalog, ReadsEntriesAndPluralsAndRefusesBrokenFiles) {
    // The s suffix on the plural strings keeps their inner NULs. A plain literal would be cut at
    // the first one, losing the English plural and the later Russian forms.
    std::string mo = MakeMo({{"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: " + RU_RULE + "\n"},
                             {"Play", "Играть"},
                             {"Empty", ""},
                             {"{n} coin\0{n} coins"s, "{n} монета\0{n} монеты\0{n} монет"s}});
    Catalog c;
    std::string why;
    ASSERT_TRUE(c.Load(mo, why)) << why;
    ASSERT_TRUE(c.Find("Play"));
    EXPECT_EQ(*c.Find("Play"), "Играть");
    EXPECT_FALSE(c.Find("Empty")); // an untranslated entry shows the English
    EXPECT_FALSE(c.Find("Missing"));
    // The key is the singular alone, although the stored msgid is singular, NUL, plural. The
    // header's rule sends 1, 3 and 5 to forms 0, 1 and 2.
    EXPECT_EQ(*c.FindPlural("{n} coin", 1), "{n} монета");
    EXPECT_EQ(*c.FindPlural("{n} coin", 3), "{n} монеты");
    EXPECT_EQ(*c.FindPlural("{n} coin", 5), "{n} монет");

    // Each reason is a word the message must contain. Twelve bytes hold the magic but not the
    // whole header; forty hold the header but cut the first table, which runs from 28 to 60.
    struct Bad {
        std::string bytes, reason;
    } bad[] = {
        {"", "magic"},
        {"hello world, no catalog here", "magic"},
        {mo.substr(0, 12), "header"},
        {mo.substr(0, 40), "outside"},
        {MakeMo({{"", "Plural-Forms: nplurals=2; plural=(n;\n"}}), "Plural-Forms"},
    };
    for (const Bad& b : bad) {
        Catalog broken;
        EXPECT_FALSE(broken.Load(b.bytes, why));
        EXPECT_NE(why.find(b.reason), std::string::npos) << why;
        EXPECT_EQ(broken.Size(), 0u);
    }
    // This record is the empty msgid with length 0, so the offset alone must be enough to refuse
    // the file.
    std::string outside = mo;
    uint32_t far = 0x7fffffff;
    std::memcpy(outside.data() + 28 + 4, &far, 4); // the first msgid's offset
    EXPECT_FALSE(c.Load(outside, why));
}

TEST(Lang, PicksTheFirstPreferredLanguageTheGameHas) {
    struct Case {
        std::vector<std::string> preferred;
        std::string picked;
    } cases[] = {
        {{"de_DE.UTF-8"}, "de"},
        {{"de-AT", "fr"}, "de"},
        {{"pt-BR"}, "pt_BR"},
        {{"pt_PT.UTF-8"}, "pt_BR"},
        {{"ja_JP.UTF-8"}, "ja"},
        {{"zh-Hans-CN"}, "zh_CN"},
        {{"zh_TW", "ja"}, "ja"}, // no Traditional Chinese: the next one
        {{"C", "POSIX", "tr_TR.UTF-8@euro"}, "tr"},
        {{"nl_NL", "RU"}, "ru"},
        {{"en_GB", "de"}, "en"}, // English wanted first is English
        {{"nl_NL"}, "en"},
        {{}, "en"},
    };
    // The order of the user's list decides, not the game's. Hyphen and underscore tags are both
    // taken, encodings and modifiers are ignored, and pt_PT settles for pt_BR while zh_TW does not
    // settle for zh_CN.
    for (const Case& c : cases) EXPECT_EQ(Lang::Pick(c.preferred), c.picked) << ::testing::PrintToString(c.preferred);
}

TEST(Lang, SystemLanguagesComeInGettextsOrder) {
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::string> saved;
    // The \x01 marks a variable that was not set, so that the end of the test can tell it from one
    // set to an empty string.
    for (const char* n : names) saved.push_back(std::getenv(n) ? std::getenv(n) : std::string("\x01"));
    auto set = [](const char* n, const char* v) { v ? setenv(n, v, 1) : unsetenv(n); };
    set("LANGUAGE", "fr:de"), set("LC_ALL", nullptr), set("LC_MESSAGES", "ja_JP.UTF-8"), set("LANG", "ru_RU");
    // LANGUAGE is a list and comes first, then one locale. LC_MESSAGES outranks LANG, so ru_RU
    // does not appear.
    EXPECT_EQ(Host::PreferredLanguages(), (std::vector<std::string>{"fr", "de", "ja_JP.UTF-8"}));
    set("LANGUAGE", ""), set("LC_ALL", "tr_TR");
    // An empty LANGUAGE adds nothing, and LC_ALL hides both LC_MESSAGES and LANG.
    EXPECT_EQ(Host::PreferredLanguages(), (std::vector<std::string>{"tr_TR"}));
    for (const char* n : names) set(n, nullptr);
    EXPECT_TRUE(Host::PreferredLanguages().empty());
    // The environment belongs to the whole process, so later tests must find it as it was.
    for (size_t i = 0; i < 4; ++i) set(names[i], saved[i] == "\x01" ? nullptr : saved[i].c_str());
}

TEST(Lang, AnUnknownCodeOrBrokenCatalogLeavesEnglishWithOneWarning) {
    Log::Clear();
    EXPECT_FALSE(Lang::Set("xx"));
    EXPECT_EQ(Lang::Current(), "en");
    int warnings = 0;
    for (const LogLine& l : Log::Lines()) warnings += l.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(Log::Contains("\"xx\""));
    EXPECT_EQ(Tr("Play"), "Play");
    EXPECT_EQ(TrN("{n} coin", "{n} coins", 1), "1 coin");
    EXPECT_EQ(TrN("{n} coin", "{n} coins", 5), "5 coins");
    // The inserted text is not searched again. A second look would find {level} inside the value
    // and replace it once more.
    EXPECT_EQ(Fill("Level {level} of {level}", "level", "{level}7"), "Level {level}7 of {level}7");
}

namespace {
// The catalogs the build compiled from po/, read as the game reads them.
struct ShippedCatalogs : ::testing::Test {
    void SetUp() override {
        Resources::SetRoot(TWINKISS_ASSETS_DIR);
        Resources::AddRoot(TWINKISS_BUILD_ASSETS_DIR);
    }
    // The language is shared by the whole process. This runs even when an ASSERT leaves a test
    // early, so a foreign language does not leak into the next test.
    void TearDown() override { Lang::Set("en"); }
};
} // namespace

TEST_F(ShippedCatalogs, EachLoadsAndTranslatesAndCountsInItsOwnWay) {
    struct Case {
        const char* code;
        const char* play;
        std::string pieces1, pieces2, pieces5; // "a level holds at most {n} piece(s)"
    } cases[] = {
        {"de", "Spielen", "ein Level fasst höchstens 1 Teil", "ein Level fasst höchstens 2 Teile",
         "ein Level fasst höchstens 5 Teile"},
        {"es", "Jugar", "un nivel admite como máximo 1 pieza", "un nivel admite como máximo 2 piezas",
         "un nivel admite como máximo 5 piezas"},
        {"fr", "Jouer", "un niveau contient au plus 1 pièce", "un niveau contient au plus 2 pièces",
         "un niveau contient au plus 5 pièces"},
        {"pt_BR", "Jogar", "uma fase comporta no máximo 1 peça", "uma fase comporta no máximo 2 peças",
         "uma fase comporta no máximo 5 peças"},
        {"ru", "Играть", "в уровне максимум 1 деталь", "в уровне максимум 2 детали", "в уровне максимум 5 деталей"},
        {"tr", "Oyna", "bir bölümde en fazla 1 parça olur", "bir bölümde en fazla 2 parça olur",
         "bir bölümde en fazla 5 parça olur"},
        {"ja", "プレイ", "1つのステージに置けるパーツは1個まで", "1つのステージに置けるパーツは2個まで",
         "1つのステージに置けるパーツは5個まで"},
        {"zh_CN", "开始", "一个关卡最多放 1 个部件", "一个关卡最多放 2 个部件", "一个关卡最多放 5 个部件"},
    };
    // A language added to the game without a row here fails at this line instead of going
    // untested.
    ASSERT_EQ(std::size(cases) + 1, Lang::Languages().size()); // every language but English
    for (const Case& c : cases) {
        // Starting from an empty log ties the warnings checked at the end of the round to this
        // language.
        Log::Clear();
        ASSERT_TRUE(Lang::Set(c.code)) << c.code;
        EXPECT_EQ(Lang::Current(), c.code);
        EXPECT_EQ(Tr("Play"), c.play) << c.code;
        // The counts 1, 2 and 5 reach all three Russian forms, while Japanese and Chinese give the
        // same wording for each.
        auto pieces = [](long n) {
            return TrN("a level holds at most {n} piece", "a level holds at most {n} pieces", n);
        };
        EXPECT_EQ(pieces(1), c.pieces1) << c.code;
        EXPECT_EQ(pieces(2), c.pieces2) << c.code;
        EXPECT_EQ(pieces(5), c.pieces5) << c.code;
        for (const LogLine& l : Log::Lines()) EXPECT_NE(l.level, LogLevel::Warning) << c.code << ": " << l.text;
    }
}

TEST_F(ShippedCatalogs, ASceneTextFollowsTheLanguageAsItChanges) {
    Text text;
    text.SetText("Settings");
    EXPECT_EQ(text.GetText(), "Settings");
    // The text is not set again after the change. GetText has to translate from the kept English
    // source, since the French wording is no msgid to look up later.
    ASSERT_TRUE(Lang::Set("fr"));
    EXPECT_EQ(text.GetText(), "Réglages");
    EXPECT_EQ(text.SourceText(), "Settings");
    text.SetText("Level 7 of mine"); // no entry: shown as set
    EXPECT_EQ(text.GetText(), "Level 7 of mine");
    text.SetText("Settings");
    ASSERT_TRUE(Lang::Set("ja"));
    EXPECT_EQ(text.GetText(), "設定");
    Lang::Set("en");
    EXPECT_EQ(text.GetText(), "Settings");
}
