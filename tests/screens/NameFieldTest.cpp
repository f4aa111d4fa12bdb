// A name typed into My levels: whole characters only, whatever is typed or cut.
#include "screens/editor/NameField.h"

#include <gtest/gtest.h>

namespace {

TEST(NameField, TypingKeepsWholeCharacters) {
    struct Case {
        const char* start;
        const char* typed;
        int backspaces;
        size_t limit;
        const char* after;
    } cases[] = {
        {"Ramp", " one", 0, 40, "Ramp one"},
        {"Ramp", "", 2, 40, "Ra"},
        {"Über", "", 3, 40, "Ü"},               // a two-byte letter goes in one press
        {"Ü", "", 1, 40, ""},
        {"", "", 3, 40, ""},                     // nothing to take
        {"ab", "c\n\td\x7f", 0, 40, "abcd"},     // no line breaks or controls in a name
        {"abc", "dé", 0, 4, "abcd"},             // the limit never splits a character
        {"", "日本語", 0, 7, "日本"},
    };
    for (const Case& c : cases) {
        std::string text = c.start;
        EXPECT_EQ(NameField::Apply(text, c.typed, c.backspaces, false, c.limit), NameField::Outcome::Typing);
        EXPECT_EQ(text, c.after) << c.start << " + " << c.typed;
    }
    std::string text = "x";
    EXPECT_EQ(NameField::Apply(text, "", 0, true, 40), NameField::Outcome::Done);
}

TEST(NameField, TrimmedNames) {
    EXPECT_EQ(NameField::Trimmed("  My ramp "), "My ramp");
    EXPECT_EQ(NameField::Trimmed("   "), "");
    EXPECT_EQ(NameField::Cut("ab\xC3\xA9", 3), "ab");
}

} // namespace
