// The browser's languages, as the page's navigator tells them ("de-DE", "pt-BR").
#include "platform/Host.h"

#include <emscripten.h>

// One language a line.
EM_JS(int, twinkiss_languages_size, (), {
    var list = (navigator.languages && navigator.languages.length) ? navigator.languages
                                                                   : [navigator.language || ""];
    return lengthBytesUTF8(Array.prototype.join.call(list, "\n")) + 1;
});
EM_JS(void, twinkiss_languages_copy, (char* into, int size), {
    var list = (navigator.languages && navigator.languages.length) ? navigator.languages
                                                                   : [navigator.language || ""];
    stringToUTF8(Array.prototype.join.call(list, "\n"), into, size);
});

namespace Host {
std::vector<std::string> PreferredLanguages() {
    std::vector<std::string> out;
    int size = twinkiss_languages_size();
    // The size counts the closing zero, so 1 means an empty list; an outsized answer is dropped
    // whole.
    if (size <= 1 || size > 65536) return out;
    std::string all(size_t(size), '\0');
    twinkiss_languages_copy(all.data(), size);
    // stringToUTF8 ends its text with a zero inside the buffer, so find succeeds, and the cut
    // removes that zero.
    all.resize(all.find('\0'));
    // For "de\nfr" the pieces start at 0 and 3; then start is 6, past the size of 5, and the loop
    // ends. Empty lines are skipped.
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        if (end > start) out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}
} // namespace Host
