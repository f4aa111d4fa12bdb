// The level code reader: any text is read as a code, and any bytes are also sealed
// with a true length and checksum so the fields behind the checksum are reached. A
// code that reads must print, read back from its print and code again to the same level
// (angles to within a degree).
#include "levels/LevelCode.h"

#include <cstdlib>
#include <string>

namespace {
void Check(const std::string& code) {
    LevelCode::Level level;
    std::string error;
    if (!LevelCode::Decode(code, level, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return;
    }
    const std::string xml = LevelCode::ToXml(level, "level");
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str())) std::abort();
    LevelCode::Level again;
    if (!LevelCode::FromXml(doc.child("level"), again, error)) std::abort();
    const std::string recoded = LevelCode::Encode(again, error);
    LevelCode::Level third;
    if (recoded.empty() || !LevelCode::Decode(recoded, third, error)) std::abort();
    // The entry's rotation has two decimals, which keeps an angle to within a degree.
    if (third.pieces.size() != level.pieces.size() || third.authorBest != level.authorBest) std::abort();
    for (size_t i = 0; i < level.pieces.size(); ++i) {
        LevelCode::Piece a = level.pieces[i], b = third.pieces[i];
        const int turn = ((a.angle - b.angle) % 360 + 360) % 360;
        if (turn > 1 && turn < 359) std::abort();
        a.angle = b.angle = 0;
        if (LevelCode::ToXml({{a}, 0}, "p") != LevelCode::ToXml({{b}, 0}, "p")) std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(std::string(reinterpret_cast<const char*>(data), size));
    const std::string sealed = LevelCode::Seal(std::vector<uint8_t>(data, data + size));
    if (!sealed.empty()) Check(sealed);
    return 0;
}
