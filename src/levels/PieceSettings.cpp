/*
 * Shared checks for pieces that take settings as text. Each helper parses into a local value,
 * tests its range and writes the result only on success, so a refused setting leaves the piece's
 * value as it was and `why` holds the reason.
 */
#include "levels/PieceSettings.h"

#include "levels/XMLFileCtrl.h"

#include <cstdio>

namespace {
std::string Show(float v) {
    // %g drops trailing zeros, so a limit reads "0.5" in a message, not "0.500000".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}
} // namespace

bool PieceSettings::Number(const std::string& name, const std::string& text, float lo, float hi, float& out,
                           std::string& why) {
    float v = 0;
    // The level file's own number reader: plain decimals only, never "nan" or "inf".
    if (!XMLFileCtrl::ParseNumbers(text, 1, &v) || text.find(',') != std::string::npos) {
        why = name + " \"" + text + "\" is not a number";
        return false;
    }
    if (v < lo || v > hi) {
        why = name + " " + Show(v) + " is out of range (" + Show(lo) + " to " + Show(hi) + ")";
        return false;
    }
    out = v;
    return true;
}

bool PieceSettings::Positive(const std::string& name, const std::string& text, float hi, float& out,
                             std::string& why) {
    float v = 0;
    // Number's range includes 0, so a negative value is refused there and exactly 0 by the test
    // below.
    if (!Number(name, text, 0, hi, v, why)) return false;
    if (v <= 0) {
        why = name + " must be above 0";
        return false;
    }
    out = v;
    return true;
}

bool PieceSettings::Pair(const std::string& name, const std::string& text, float limit, Vec2& out,
                         std::string& why) {
    float v[2];
    // The second search starts just past the first comma, so "1,2,3" is refused for its second
    // one.
    if (!XMLFileCtrl::ParseNumbers(text, 2, v) || text.find(',', text.find(',') + 1) != std::string::npos) {
        why = name + " \"" + text + "\" is not two numbers x,y";
        return false;
    }
    if (v[0] < -limit || v[0] > limit || v[1] < -limit || v[1] > limit) {
        why = name + " " + text + " is out of range (each within " + Show(limit) + ")";
        return false;
    }
    out = {v[0], v[1]};
    return true;
}

bool PieceSettings::Unknown(const std::string& name, const char* known, std::string& why) {
    why = "unknown setting <" + name + "> (this piece takes " + known + ")";
    // Constantly false, so SetSetting can return this call's result directly.
    return false;
}
