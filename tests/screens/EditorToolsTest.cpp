// The editor's small tools: a name typed into My levels (whole characters only,
// whatever is typed or cut) and the handles a mouse turns and scales a piece with.
#include "screens/editor/NameField.h"
#include "screens/editor/PieceHandles.h"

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

LevelCode::Piece PieceAt(float x, float y, int angle = 0, float scale = 1) {
    LevelCode::Piece p;
    p.templateName = "EmojGirl";
    p.x = x, p.y = y, p.angle = angle, p.sx = p.sy = scale;
    return p;
}

TEST(PieceHandles, StandClearOfThePieceAndOfTheTopBar) {
    const Vec2 size{0.7f, 0.7f};
    const PieceHandles::Stage stage{-1.6f, 2};
    const LevelCode::Piece low = PieceAt(0, 0);
    const Vec2 turn = PieceHandles::TurnPoint(low, size, PieceHandles::TurnBelow(low, size, stage));
    EXPECT_NEAR(turn.x, 0, 1e-4);
    EXPECT_NEAR(turn.y, 0.65f, 1e-4); // above, past the piece's edge
    EXPECT_EQ(PieceHandles::At(low, size, stage, turn), PieceHandles::Kind::Turn);
    EXPECT_EQ(PieceHandles::At(low, size, stage, PieceHandles::ScalePoint(low, size, stage)), PieceHandles::Kind::Scale);
    EXPECT_EQ(PieceHandles::At(low, size, stage, {0, 0}), PieceHandles::Kind::None); // the piece itself is for moving
    // Near the top bar both handles take the lower side; near the palette the scale
    // handle takes the upper corner.
    const LevelCode::Piece high = PieceAt(0, 1.6f);
    EXPECT_TRUE(PieceHandles::TurnBelow(high, size, stage));
    EXPECT_LT(PieceHandles::TurnPoint(high, size, true).y, 1.6f);
    EXPECT_LT(PieceHandles::ScalePoint(high, size, stage).y, 1.6f);
    const LevelCode::Piece bottom = PieceAt(0, -1.3f);
    EXPECT_FALSE(PieceHandles::TurnBelow(bottom, size, stage));
    EXPECT_GT(PieceHandles::ScalePoint(bottom, size, stage).y, -1.3f);
}

TEST(PieceHandles, DraggingTurnsAndScales) {
    struct Turn {
        Vec2 to;
        bool below;
        int snap, angle;
    } turns[] = {
        {{0, 1}, false, 15, 0},     {{-1, 0}, false, 15, 90}, {{1, 0}, false, 15, -90},
        {{0, -1}, false, 15, 180},  {{1, 0}, true, 15, 90},   {{1, 1.05f}, false, 15, -45},
        {{1, 1.05f}, false, 0, -44},
    };
    for (const Turn& t : turns)
        EXPECT_EQ(PieceHandles::TurnedTo(PieceAt(0, 0), t.to, t.below, t.snap), t.angle)
            << t.to.x << "," << t.to.y << (t.below ? " below" : "");
    LevelCode::Piece p = PieceAt(1, 1), start = p;
    PieceHandles::ScaledTo(p, start, {1.5f, 1}, {2, 1}); // twice as far from the centre
    EXPECT_FLOAT_EQ(p.sx, 2);
    EXPECT_FLOAT_EQ(p.sy, 2);
    PieceHandles::ScaledTo(p, start, {1.5f, 1}, {1, 1}); // onto the centre: the smallest
    EXPECT_FLOAT_EQ(p.sx, LevelCode::SCALE_MIN);
    PieceHandles::ScaledTo(p, start, {1.01f, 1}, {5, 1});
    EXPECT_FLOAT_EQ(p.sy, LevelCode::SCALE_MAX);
}

} // namespace
