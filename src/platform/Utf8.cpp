/*
 * Walks a byte string once, sequence by sequence, and finds where the first malformed one starts;
 * the refusal message repeats that walk to name the byte and its offset.
 */
#include "platform/Utf8.h"

#include <cstdint>
#include <cstdio>

namespace Utf8 {
bool Valid(std::string_view text, size_t* badAt) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        size_t length = 0;
        unsigned char lo = 0x80, hi = 0xbf; // the second byte's range, narrowed for the edge cases
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            if (c == 0xe0) lo = 0xa0; // overlong
            if (c == 0xed) hi = 0x9f; // surrogates
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            if (c == 0xf0) lo = 0x90; // overlong
            if (c == 0xf4) hi = 0x8f; // past U+10FFFF
        }
        // A lead byte in 0x80..0xc1 or above 0xf4 left length at 0 and fails here. The bounds test
        // comes before s[i + 1] is read, so a cut-off sequence ends the check without reading past
        // the text.
        bool ok = length > 0 && i + length <= n && s[i + 1] >= lo && s[i + 1] <= hi;
        for (size_t k = 2; ok && k < length; ++k)
            ok = s[i + k] >= 0x80 && s[i + k] <= 0xbf;
        if (!ok) {
            if (badAt) *badAt = i;
            return false;
        }
        i += length;
    }
    return true;
}

std::string Refusal(std::string_view what, std::string_view text) {
    size_t at = 0;
    Valid(text, &at);
    char where[48];
    // Without the uint8_t cast a signed char 0xff would print as 0xffffffff.
    std::snprintf(where, sizeof where, " (byte 0x%02x at %zu)", at < text.size() ? unsigned(uint8_t(text[at])) : 0u,
                  at);
    return std::string(what) + " is not valid UTF-8" + where;
}
} // namespace Utf8
