/*
 * Edits a UTF-8 string byte by byte while stepping over whole characters, so neither a cut nor a
 * backspace leaves half a character behind.
 */
#include "screens/editor/NameField.h"

namespace NameField {

namespace {
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
} // namespace

std::string Cut(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte dropped; "aé" (3 bytes) cut to 2 steps back to 1 and gives "a".
    size_t end = maxBytes;
    while (end > 0 && Continuation(static_cast<unsigned char>(text[end]))) --end;
    return text.substr(0, end);
}

Outcome Apply(std::string& text, const std::string& typed, int backspaces, bool enter, size_t maxBytes) {
    std::string clean;
    for (unsigned char c : typed)
        if (c >= 0x20 && c != 0x7F) clean += char(c);
    // The limit applies before the backspaces, so they act on the text already cut.
    text = Cut(text + clean, maxBytes);
    for (int i = 0; i < backspaces && !text.empty(); ++i) {
        size_t end = text.size() - 1;
        while (end > 0 && Continuation(static_cast<unsigned char>(text[end]))) --end;
        text.erase(end);
    }
    return enter ? Outcome::Done : Outcome::Typing;
}

std::string Trimmed(const std::string& text) {
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

} // namespace NameField
