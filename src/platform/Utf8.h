#pragma once
// Texts from files and the log end up in JSON (dumps, the web page's state) and on
// screen, both of which need valid UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace Utf8 {
// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF); otherwise `badAt`, when given, is the first bad byte's offset.
bool Valid(std::string_view text, size_t* badAt = nullptr);
// "name is not valid UTF-8 (byte 0xff at 5)", for refusing a text from a file.
std::string Refusal(std::string_view what, std::string_view text);
} // namespace Utf8
