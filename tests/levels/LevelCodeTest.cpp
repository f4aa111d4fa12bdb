// Level codes: every shipped level goes to a code and back, a code stays short,
// and a damaged code is refused with a message saying what is wrong with it.
#include "levels/LevelCode.h"
#include "levels/XMLFileCtrl.h"
#include "platform/Lang.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Moves levels between three forms, level XML, LevelCode::Level and the code text, and checks that
// each step either keeps the data or refuses with a reason. RoundTripFile sends a level through
// FromXml, Encode and Decode, and ExpectSame then compares the decoded pieces with numbers parsed
// from the XML again, not with the Level that was encoded. The tests after it cover the longest
// pieces, input that cannot become a code, damaged codes and translated refusals. Lang::Set
// changes state that outlives a test, so the translation test puts English back at its end.
LevelCode::Level FromText(const std::string& xml, const char* tag) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    LevelCode::Level level;
    std::string error;
    EXPECT_TRUE(LevelCode::FromXml(doc.child(tag), level, error)) << error;
    return level;
}

// Encode signals failure with an empty string and leaves the reason in error. The checks here are
// EXPECT and not ASSERT because gtest's fatal assertions only compile in functions that return
// void.
std::string CodeOf(const LevelCode::Level& level) {
    std::string error;
    std::string code = LevelCode::Encode(level, error);
    EXPECT_FALSE(code.empty()) << error;
    return code;
}

// The entry as the file holds it, read with the loader's own number rules.
void ExpectSame(const pugi::xml_node& entry, const LevelCode::Piece& p, const std::string& where) {
    float pos[3], rot[4], scale[3];
    // ASSERT leaves this function at the first list that cannot be read, so the uninitialised
    // arrays are never compared. It ends only this call; the caller goes on with its next entry.
    ASSERT_TRUE(XMLFileCtrl::ParseNumbers(entry.child_value("Pos"), 3, pos)) << where;
    ASSERT_TRUE(XMLFileCtrl::ParseNumbers(entry.child_value("Rote"), 4, rot)) << where;
    ASSERT_TRUE(XMLFileCtrl::ParseNumbers(entry.child_value("Scale"), 3, scale)) << where;
    EXPECT_EQ(p.templateName, XMLFileCtrl::TemplateName(entry.child_value("prefab"))) << where;
    // Rounding to steps of 0.01 moves a value by at most 0.005, and the last 0.0001 leaves room
    // for float error: 1.234 may come back as 1.23.
    EXPECT_NEAR(p.x, pos[0], 0.0051) << where;
    EXPECT_NEAR(p.y, pos[1], 0.0051) << where;
    EXPECT_NEAR(p.sx, scale[0], 0.0051) << where;
    EXPECT_NEAR(p.sy, scale[1], 0.0051) << where;
    // A turn about z by a has sin(a/2) as its third number and cos(a/2) as its fourth, so twice
    // their atan2 is the angle. Only the ratio counts, so the two-decimal pair 0.71,0.71 still
    // gives exactly 90 although its length is not quite 1.
    double angle = 2 * std::atan2(rot[2], rot[3]) * 180 / 3.14159265358979;
    // The angle from the file can lie a whole turn away from the decoded one: 0.71,-0.71 gives
    // 270, which comes back as -90. The remainder by 360 turns that difference of -360 into 0.
    double diff = std::remainder(double(p.angle) - angle, 360.0);
    EXPECT_LE(std::fabs(diff), 0.5 + 1e-6) << where << " angle " << angle << " came back as " << p.angle;
    // The range leaves out -180 and includes 180, so half a turn has just one form.
    EXPECT_GT(p.angle, -180) << where;
    EXPECT_LE(p.angle, 180) << where;
    if (entry.child("TransTag")) {
        EXPECT_EQ(p.channel, int(XMLFileCtrl::SetTransitionTag(entry.child_value("TransTag")))) << where;
    }
}

// Every level of a level file goes to a code and back: the same pieces to 0.01
// units and 1 degree, the same letters and settings; the number of levels read.
int RoundTripFile(const std::string& file) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(file.c_str())) << file;
    int levels = 0;
    // Numbers the file does not have are skipped, so a fixture may hold only a few levels. The
    // caller must check the returned count, or a file without levels would pass.
    for (int n = 1; n <= 90; ++n) {
        const std::string tag = "level" + std::to_string(n);
        pugi::xml_node node = doc.child("LevelData").child(tag.c_str());
        if (!node) continue;
        ++levels;
        LevelCode::Level level;
        std::string error;
        EXPECT_TRUE(LevelCode::FromXml(node, level, error)) << tag << ": " << error;
        // The value differs for each level, from 999 for level 1 down to 910 for level 90, so a
        // constant or a leftover from another level would show up.
        level.authorBest = 1000 - n;
        const std::string code = CodeOf(level);
        LevelCode::Level back;
        EXPECT_TRUE(LevelCode::Decode(code, back, error)) << tag << ": " << error;
        EXPECT_EQ(back.authorBest, 1000 - n);
        int count = 0;
        XMLFileCtrl::ParseInteger(node.child_value("childsCount"), count);
        // The loop below indexes back.pieces up to count, so a level with a different number of
        // pieces is reported and left here.
        if (int(back.pieces.size()) != count) {
            ADD_FAILURE() << tag << ": " << back.pieces.size() << " pieces came back of " << count;
            continue;
        }
        for (int i = 0; i < count; ++i) {
            // Entries are looked up by the number in their name and compared with the piece at
            // that index, so the order of the pieces is checked as well.
            const pugi::xml_node entry = node.child(("childOrderNum" + std::to_string(i)).c_str());
            const LevelCode::Piece& p = back.pieces[size_t(i)];
            const std::string where = tag + " entry " + std::to_string(i);
            ExpectSame(entry, p, where);
            for (const LevelCode::Setting& s : LevelCode::SettingsOf(p.templateName)) {
                auto it = std::find_if(p.settings.begin(), p.settings.end(),
                                       [&](const auto& e) { return e.first == s.element; });
                // A setting the file leaves out must stay absent after decoding; a default filled
                // in by the decoder would count as a failure.
                if (!entry.child(s.element)) {
                    EXPECT_TRUE(it == p.settings.end()) << where << " gained " << s.element;
                    continue;
                }
                std::vector<float> want(size_t(s.count));
                // The end test comes first and leaves the iteration, so the iterator is
                // dereferenced below only when the setting was found.
                if (it == p.settings.end() ||
                    !XMLFileCtrl::ParseNumbers(entry.child_value(s.element), s.count, want.data())) {
                    ADD_FAILURE() << where << " lost " << s.element;
                    continue;
                }
                // The tolerance follows the setting's own step, since rounding to the nearest step
                // is off by half of it at most: a step of 0.5 would allow 0.25 and a little for
                // float error.
                for (int k = 0; k < s.count; ++k)
                    EXPECT_NEAR(it->second[size_t(k)], want[size_t(k)], s.step / 2 + 1e-4) << where << " " << s.element;
            }
        }
        // The printed entry reads back as the same level, and so codes the same.
        EXPECT_EQ(CodeOf(FromText(LevelCode::ToXml(back, "lv"), "lv")), code) << tag;
    }
    return levels;
}

TEST(LevelCode, EveryShippedLevelGoesToACodeAndBack) {
    // The exact count of 90 equals the upper end of the loop in RoundTripFile, so a single missing
    // level fails here.
    EXPECT_EQ(RoundTripFile(TWINKISS_ASSETS_DIR "/LevelDataDoc.xml"), 90);
    // The pieces with settings of their own.
    EXPECT_GT(RoundTripFile(TWINKISS_TESTS_DIR "/fixtures/PieceLevels.xml"), 0);
}

TEST(LevelCode, TenPiecesOfAnyTemplateFitIn160Characters) {
    // Each template at its longest: scaled, turned, its letter and every setting given.
    for (const std::string& name : LevelCode::Templates()) {
        LevelCode::Level level;
        level.authorBest = 1000;
        // Ten pieces with x from -5.12 to 3.88 and angles from 180 down to 171, so no two are
        // alike.
        for (int i = 0; i < 10; ++i) {
            LevelCode::Piece p;
            p.templateName = name;
            p.x = -5.12f + float(i);
            p.y = LevelCode::POS_LIMIT;
            p.angle = 180 - i;
            p.sx = LevelCode::SCALE_MAX;
            p.sy = LevelCode::SCALE_MIN;
            // The name is searched for a part, so entrances and exits of all letters get channel
            // 4; other templates carry no letter and get -1.
            p.channel = name.find("MachineTransition") != std::string::npos ? 4 : -1;
            // Each number gets the largest value its bits can count to: with 4 bits that is min
            // plus 15 steps.
            for (const LevelCode::Setting& s : LevelCode::SettingsOf(name))
                p.settings.emplace_back(s.element,
                                        std::vector<float>(size_t(s.count), s.min + s.step * float((1 << s.bits) - 1)));
            level.pieces.push_back(p);
        }
        const std::string code = CodeOf(level);
        EXPECT_LE(code.size(), 160u) << name << ": " << code;
        LevelCode::Level back;
        std::string error;
        ASSERT_TRUE(LevelCode::Decode(code, back, error)) << name << ": " << error;
        // Both levels are compared as printed text, without a tolerance. That works because the
        // values chosen above, such as -5.12 and whole degrees, need no rounding.
        EXPECT_EQ(LevelCode::ToXml(back, "l"), LevelCode::ToXml(level, "l")) << name;
    }
}

TEST(LevelCode, WhatACodeCannotCarryIsRefusedWhenEncoding) {
    // Each entry breaks one rule and is otherwise well formed, so the refusal can only come from
    // that rule. The second string is a fragment that the message must contain.
    const struct {
        const char* entry;
        const char* error;
    } cases[] = {
        {"<prefab>NoSuch 0</prefab><Pos>0,0,0</Pos><Rote>0,0,0,1</Rote><Scale>1,1,1</Scale>", "NoSuch"},
        {"<prefab>Bar 0</prefab><Pos>11,0,0</Pos><Rote>0,0,0,1</Rote><Scale>1,1,1</Scale>", "beyond"},
        {"<prefab>Bar 0</prefab><Pos>0,0,1</Pos><Rote>0,0,0,1</Rote><Scale>1,1,1</Scale>", "z is not 0"},
        {"<prefab>Bar 0</prefab><Pos>0,0,0</Pos><Rote>0.7,0,0,0.7</Rote><Scale>1,1,1</Scale>", "another axis"},
        {"<prefab>Bar 0</prefab><Pos>0,0,0</Pos><Rote>0,0,0,1</Rote><Scale>0,1,1</Scale>", "scale outside"},
        {"<prefab>MachineTransitionA 0</prefab><Pos>0,0,0</Pos><Rote>0,0,0,1</Rote><Scale>1,1,1</Scale>",
         "TransTag"},
        {"<prefab>Bar 0</prefab><Pos>0,0</Pos><Rote>0,0,0,1</Rote><Scale>1,1,1</Scale>", "Pos"},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        const std::string xml =
            std::string("<l><childsCount>1</childsCount><childOrderNum0>") + c.entry + "</childOrderNum0></l>";
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        LevelCode::Level level;
        std::string error;
        // The refusal already comes from FromXml, so these levels never get as far as Encode.
        EXPECT_FALSE(LevelCode::FromXml(doc.child("l"), level, error)) << c.entry;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.entry << " -> " << error;
    }
}

// The code of a shipped level.
std::string ShippedCode(const char* tag) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(TWINKISS_ASSETS_DIR "/LevelDataDoc.xml"));
    LevelCode::Level level;
    std::string error;
    EXPECT_TRUE(LevelCode::FromXml(doc.child("LevelData").child(tag), level, error)) << error;
    return CodeOf(level);
}

TEST(LevelCode, DamagedCodesAreRefusedWithWhatIsWrong) {
    const std::string good = ShippedCode("level30");
    std::string error;
    // Index of the first character after the dot, 4 for the prefix "tk1.". The cases below use it
    // to change the prefix and keep the body, or the other way round.
    const size_t body = good.find('.') + 1;

    std::string noise;
    // The seed is fixed and the standard defines the output of mt19937, so every run tests the
    // same noise.
    std::mt19937 random(7);
    // The order matters: a character's index here is its six-bit value in the base64url alphabet,
    // and the bit flips below compute with that index.
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (int i = 0; i < 27000; ++i)
        noise += alphabet[random() % 64];

    // Pairs of a code and what its refusal must say. The case with 0xc3 replaces two characters by
    // the two UTF-8 bytes of one accented letter, so the length in bytes stays the same and only
    // the foreign byte can be the reason.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty"},
        {"   \n", "empty"},
        {"https://example.org/", "not a Twinkiss level code"},
        {"tk.AAAA", "not a Twinkiss level code"},
        {"TK1." + good.substr(body), "not a Twinkiss level code"},
        {"tk2." + good.substr(body), "newer version"},
        {"tk0." + good.substr(body), "unknown format"},
        {"tk1." + noise, "too long"},
        {"tk1.", "damaged"},
        {good.substr(0, body + 20), "cut short"},
        {good.substr(0, good.size() - 1), "cut"},
        {good + "AAAA", "too many"},
        {good.substr(0, body + 3) + "=" + good.substr(body + 4), "'=' at character"},
        {good.substr(0, body + 3) + "\xc3\xa9" + good.substr(body + 5), "byte 0xc3"},
    };
    // Every single bit flipped, in each character of the body.
    for (size_t at = body; at < good.size(); ++at) {
        const std::string chars = alphabet;
        const size_t v = chars.find(good[at]);
        for (int bit = 0; bit < 6; ++bit) {
            std::string flipped = good;
            // Flipping one of six bits keeps the index within 0..63, so the result is again a
            // character of the alphabet: "A" is 0, and with bit 2 flipped it becomes 4, "E".
            flipped[at] = alphabet[v ^ (1u << bit)];
            cases.emplace_back(flipped, "damaged");
        }
    }
    // A refused code must leave the level without pieces and give its reason on one line.
    // "damaged" is matched loosely, since a message about a cut or overlong code is accepted for
    // it too; other reasons must appear word for word.
    for (const auto& [code, why] : cases) {
        LevelCode::Level out;
        std::string message;
        EXPECT_FALSE(LevelCode::Decode(code, out, message)) << code;
        EXPECT_TRUE(out.pieces.empty()) << code;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        if (why == "damaged")
            EXPECT_TRUE(message.find("damaged") != std::string::npos || message.find("cut") != std::string::npos ||
                        message.find("too many") != std::string::npos)
                << code << " -> " << message;
        else
            EXPECT_NE(message.find(why), std::string::npos) << code.substr(0, 80) << " -> " << message;
    }
    // White space around a pasted code is no damage, and a code is found in a pasted message.
    LevelCode::Level out;
    EXPECT_TRUE(LevelCode::Decode("  " + good + "\n", out, error)) << error;
    // The code must be found inside a link, before a full stop and after a word that merely
    // contains "tk1.": the prefix in "atk1.X" does not start a code.
    for (const std::string& text : {"Play my level: https://x.org/twinkiss/#level=" + good + " (code " + good + ")",
                                    good + ".", "atk1.X " + good})
        EXPECT_EQ(LevelCode::FindCode(text), good) << text;
    // Text without a code comes back whole, not as an empty string.
    EXPECT_EQ(LevelCode::FindCode("no code here"), "no code here");
}

// The card shows the reason in the player's language, its values filled in; the
// English (what the tools print) stays as it is.
TEST(LevelCode, RefusalsAreTranslatedWithTheirValuesFilledIn) {
    Resources::SetRoot(TWINKISS_ASSETS_DIR);
    Resources::AddRoot(TWINKISS_BUILD_ASSETS_DIR);
    const std::string good = ShippedCode("level30");
    const size_t body = good.find('.') + 1;
    LevelCode::Level tooBig;
    tooBig.pieces.resize(1);
    tooBig.pieces[0].templateName = "Seesaw";
    // Two numbers for a setting that takes one make Encode refuse the level, which brings a
    // message from the encoding side into the test.
    tooBig.pieces[0].settings.emplace_back("MinAngle", std::vector<float>{1, 2});
    // An empty english skips the comparison with the exact text. An empty value passes the search
    // further down, because find returns 0 for an empty string.
    struct Case {
        std::string code; // empty: encode `tooBig` instead
        std::string english, value;
    } cases[] = {
        {good + "AAAA", "the level code has 4 characters too many at its end", "4"},
        {"tk7." + good.substr(body), "the level code is from a newer version of the game (format 7; this one reads 1)", "7"},
        {good.substr(0, body + 3) + "\xc3\xa9" + good.substr(body + 5), "", "0xc3"},
        {LevelCode::Seal({0}), "the level code is damaged: it ends inside its header", ""},
        {"", "piece 0 (Seesaw): MinAngle needs 1 numbers", "Seesaw"},
    };
    // Runs the case anew on each call, because the message is worded in the language set at that
    // moment.
    auto refusal = [&](const Case& c) {
        LevelCode::Level out;
        std::string error;
        if (c.code.empty())
            EXPECT_TRUE(LevelCode::Encode(tooBig, error).empty());
        else
            EXPECT_FALSE(LevelCode::Decode(c.code, out, error));
        return error;
    };
    // Collected before the first Lang::Set, so English must be the current language here. The
    // indexes match those of cases.
    std::vector<std::string> english;
    for (const Case& c : cases) {
        english.push_back(refusal(c));
        if (!c.english.empty()) EXPECT_EQ(english.back(), c.english);
    }
    for (const Lang::Language& language : Lang::Languages()) {
        if (std::string(language.code) == "en") continue;
        ASSERT_TRUE(Lang::Set(language.code));
        for (size_t i = 0; i < std::size(cases); ++i) {
            const std::string shown = refusal(cases[i]);
            EXPECT_NE(shown, english[i]) << language.code;
            // A brace left in the text would be a placeholder that was never filled in.
            EXPECT_EQ(shown.find('{'), std::string::npos) << language.code << ": " << shown;
            EXPECT_NE(shown.find(cases[i].value), std::string::npos) << language.code << ": " << shown;
        }
    }
    Lang::Set("en");
}

} // namespace
