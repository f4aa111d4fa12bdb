/*
 * Converts a level between its XML entry, a Level value and a short text code. Encode packs the
 * fields into bits and Seal adds the length, the checksum and the text form; Decode takes these
 * layers off in reverse order and stops at the first one that fails. The writing and reading sides
 * share no description of the format except the bit widths, the template list and SettingsOf, so
 * their field order must be kept equal by hand. Changing a width, the order of the templates or a
 * setting's range changes what existing codes mean.
 */
#include "levels/LevelCode.h"

#include "levels/XMLFileCtrl.h"
#include "platform/Lang.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace LevelCode {

namespace {
// Ten signed bits hold a position from -512 to 511 hundredths, so -5.12 to 5.11 units. Nine bits
// reach 511, enough for 0 to 359 degrees, and for a scale counted in hundredths above SCALE_MIN.
// Six bits limit the piece count to 63 and the template list to 64 names.
constexpr int TEMPLATE_BITS = 6, POS_BITS = 10, ANGLE_BITS = 9, SCALE_BITS = 9, CHANNEL_BITS = 3,
              COUNT_BITS = 6, SCORE_BITS = 10, LENGTH_BITS = 8;
constexpr size_t HASH_BYTES = 4;
constexpr float PI = 3.14159265358979f;

// New templates go at the end: a code names a template by its place here.
const std::vector<std::string> TEMPLATES = {
    "EmojBoy", "EmojBoyLeft", "EmojBoyRight", "EmojBoyUp",
    "EmojGirl", "EmojGirlLeft", "EmojGirlRight", "EmojGirlUp",
    "EmojSmile", "EmojSmileLeft", "EmojSmileRight", "EmojSmileUp",
    "EmojDull", "EmojDullLeft", "EmojDullRight", "EmojDullUp",
    "EmojAngry", "EmojAngryLeft", "EmojAngryRight", "EmojAngryUp",
    "EmojCry", "EmojCryLeft", "EmojCryRight", "EmojCryUp",
    "Bar", "Block", "Round", "Triangle", "WallMachine",
    "ForceMachineUP", "ForceMachineDOWN", "ForceMachineLEFT", "ForceMachineRIGHT", "ForceMachineNone",
    "ForceMachineBallUP", "ForceMachineBallDOWN", "ForceMachineBallLEFT", "ForceMachineBallRIGHT",
    "ForceMachineBallNone",
    "MachineTransitionA", "MachineTransitionB", "MachineTransitionC", "MachineTransitionD",
    "MachineTransitionE",
    "MachineTransitionDestinationA", "MachineTransitionDestinationB", "MachineTransitionDestinationC",
    "MachineTransitionDestinationD", "MachineTransitionDestinationE",
    "Seesaw", "Rope", "Mover", "Bouncer", "Glass",
};

// Matches by substring, so both MachineTransitionA and MachineTransitionDestinationA count as
// teleports and carry a channel.
bool IsTeleport(std::string_view name) { return name.find("MachineTransition") != std::string_view::npos; }

// Packs values with the highest bit first and without gaps between fields. The unused bits of the
// last byte stay zero, which RestIsZero relies on when reading.
class BitWriter {
  public:
    // Only the low `bits` bits are written and anything above them is lost, so callers check the
    // range first. Put(5, 3) on an empty writer stores 101 and leaves the byte 0xA0.
    void Put(uint32_t value, int bits) {
        for (int b = bits - 1; b >= 0; --b) {
            if (used % 8 == 0) bytes.push_back(0);
            if ((value >> b) & 1u) bytes.back() |= uint8_t(0x80u >> (used % 8));
            ++used;
        }
    }
    std::vector<uint8_t> bytes;

  private:
    size_t used = 0;
};

// Reads back what BitWriter packed. It only points at the data, which must outlive it.
class BitReader {
  public:
    BitReader(const uint8_t* data, size_t size) : data(data), size(size) {}
    // False once the data runs out; `value` is then 0.
    bool Get(int bits, uint32_t& value) {
        value = 0;
        // Checked before anything is read, so a failed call does not move the position.
        if (at + size_t(bits) > size * 8) return false;
        for (int b = 0; b < bits; ++b, ++at)
            value = (value << 1) | ((data[at / 8] >> (7 - at % 8)) & 1u);
        return true;
    }
    // The bits left in the last byte are all zero.
    bool RestIsZero() {
        // At most seven padding bits may follow the last field. After them the position must be at
        // the very end, so a whole spare byte is refused even if it is zero.
        uint32_t v = 0;
        while (at % 8 != 0)
            if (!Get(1, v) || v) return false;
        return at == size * 8;
    }

  private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// Two's complement in a narrow field, undone by FromSigned: -130 in ten bits becomes 894, whose
// top bit is set, and 894 - 1024 gives -130 again.
uint32_t Signed(int v, int bits) { return uint32_t(v) & ((1u << bits) - 1u); }
int FromSigned(uint32_t v, int bits) {
    return (v & (1u << (bits - 1))) ? int(v) - (1 << bits) : int(v);
}
// Far beyond any field's range is all the same: clamped so the rounding stays defined.
int Hundredths(float v) { return int(std::lround(std::clamp(double(v), -1e6, 1e6) * 100.0)); }

// A small negative such as -0.001 would print as "-0.00", so it is turned into plain zero.
std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    std::string s = buf;
    return s == "-0.00" ? "0.00" : s;
}

// The first four bytes of an unkeyed BLAKE2b hash at the library's smallest size. Seal and Unseal
// must pass the same span of bytes for the results to agree.
void Checksum(const uint8_t* data, size_t size, uint8_t out[HASH_BYTES]) {
    uint8_t full[crypto_generichash_BYTES_MIN];
    crypto_generichash(full, sizeof full, data, size, nullptr, 0);
    std::copy(full, full + HASH_BYTES, out);
}

// The length of unpadded base64, rounded up: 3 bytes take 4 characters, and 5 bytes take 7.
size_t CharsFor(size_t bytes) { return (bytes * 4 + 2) / 3; }

std::string ScaleOutside() {
    return Fill(Fill(Tr("a scale outside {min} to {max}"), "min", Number(SCALE_MIN)), "max", Number(SCALE_MAX));
}

// Counts pieces from 0, like the childOrderNum entries. The name is left out while it is still
// unknown, as when reading fails before the template.
std::string PieceName(size_t i, const std::string& name) {
    const std::string n = std::to_string(i);
    return name.empty() ? Fill(Tr("piece {n}"), "n", n) : Fill(Fill(Tr("piece {n} ({template})"), "n", n), "template", name);
}
} // namespace

const std::vector<std::string>& Templates() { return TEMPLATES; }

// The index is the number stored in a code; -1 means that the name has none.
int TemplateIndex(std::string_view name) {
    auto it = std::find(TEMPLATES.begin(), TEMPLATES.end(), name);
    return it == TEMPLATES.end() ? -1 : int(it - TEMPLATES.begin());
}

// The pieces' own settings, as their entries write them (degrees, units, seconds),
// each within what its piece accepts and a little more: the game judges the values.
std::vector<Setting> SettingsOf(std::string_view name) {
    // Each row gives the element, how many numbers it holds, the bits for each, the lowest value
    // and the step. MinAngle with 7 bits from -80 in steps of 1 thus reaches 47, and Offset with
    // 11 bits runs from -10.24 to 10.23. The order of the rows is the order in the code.
    if (name == "Seesaw") return {{"MinAngle", 1, 7, -80, 1}, {"MaxAngle", 1, 7, 0, 1}};
    if (name == "Rope") return {{"Length", 1, 9, 0, 0.01f}};
    if (name == "Mover") return {{"Offset", 2, 11, -10.24f, 0.01f}, {"Period", 1, 10, 0, 0.1f}};
    if (name == "Glass") return {{"Strength", 1, 14, 0, 0.01f}};
    return {};
}

// ---------------------------------------------------------------- XML

namespace {
// An entry's position, turn and scale, as a code holds them; what is wrong, or empty.
std::string ReadPlacement(const pugi::xml_node& entry, Piece& p) {
    float pos[3], rot[4], scale[3];
    if (!XMLFileCtrl::ParseNumbers(entry.child_value("Pos"), 3, pos)) return Tr("Pos is not three numbers");
    if (!XMLFileCtrl::ParseNumbers(entry.child_value("Rote"), 4, rot)) return Tr("Rote is not four numbers");
    if (!XMLFileCtrl::ParseNumbers(entry.child_value("Scale"), 3, scale)) return Tr("Scale is not three numbers");
    // The limit is 512 hundredths and applies after rounding: 5.11 and -5.12 fit, 5.12 does not.
    const int limit = 1 << (POS_BITS - 1);
    if (Hundredths(pos[0]) < -limit || Hundredths(pos[0]) >= limit || Hundredths(pos[1]) < -limit ||
        Hundredths(pos[1]) >= limit)
        return Fill(Tr("the position lies beyond the {limit} units a code holds"), "limit", Number(POS_LIMIT));
    if (Hundredths(pos[2]) != 0) return Tr("the position's z is not 0");
    // The length is divided out below, so a rotation that is not normalised is still judged by its
    // direction. Near zero there is no direction to judge.
    const float len = std::sqrt(rot[0] * rot[0] + rot[1] * rot[1] + rot[2] * rot[2] + rot[3] * rot[3]);
    if (len < 1e-6f) return Tr("Rote is not a rotation");
    if (std::fabs(rot[0] / len) > 0.01f || std::fabs(rot[1] / len) > 0.01f)
        return Tr("the piece turns about another axis than z");
    // For a turn about z the quaternion holds the sine and cosine of half the angle, hence the
    // factor 2. With z and w both 0.7071 the result is 90 degrees. With both negative, the same
    // rotation, it is -270, which the next line wraps to 90.
    int deg = int(std::lround(2.0 * std::atan2(double(rot[2]), double(rot[3])) * 180.0 / PI));
    deg = ((deg % 360) + 360) % 360;
    // Brings the angle into -179 to 180, the same range ReadPiece gives: 270 becomes -90.
    p.angle = deg > 180 ? deg - 360 : deg;
    // Half a hundredth of slack accepts a value that still rounds to the limit.
    for (float s : {scale[0], scale[1]})
        if (s < SCALE_MIN - 0.005f || s > SCALE_MAX + 0.005f)
            return ScaleOutside();
    if (Hundredths(scale[2]) != 100) return Tr("the scale's z is not 1");
    // Stored already rounded to hundredths, so the Level holds what its code can carry and does
    // not change again when encoded.
    p.x = float(Hundredths(pos[0])) / 100.0f;
    p.y = float(Hundredths(pos[1])) / 100.0f;
    p.sx = float(Hundredths(scale[0])) / 100.0f;
    p.sy = float(Hundredths(scale[1])) / 100.0f;
    return {};
}

// The piece's own settings that the entry writes, each rounded to its code's step.
std::string ReadSettings(const pugi::xml_node& entry, Piece& p) {
    for (const Setting& s : SettingsOf(p.templateName)) {
        pugi::xml_node el = entry.child(s.element);
        // An element the entry does not write is left out of the settings, and WritePiece stores
        // it as a single zero bit.
        if (!el) continue;
        std::vector<float> values(size_t(s.count));
        if (!XMLFileCtrl::ParseNumbers(el.child_value(), s.count, values.data()))
            return Fill(Fill(TrN("{element} is not {n} numbers", "{element} is not {n} numbers", s.count), "element",
                             s.element), "n", std::to_string(s.count));
        // The largest value the bits can express; for the Rope's Length it is 0.01 * 511 = 5.11.
        const float top = s.min + s.step * float((1u << s.bits) - 1u);
        for (float& v : values) {
            if (v < s.min - s.step / 2 || v > top + s.step / 2)
                return Fill(Fill(Fill(Tr("{element} holds a number outside {min} to {max}"), "element", s.element),
                                 "min", Number(s.min)), "max", Number(top));
            // Snaps to the nearest step counted from the minimum: a Length of 1.234 becomes 1.23.
            v = s.min + s.step * std::round((v - s.min) / s.step);
        }
        p.settings.emplace_back(s.element, std::move(values));
    }
    return {};
}

// The template comes first because it decides whether a channel is needed and which settings are
// looked for. The returned text is the reason without the entry's number, which FromXml adds.
std::string ReadEntry(const pugi::xml_node& entry, Piece& p) {
    if (!entry) return Tr("missing");
    p.templateName = XMLFileCtrl::TemplateName(entry.child_value("prefab"));
    if (TemplateIndex(p.templateName) < 0) return Fill(Tr("template \"{template}\" is not one a code can name"), "template", p.templateName);
    if (std::string why = ReadPlacement(entry, p); !why.empty()) return why;
    if (IsTeleport(p.templateName)) {
        pugi::xml_node tag = entry.child("TransTag");
        if (!tag) return Tr("a teleport without TransTag");
        // The number is taken as it comes; WritePiece is where it must be 0 to 4.
        p.channel = int(XMLFileCtrl::SetTransitionTag(tag.child_value()));
    }
    return ReadSettings(entry, p);
}
} // namespace

// On failure `out` can still hold the pieces read before the bad entry, so a caller must go by the
// return value.
bool FromXml(const pugi::xml_node& level, Level& out, std::string& error) {
    out = {};
    int count = 0;
    if (!level || !XMLFileCtrl::ParseInteger(level.child_value("childsCount"), count)) {
        error = Tr("the level has no whole-number childsCount");
        return false;
    }
    if (count > MAX_PIECES) {
        error = Fill(Fill(Tr("the level has {count} pieces; a code holds at most {max}"), "count",
                          std::to_string(count)), "max", std::to_string(MAX_PIECES));
        return false;
    }
    // A missing or empty authorBest is no error and leaves the Level's default.
    if (const char* best = level.child_value("authorBest"); *best) {
        if (!XMLFileCtrl::ParseInteger(best, out.authorBest) || out.authorBest < 0 || out.authorBest > MAX_SCORE) {
            error = Tr("authorBest is not a score from 0 to 1000");
            return false;
        }
    }
    // The entries must be numbered from 0 without a gap; a number that is absent ends the reading
    // with "missing".
    for (int i = 0; i < count; ++i) {
        Piece p;
        std::string why = ReadEntry(level.child(("childOrderNum" + std::to_string(i)).c_str()), p);
        if (!why.empty()) {
            error = Fill(Fill(Tr("entry {n}: {why}"), "n", std::to_string(i)), "why", why);
            return false;
        }
        out.pieces.push_back(std::move(p));
    }
    return true;
}

// Writes the form FromXml reads, under a root element named by `tag`. The level's authorBest is
// written even when it is 0.
std::string ToXml(const Level& level, const std::string& tag) {
    std::string x = "<" + tag + ">\n  <childsCount>" + std::to_string(level.pieces.size()) + "</childsCount>\n";
    for (size_t i = 0; i < level.pieces.size(); ++i) {
        const Piece& p = level.pieces[i];
        // Half the angle in radians, as a quaternion needs it: 90 degrees gives PI / 4, so z and w
        // are both about 0.7071.
        const float half = float(p.angle) * PI / 360.0f;
        const std::string n = "childOrderNum" + std::to_string(i);
        x += "  <" + n + ">\n";
        // The name is followed by the piece's number, as in "Bar 3"; on reading,
        // XMLFileCtrl::TemplateName is applied to this text before the lookup.
        x += "    <prefab>" + p.templateName + " " + std::to_string(i) + "</prefab>\n";
        x += "    <Pos>" + XMLFileCtrl::Vector3ToString({p.x, p.y, 0}) + "</Pos>\n";
        x += "    <Rote>" + XMLFileCtrl::QuaternionToString({0, 0, std::sin(half), std::cos(half)}) + "</Rote>\n";
        x += "    <Scale>" + XMLFileCtrl::Vector3ToString({p.sx, p.sy, 1}) + "</Scale>\n";
        // Channel 0 is written as A and 4 as E; a negative channel means that the piece has none.
        if (p.channel >= 0) x += "    <TransTag>" + std::string(1, char('A' + p.channel)) + "</TransTag>\n";
        for (const auto& [element, values] : p.settings) {
            std::string text;
            // Two decimals lose nothing for values on the steps of SettingsOf, as the finest step
            // there is 0.01.
            for (float v : values)
                text += (text.empty() ? "" : ",") + Number(v);
            x += "    <" + element + ">" + text + "</" + element + ">\n";
        }
        x += "  </" + n + ">\n";
    }
    x += "  <authorBest>" + std::to_string(level.authorBest) + "</authorBest>\n";
    x += "</" + tag + ">\n";
    return x;
}

// ---------------------------------------------------------------- code

namespace {
// One piece's bits; what is wrong with it, or empty.
std::string WritePiece(BitWriter& w, const Piece& p) {
    const int t = TemplateIndex(p.templateName);
    if (t < 0) return Tr("not a template a code can name");
    const int x = Hundredths(p.x), y = Hundredths(p.y);
    const int limit = 1 << (POS_BITS - 1);
    if (x < -limit || x >= limit || y < -limit || y >= limit) return Tr("the position lies beyond what a code holds");
    w.Put(uint32_t(t), TEMPLATE_BITS);
    w.Put(Signed(x, POS_BITS), POS_BITS);
    w.Put(Signed(y, POS_BITS), POS_BITS);
    // Stored as 0 to 359, so -90 becomes 270.
    w.Put(uint32_t(((p.angle % 360) + 360) % 360), ANGLE_BITS);
    // Counted from the smallest scale, so the field needs no sign.
    const int sx = Hundredths(p.sx) - Hundredths(SCALE_MIN), sy = Hundredths(p.sy) - Hundredths(SCALE_MIN);
    const int scaleTop = (1 << SCALE_BITS) - 1;
    if (sx < 0 || sy < 0 || sx > scaleTop || sy > scaleTop)
        return ScaleOutside();
    // A piece of scale 1.00 by 1.00 spends one bit here instead of 19.
    const bool scaled = Hundredths(p.sx) != 100 || Hundredths(p.sy) != 100;
    w.Put(scaled, 1);
    if (scaled) {
        w.Put(uint32_t(sx), SCALE_BITS);
        w.Put(uint32_t(sy), SCALE_BITS);
    }
    if (IsTeleport(p.templateName)) {
        if (p.channel < 0 || p.channel > 4) return Tr("a teleport without a letter A to E");
        w.Put(uint32_t(p.channel), CHANNEL_BITS);
    }
    // Goes by the template's list, not by the order in the piece: each possible setting gets a
    // presence bit, followed by its values if it is set. A setting that the template does not list
    // is not written.
    for (const Setting& s : SettingsOf(p.templateName)) {
        auto it = std::find_if(p.settings.begin(), p.settings.end(), [&](const auto& e) { return e.first == s.element; });
        w.Put(it != p.settings.end(), 1);
        if (it == p.settings.end()) continue;
        if (it->second.size() != size_t(s.count))
            return Fill(Fill(TrN("{element} needs {n} numbers", "{element} needs {n} numbers", s.count), "element",
                             s.element), "n", std::to_string(s.count));
        for (float v : it->second) {
            // The number of steps above the minimum: a Rope Length of 1.5 gives 150. The clamp
            // keeps a huge value within what converts to an integer, while both of its ends still
            // fail the range test below where the field is narrower.
            const double n = std::round(std::clamp(double((v - s.min) / s.step), -1.0, 1e9));
            if (n < 0 || n >= double(1L << s.bits)) return Fill(Tr("{element} is out of its range"), "element", s.element);
            w.Put(uint32_t(n), s.bits);
        }
    }
    return {};
}
} // namespace

// Returns an empty string with `error` set on failure. A level of one unscaled Bar takes 16 header
// bits and 36 piece bits, so 7 bytes; with the length byte and the checksum that is 12 bytes, or
// 16 characters after the prefix.
std::string Encode(const Level& level, std::string& error) {
    if (level.pieces.size() > size_t(MAX_PIECES)) {
        error = Fill(Tr("a code holds at most {max} pieces"), "max", std::to_string(MAX_PIECES));
        return {};
    }
    if (level.authorBest < 0 || level.authorBest > MAX_SCORE) {
        error = Tr("the author's best is not a score from 0 to 1000");
        return {};
    }
    BitWriter w;
    w.Put(0, LENGTH_BITS); // dropped again: keeps the fields on the bytes they occupy in the code
    w.Put(uint32_t(level.pieces.size()), COUNT_BITS);
    w.Put(uint32_t(level.authorBest), SCORE_BITS);
    for (size_t i = 0; i < level.pieces.size(); ++i) {
        const Piece& p = level.pieces[i];
        if (std::string why = WritePiece(w, p); !why.empty()) {
            error = Fill(Fill(Tr("{piece}: {why}"), "piece", PieceName(i, p.templateName)), "why", why);
            return {};
        }
    }
    std::vector<uint8_t> bytes = std::move(w.bytes);
    bytes.erase(bytes.begin()); // the length byte: Seal writes it
    std::string code = Seal(bytes);
    // Seal has a single reason to return nothing, its size limit, so the message can name it.
    if (code.empty()) error = Tr("the level is too big for a code");
    return code;
}

// The payload is the packed fields without the length byte. The result is empty when the whole
// would exceed MAX_BYTES.
std::string Seal(const std::vector<uint8_t>& payload) {
    const size_t total = 1 + payload.size() + HASH_BYTES;
    if (total > size_t(MAX_BYTES)) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(total);
    // The length counts itself, the payload and the checksum. It has one byte, so MAX_BYTES must
    // not go above 255.
    bytes.push_back(uint8_t(total));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    uint8_t hash[HASH_BYTES];
    // Taken after the length byte is in place, so a changed length also breaks the checksum.
    Checksum(bytes.data(), bytes.size(), hash);
    bytes.insert(bytes.end(), hash, hash + HASH_BYTES);

    // The library's length includes the terminating zero; the resize below cuts it off again.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    text.resize(std::char_traits<char>::length(text.c_str()));
    return std::string(PREFIX_LETTERS) + std::to_string(VERSION) + "." + text;
}

// Picks a code out of surrounding text, such as a pasted message: "see tk1.AbC, thanks" gives
// "tk1.AbC". Only the shape is looked at, not the version or the checksum. If nothing fits, the
// whole text comes back, so Decode can say what is wrong with it. The result points into `text`
// and lives no longer than it does.
std::string_view FindCode(std::string_view text) {
    auto codeChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    };
    for (size_t at = text.find(PREFIX_LETTERS); at != std::string_view::npos; at = text.find(PREFIX_LETTERS, at + 1)) {
        size_t i = at + PREFIX_LETTERS.size();
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        // At least one digit and then a dot must follow the letters; otherwise the search goes on
        // one character further.
        if (i == at + PREFIX_LETTERS.size() || i >= text.size() || text[i] != '.') continue;
        if (at > 0 && codeChar(text[at - 1])) continue; // inside a longer word
        ++i;
        while (i < text.size() && codeChar(text[i]))
            ++i;
        return text.substr(at, i - at);
    }
    return text;
}

namespace {
// Decode's steps, each false with the error a player reads.

// The code without the white space around it, and after its "tk" + version + ".":
// `body` and where it starts in `code`.
bool ReadPrefix(std::string_view& code, std::string_view& body, size_t& dot, std::string& error) {
    constexpr std::string_view WHITE = " \t\r\n";
    const size_t b = code.find_first_not_of(WHITE);
    if (b == std::string_view::npos) return error = Tr("the level code is empty"), false;
    // Trims the caller's view as well, so places and lengths in later messages count from the
    // first visible character.
    code = code.substr(b, code.find_last_not_of(WHITE) - b + 1);
    if (code.size() > MAX_CHARS) {
        error = Fill(Fill(Tr("the level code is too long ({length} characters; a code has at most {max})"), "length",
                          std::to_string(code.size())), "max", std::to_string(MAX_CHARS));
        return false;
    }
    dot = code.find('.');
    // Allows one to four digits before the dot, which also keeps the std::stoi below from
    // overflowing.
    const bool prefixed = code.substr(0, PREFIX_LETTERS.size()) == PREFIX_LETTERS && dot != std::string_view::npos &&
                          dot > PREFIX_LETTERS.size() && dot <= PREFIX_LETTERS.size() + 4;
    const std::string_view digits =
        prefixed ? code.substr(PREFIX_LETTERS.size(), dot - PREFIX_LETTERS.size()) : std::string_view();
    if (!prefixed || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return error = Tr("this is not a Twinkiss level code (it does not start with \"tk1.\")"), false;
    const int version = std::stoi(std::string(digits));
    if (version > VERSION) {
        error = Fill(Fill(Tr("the level code is from a newer version of the game (format {format}; this one reads "
                             "{known})"), "format", std::to_string(version)), "known", std::to_string(VERSION));
        return false;
    }
    // Newer versions have returned above, so only lower numbers get here.
    if (version != VERSION) return error = Fill(Tr("the level code has an unknown format number {format}"), "format", std::to_string(version)), false;
    body = code.substr(dot + 1);
    return true;
}

// Every character of the body is one of a code's.
bool CheckCharacters(std::string_view body, size_t dot, std::string& error) {
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (ok) continue;
        // Unsigned, so a byte above 0x7f is shown as two hex digits. A character of several bytes
        // is reported by its first bad byte.
        const unsigned char u = static_cast<unsigned char>(c);
        char shown[16];
        if (u >= 0x21 && u < 0x7f)
            std::snprintf(shown, sizeof shown, "'%c'", c);
        else
            std::snprintf(shown, sizeof shown, "0x%02x", u);
        const std::string what = u >= 0x21 && u < 0x7f ? std::string(shown) : Fill(Tr("byte {hex}"), "hex", shown);
        // Places count from 1 over the whole code: in "tk1.?" the dot is at 3 and i is 0, which
        // gives character 5.
        error = Fill(Fill(Tr("the level code is damaged: {character} at character {place} is not part of a code"),
                          "character", what), "place", std::to_string(dot + 2 + i));
        return false;
    }
    return true;
}

// The body's bytes, of the length their first byte declares and with their checksum.
bool Unseal(std::string_view body, uint8_t* bytes, size_t capacity, size_t& size, std::string& error) {
    size = 0;
    // Unpadded base64 never leaves one character over, as six bits cannot fill a byte. The decoder
    // also fails on leftover bits that are not zero and on a body that does not fit into
    // `capacity`.
    if (body.empty() || body.size() % 4 == 1 ||
        sodium_base642bin(bytes, capacity, body.data(), body.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return error = Tr("the level code is damaged: its last character is cut or changed"), false;
    // The first byte is there to read: a body that passed the test above has at least two
    // characters, which make one byte.
    const size_t declared = bytes[0];
    // Length is checked before the checksum so that a cut or overlong paste gets its own message.
    // If the first byte declares 12, a full body has 16 characters.
    if (size < HASH_BYTES + 1 || size < declared) {
        error = Fill(Fill(Tr("the level code is cut short ({length} of its {full} characters after \"tk1.\")"), "length",
                          std::to_string(body.size())), "full", std::to_string(CharsFor(std::max(declared, HASH_BYTES + 1))));
        return false;
    }
    if (size > declared) {
        const size_t extra = body.size() - CharsFor(declared);
        // The English keeps its one form: tools and their tests read it word for word.
        error = TrN("the level code has {n} characters too many at its end",
                    "the level code has {n} characters too many at its end", long(extra));
        return false;
    }
    uint8_t hash[HASH_BYTES];
    // From here the size equals the declared one and is at least 5, so the subtraction cannot
    // wrap. The span is the one Seal hashed: everything before the last four bytes.
    Checksum(bytes, size - HASH_BYTES, hash);
    if (!std::equal(hash, hash + HASH_BYTES, bytes + size - HASH_BYTES))
        return error = Tr("the level code is damaged: its checksum does not match (a character was changed)"), false;
    return true;
}

// One piece from the bits; what is wrong with them, or empty.
std::string ReadPiece(BitReader& r, uint32_t i, Piece& p) {
    uint32_t t = 0, x = 0, y = 0, a = 0, scaled = 0;
    const std::string cut = Fill(Tr("it ends inside {piece}"), "piece", PieceName(i, ""));
    if (!r.Get(TEMPLATE_BITS, t) || !r.Get(POS_BITS, x) || !r.Get(POS_BITS, y) || !r.Get(ANGLE_BITS, a) ||
        !r.Get(1, scaled))
        return cut;
    // Six bits can name numbers past the end of the list, so the index is checked before it is
    // used.
    if (t >= TEMPLATES.size())
        return Fill(Fill(Tr("{piece} names template number {number}, which this version does not know"), "piece",
                         PieceName(i, "")), "number", std::to_string(t));
    p.templateName = TEMPLATES[t];
    // The nine bits go up to 511, while WritePiece puts at most 359.
    if (a >= 360)
        return Fill(Fill(Tr("{piece} turns by {degrees} degrees"), "piece", PieceName(i, p.templateName)), "degrees",
                    std::to_string(a));
    p.x = float(FromSigned(x, POS_BITS)) / 100.0f;
    p.y = float(FromSigned(y, POS_BITS)) / 100.0f;
    // Back to the signed form: 270 becomes -90 and 180 stays 180.
    p.angle = a > 180 ? int(a) - 360 : int(a);
    // Without the bit the piece keeps the scale it was constructed with.
    if (scaled) {
        uint32_t sx = 0, sy = 0;
        if (!r.Get(SCALE_BITS, sx) || !r.Get(SCALE_BITS, sy)) return cut;
        p.sx = float(int(sx) + Hundredths(SCALE_MIN)) / 100.0f;
        p.sy = float(int(sy) + Hundredths(SCALE_MIN)) / 100.0f;
    }
    if (IsTeleport(p.templateName)) {
        uint32_t c = 0;
        if (!r.Get(CHANNEL_BITS, c)) return cut;
        // Three bits reach 7, but only 0 to 4 have a letter.
        if (c > 4) return Fill(Tr("{piece} has no teleport letter"), "piece", PieceName(i, p.templateName));
        p.channel = int(c);
    }
    for (const Setting& s : SettingsOf(p.templateName)) {
        uint32_t present = 0;
        if (!r.Get(1, present)) return cut;
        if (!present) continue;
        std::vector<float> values;
        for (int k = 0; k < s.count; ++k) {
            uint32_t n = 0;
            if (!r.Get(s.bits, n)) return cut;
            // No range check is needed, because the bits cannot express a number outside the
            // setting's range.
            values.push_back(s.min + s.step * float(n));
        }
        p.settings.emplace_back(s.element, std::move(values));
    }
    return {};
}

// The level from its checked bytes; what is wrong with them, or empty.
std::string ReadLevel(const uint8_t* bytes, size_t size, Level& out) {
    // Skips the length byte and stops before the checksum, so a field that runs too far fails
    // instead of reading hash bytes. Unseal has made sure that the size covers both.
    BitReader r(bytes + 1, size - 1 - HASH_BYTES);
    uint32_t count = 0, best = 0;
    if (!r.Get(COUNT_BITS, count) || !r.Get(SCORE_BITS, best)) return Tr("it ends inside its header");
    if (best > uint32_t(MAX_SCORE)) return Fill(Tr("the author's best {score} is above 1000"), "score", std::to_string(best));
    out.authorBest = int(best);
    // The count comes from the code itself, but a count that is too high ends at the first piece
    // with no bits left.
    for (uint32_t i = 0; i < count; ++i) {
        Piece p;
        if (std::string why = ReadPiece(r, i, p); !why.empty()) return why;
        out.pieces.push_back(std::move(p));
    }
    // Catches a count that is too low, which would otherwise drop the remaining pieces without a
    // word.
    if (!r.RestIsZero()) return Tr("it has data after its last piece");
    return {};
}
} // namespace

// Each step relies on the one before it: the characters are known to be valid before decoding, and
// the length and checksum are verified before a field is read.
bool Decode(std::string_view code, Level& out, std::string& error) {
    out = {};
    std::string_view body;
    size_t dot = 0;
    if (!ReadPrefix(code, body, dot, error) || !CheckCharacters(body, dot, error)) return false;
    // A fixed buffer a little larger than the largest code; its size is passed on, so a body that
    // decodes to more fails instead of running past the end.
    uint8_t bytes[MAX_BYTES + 16];
    size_t size = 0;
    if (!Unseal(body, bytes, sizeof bytes, size, error)) return false;
    // The checksum holds: what follows fails only for a code no game wrote.
    if (std::string why = ReadLevel(bytes, size, out); !why.empty()) {
        error = Fill(Tr("the level code is damaged: {why}"), "why", why);
        // ReadLevel adds pieces straight to `out`, so it is emptied again to leave no half-read
        // level behind.
        out = {};
        return false;
    }
    return true;
}

} // namespace LevelCode
