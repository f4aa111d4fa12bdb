// The plaintext table decoder: any bytes are rejected or decoded, never read
// out of bounds; what decodes encodes back to a table that decodes the same.
#include "platform/Prefs.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrefTable table;
    std::string error;
    if (!PrefFormat::DecodeTable(std::string_view(reinterpret_cast<const char*>(data), size), table, error)) {
        if (error.empty()) std::abort(); // every rejection must say why
        return 0;
    }
    const std::string encoded = PrefFormat::EncodeTable(table);
    PrefTable again;
    if (!PrefFormat::DecodeTable(encoded, again, error)) std::abort();
    // Compared as bytes: NaN values make the tables themselves unequal.
    if (PrefFormat::EncodeTable(again) != encoded) std::abort();
    return 0;
}
