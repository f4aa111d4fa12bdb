#pragma once
// The player's language: the catalog of the language chosen, and the calls every
// text a player reads goes through. English is the source text: with no catalog
// (or an entry it lacks) a text is shown as written.
//
//   Tr("Play")                                   a text
//   TrN("{n} coin", "{n} coins", coins)          a text with a number: the form the
//                                                language takes for it, {n} filled in
//   Fill(Tr("Level {level}"), "level", "12")     any other value
//
// Texts of the scene files (a Text's "text") are translated as they are shown,
// so only texts composed in code need a call (and a text kept for a scene's Text
// is marked with TrLater). scripts/extract-texts.py finds every call by these
// names: give it the English text itself, never a variable.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string Tr(std::string_view english);
// Marks a text for the catalog where it is kept, to be translated where it is shown.
constexpr const char* TrLater(const char* english) { return english; }
std::string TrN(std::string_view singular, std::string_view plural, long n);
// `text` with every "{key}" replaced by `value`.
std::string Fill(std::string text, std::string_view key, std::string_view value);

namespace Lang {
struct Language {
    const char* code; // gettext's: "de", "pt_BR"; "en" is the source texts
    const char* name; // as its speakers write it, for the settings panel
};
// English first; the order is fixed (the stored choice is a place in it): add at the end.
const std::vector<Language>& Languages();
// The first of the preferred locales (system's or browser's: "de_DE.UTF-8", "pt-BR",
// "zh-Hans-CN") that the game has, else "en". A bare language takes its one catalog
// ("pt" is pt_BR); Traditional Chinese is no match for zh_CN; "C" and "POSIX" are none.
std::string Pick(const std::vector<std::string>& preferred);
// Loads `code`'s catalog from the assets ("Locale/<code>.mo"); "en" drops it. An
// unknown code or a catalog that cannot be read leaves English with one warning
// (false). The same code again does nothing.
bool Set(const std::string& code);
const std::string& Current();
// Changes with every language set: what caches translated texts compares it.
uint64_t Generation();
// A scene text as shown: its translation when the catalog has one, else itself.
std::string Translate(std::string_view english);
// `--lang` chose the language: a stored choice does not replace it at start.
void FixByCommandLine();
bool FixedByCommandLine();
// The place of `code` in Languages(), or -1.
int IndexOf(std::string_view code);
} // namespace Lang
