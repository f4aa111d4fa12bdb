// The text rules of the level file: numbers, template names, channels and the
// canonical writer.
#include "levels/XMLFileCtrl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One row: the text, how many numbers to ask for, whether it should be accepted and the values
// expected. The values count only when ok is true.
struct NumberCase {
    const char* text;
    int count;
    bool ok;
    float a, b, c;
};

// The text is cut at commas, and each needed piece must be one finite decimal number and nothing
// else, apart from white space around it. "1,,2,3" shows that empty pieces are not skipped, as it
// would otherwise hold three numbers. "1,5;2,3" also has three pieces, but "5;2" is no number.
TEST(LevelFormat, NumberRules) {
    const NumberCase cases[] = {
        {"1.50,-2.00,0.00", 3, true, 1.5f, -2, 0},
        {"1.5, -2 ,0", 3, true, 1.5f, -2, 0}, // white space around numbers
        {" 1.5 ,\t-2,\n0 ", 3, true, 1.5f, -2, 0},
        {"1,2,3,4", 3, true, 1, 2, 3}, // extra numbers ignored
        {"+1e0,-2.5E-1,.5", 3, true, 1, -0.25f, 0.5f},
        {"1,2", 3, false, 0, 0, 0},     // too few
        {"1;2;3", 3, false, 0, 0, 0},   // wrong separator
        {"1,,2,3", 3, false, 0, 0, 0},  // empty piece
        {"1 2,3,4", 3, false, 0, 0, 0}, // two numbers in a piece
        {"1,2,x", 3, false, 0, 0, 0},
        {"1,2,3abc", 3, false, 0, 0, 0},
        {"1,2,nan", 3, false, 0, 0, 0},
        {"1,2,inf", 3, false, 0, 0, 0},
        {"1,2,0x10", 3, false, 0, 0, 0},
        {"1,2,1e99", 3, false, 0, 0, 0}, // out of float range
        {"1,2,+-3", 3, false, 0, 0, 0},
        {"1,5;2,3", 3, false, 0, 0, 0}, // decimal comma is not a decimal point
        {"", 3, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Filled with 9, which no row expects, so a value the parser failed to write shows up in
        // the comparison.
        float out[4] = {9, 9, 9, 9};
        bool ok = XMLFileCtrl::ParseNumbers(c.text, c.count, out);
        EXPECT_EQ(ok, c.ok) << "\"" << c.text << "\"";
        // A wrong answer is already reported above; values are compared only where both sides say
        // the text is good.
        if (ok && c.ok) {
            EXPECT_FLOAT_EQ(out[0], c.a) << c.text;
            EXPECT_FLOAT_EQ(out[1], c.b) << c.text;
            EXPECT_FLOAT_EQ(out[2], c.c) << c.text;
        }
    }
    float q[4];
    // Four numbers are the quaternion form, with w last; three are then too few.
    EXPECT_TRUE(XMLFileCtrl::ParseNumbers("0.00,0.00,0.00,1.00", 4, q));
    EXPECT_FLOAT_EQ(q[3], 1);
    EXPECT_FALSE(XMLFileCtrl::ParseNumbers("0,0,1", 4, q));
}

TEST(LevelFormat, IntegerRules) {
    const std::pair<const char*, int> good[] = {{"3", 3}, {" 12 ", 12}, {"+4", 4}, {"-1", -1}, {"\n0\n", 0}};
    for (auto [text, want] : good) {
        // Starts at a value that no case expects, so success without a result is caught.
        int v = 99;
        EXPECT_TRUE(XMLFileCtrl::ParseInteger(text, v)) << text;
        EXPECT_EQ(v, want) << text;
    }
    // "3.0" and "1e2" have whole values but are refused for their form; the last one does not fit
    // a 32-bit int.
    for (const char* bad : {"", " ", "3.0", "1e2", "x", "3 4", "+-3", "99999999999"}) {
        int v = 0;
        EXPECT_FALSE(XMLFileCtrl::ParseInteger(bad, v)) << bad;
    }
}

TEST(LevelFormat, TemplateNameIsCutAtTheFirstSpace) {
    EXPECT_EQ(XMLFileCtrl::TemplateName("EmojBoy 3"), "EmojBoy");
    EXPECT_EQ(XMLFileCtrl::TemplateName("MachineTransitionDestinationB 12 (copy)"),
              "MachineTransitionDestinationB");
    EXPECT_EQ(XMLFileCtrl::TemplateName("Block"), "Block");
    EXPECT_EQ(XMLFileCtrl::TemplateName(" Block"), "");             // leading space: no name, a data error
    EXPECT_EQ(XMLFileCtrl::TemplateName("Emoj\tBoy"), "Emoj\tBoy"); // only the space character cuts
}

// Only a single capital letter from A to E, with nothing around it, picks a channel. Everything
// else falls back to A without an error, so "b" gives A, not B.
TEST(LevelFormat, ChannelLetters) {
    using T = ResourceCtrl::EtransitionTag;
    const std::pair<const char*, T> cases[] = {{"A", T::A}, {"B", T::B}, {"C", T::C},  {"D", T::D},
                                               {"E", T::E}, {"b", T::A}, {" B", T::A}, {"B ", T::A},
                                               {"", T::A},  {"F", T::A}, {"BB", T::A}};
    for (auto [text, want] : cases)
        EXPECT_EQ(XMLFileCtrl::SetTransitionTag(text), want) << "\"" << text << "\"";
    // Name and tag must undo each other, which also relies on the five tags having the values 0 to
    // 4.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(XMLFileCtrl::SetTransitionTag(ChannelName(T(i))), T(i));
}

TEST(LevelFormat, CanonicalWriter) {
    EXPECT_EQ(XMLFileCtrl::Vector3ToString({1.5f, -2, 0}), "1.50,-2.00,0.00");
    // -0.004 rounds to zero and is written without a minus sign, so tiny values on either side of
    // zero give the same text.
    EXPECT_EQ(XMLFileCtrl::Vector3ToString({0.004f, -0.004f, 12.345678f}), "0.00,0.00,12.35");
    EXPECT_EQ(XMLFileCtrl::Vector3ToString({-0.0f, 100, 0.1f}), "0.00,100.00,0.10");
    EXPECT_EQ(XMLFileCtrl::QuaternionToString(Quat::Identity()), "0.00,0.00,0.00,1.00");
    // A quarter turn about z has z and w both equal to sin 45°, about 0.7071, written as 0.71.
    Quat q = Quat::FromAngleZ(3.14159265f / 2);
    EXPECT_EQ(XMLFileCtrl::QuaternionToString(q), "0.00,0.00,0.71,0.71");
    // What the writer gives, the reader takes back within the rounding.
    float back[3];
    // -3.333 is written as "-3.33", so a write and a read lose up to half a hundredth per number.
    ASSERT_TRUE(XMLFileCtrl::ParseNumbers(XMLFileCtrl::Vector3ToString({-3.333f, 2.25f, 7}), 3, back));
    EXPECT_NEAR(back[0], -3.33f, 1e-6);
    EXPECT_NEAR(back[1], 2.25f, 1e-6);
}

} // namespace
