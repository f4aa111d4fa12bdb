#pragma once
// A level as a short text a player can pass on: "tk1." and then URL-safe base64
// (no padding) of a bit-packed form. Positions and scales are kept to 0.01 units,
// angles to whole degrees; the author's best score travels with the level, and a
// checksum catches a changed, lost or added character.
//
// Binary form, bits most significant first:
//   length 8 (all bytes, checksum included) | pieces 6 | author's best 10
//   each piece: template 6 | x 10 | y 10 (signed, in 0.01) | angle 9 (0..359)
//               | scaled 1 [sx 9 | sy 9 (0.10 + n * 0.01)]
//               | teleports: channel 3 (A..E)
//               | the template's settings, each: present 1 [numbers]
//   zero bits to the byte | checksum 32 (BLAKE2b of the bytes before it, first four)
// Templates are numbered by their place in a list that only ever grows at its end.
#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace LevelCode {

inline constexpr std::string_view PREFIX_LETTERS = "tk";
inline constexpr int VERSION = 1;
inline constexpr int MAX_PIECES = 63;
inline constexpr int MAX_SCORE = 1000;
inline constexpr int MAX_BYTES = 255;     // the length field's reach
inline constexpr size_t MAX_CHARS = 344;  // "tk1." and 340 characters: the length field's reach
inline constexpr float POS_LIMIT = 5.11f; // what 10 signed bits of 0.01 hold: the screen and a margin
inline constexpr float SCALE_MIN = 0.10f, SCALE_MAX = 5.21f;

// One setting a template carries as an extra child element of its entry, written
// as numbers separated by commas: `count` numbers, each `step` * n + `min` with n
// in `bits` bits.
struct Setting {
    const char* element;
    int count;
    int bits;
    float min;
    float step;
};

struct Piece {
    std::string templateName; // "EmojBoy", without the copy number
    float x = 0, y = 0;       // world units, on the 0.01 grid once coded
    int angle = 0;            // whole degrees about z, in (-180, 180]
    float sx = 1, sy = 1;
    int channel = -1; // a teleport's letter, 0..4 (A..E); -1 for other pieces
    // The template's settings that the entry has, by element name.
    std::vector<std::pair<std::string, std::vector<float>>> settings;
};

struct Level {
    std::vector<Piece> pieces;
    int authorBest = 0; // the score of the author's own win, 0..1000
};

// The templates a code can name, in code order; -1 for a name not among them.
const std::vector<std::string>& Templates();
int TemplateIndex(std::string_view name);
// The extra settings a template carries (none for most).
std::vector<Setting> SettingsOf(std::string_view templateName);

// A level from a level file's entry element (levelN). False with `error` saying what
// the code cannot carry (a template it does not know, a position beyond its range,
// a turn about another axis than z, ...) or what the entry lacks.
bool FromXml(const pugi::xml_node& level, Level& out, std::string& error);
// The level as a level file's entry element named `tag`, with the author's best as
// an `authorBest` child the loader does not read.
std::string ToXml(const Level& level, const std::string& tag);

// The code of a level; empty with `error` when the level does not fit a code.
std::string Encode(const Level& level, std::string& error);
// A code around payload bytes (the fields after the length byte): the length, the
// checksum and the prefix. Empty when the payload is too long for a code.
std::string Seal(const std::vector<uint8_t>& payload);
// The first code in a pasted text (a message with a link, "...#level=tk1.XXXX"): from
// "tk" and a version to the last letter of the code; the text itself when none is found.
std::string_view FindCode(std::string_view text);
// Reads a code (surrounding white space is ignored). False with a one-line `error`
// for a foreign, newer, too long, cut short or damaged code. A code that decodes is
// well formed, not necessarily playable: the checker judges that.
bool Decode(std::string_view code, Level& out, std::string& error);

} // namespace LevelCode
