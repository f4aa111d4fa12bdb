#pragma once
// A one-line name being typed (a level's name in My levels): this frame's typing
// applied to the text, kept to whole UTF-8 characters within a byte limit.
#include <cstddef>
#include <string>

namespace NameField {

// The longest start of `text` of at most `maxBytes` bytes that ends on a whole character.
std::string Cut(const std::string& text, size_t maxBytes);

// What typing did this frame.
enum class Outcome { Typing, Done };

// Appends `typed` (control characters dropped), then takes one character off the
// end for each `backspaces`; Done when `enter`.
Outcome Apply(std::string& text, const std::string& typed, int backspaces, bool enter, size_t maxBytes);

// The name as kept: spaces trimmed at both ends (empty: keep the old name).
std::string Trimmed(const std::string& text);

} // namespace NameField
