/*
 * Chooses the player's language and turns English source texts into it. Pick maps locale names to
 * one of the codes in Languages(), Set loads that code's catalog into one shared state, and Tr,
 * TrN and Lang::Translate read from it, falling back to the English they were given. Each change
 * of language raises a generation number, so holders of translated text can tell theirs is stale.
 * FixByCommandLine only records a flag here; Set does not consult it.
 */
#include "platform/Lang.h"

#include "platform/Catalog.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cctype>

namespace {
struct State {
    std::string code = "en";
    Catalog catalog;
    bool loaded = false;
    uint64_t generation = 0;
    bool fixed = false;
};
State& S() {
    static State s;
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

// The search resumes behind the inserted value, so a value that itself holds the mark is not
// expanded again: filling "n" with "{n}" ends after one pass.
std::string Fill(std::string text, std::string_view key, std::string_view value) {
    std::string mark = "{" + std::string(key) + "}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

std::string Tr(std::string_view english) { return Lang::Translate(english); }

std::string TrN(std::string_view singular, std::string_view plural, long n) {
    const State& s = S();
    // The plural lookup takes a magnitude; subtracting from zero as unsigned also holds for the
    // smallest long, whose plain negation would overflow.
    unsigned long count = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    const std::string* form = s.loaded ? s.catalog.FindPlural(singular, count) : nullptr;
    std::string text = form ? *form : std::string(n == 1 ? singular : plural);
    return Fill(std::move(text), "n", std::to_string(n));
}

namespace Lang {
const std::vector<Language>& Languages() {
    static const std::vector<Language> all = {
        {"en", "English"},  {"de", "Deutsch"}, {"es", "Español"}, {"fr", "Français"},  {"pt_BR", "Português"},
        {"ru", "Русский"}, {"tr", "Türkçe"},  {"ja", "日本語"},  {"zh_CN", "简体中文"},
    };
    return all;
}

int IndexOf(std::string_view code) {
    const auto& all = Languages();
    for (size_t i = 0; i < all.size(); ++i)
        if (code == all[i].code) return int(i);
    return -1;
}

std::string Pick(const std::vector<std::string>& preferred) {
    for (const std::string& raw : preferred) {
        // "de_DE.UTF-8@euro" -> "de_de"; "zh-Hans-CN" -> "zh_hans_cn"
        std::string loc = Lower(raw.substr(0, raw.find_first_of(".@")));
        std::replace(loc.begin(), loc.end(), '-', '_');
        if (loc.empty() || loc == "c" || loc == "posix") continue;
        std::string lang = loc.substr(0, loc.find('_'));
        if (lang == "zh") {
            bool traditional = loc.find("hant") != std::string::npos || loc.find("_tw") != std::string::npos ||
                               loc.find("_hk") != std::string::npos || loc.find("_mo") != std::string::npos;
            if (traditional) continue;
            return "zh_CN";
        }
        // English ends the search at once, so a later preference the game has does not win over
        // it.
        if (lang == "en") return "en";
        // With "pt-BR", loc is "pt_br" and lang "pt"; the code "pt_BR" lowers to "pt_br", whose
        // part before the underscore is "pt", so it matches, as "pt_PT" would.
        for (const auto& l : Languages()) {
            std::string code = Lower(l.code);
            if (code == lang || code.substr(0, code.find('_')) == lang) return l.code;
        }
    }
    return "en";
}

bool Set(const std::string& code) {
    State& s = S();
    if (code == s.code) return true;
    // Falls back to the source texts; the generation moves only when another language was in use,
    // so cached texts are not redone for nothing.
    auto english = [&] {
        if (s.code != "en") ++s.generation;
        s.code = "en", s.loaded = false, s.catalog = Catalog();
    };
    if (code == "en") {
        english();
        return true;
    }
    if (IndexOf(code) < 0) {
        Log::Warning("language \"" + code + "\" is not one the game speaks: English it is");
        english();
        return false;
    }
    auto file = Resources::Find("Locale/" + code, {".mo"});
    std::string why;
    std::optional<std::string> bytes;
    if (!file) why = "Locale/" + code + ".mo is not in the assets";
    else bytes = Resources::ReadText(*file, &why);
    // Loading goes into a local catalog, so a failed read never leaves half a catalog in the
    // shared state.
    Catalog catalog;
    if (bytes && !catalog.Load(*bytes, why)) bytes.reset();
    if (!bytes) {
        Log::Warning("language " + code + ": " + why + ": English it is");
        english();
        return false;
    }
    s.catalog = std::move(catalog);
    s.code = code, s.loaded = true;
    ++s.generation;
    Log::Info("language " + code + ": " + std::to_string(s.catalog.Size()) + " texts");
    return true;
}

const std::string& Current() { return S().code; }
void FixByCommandLine() { S().fixed = true; }
bool FixedByCommandLine() { return S().fixed; }
uint64_t Generation() { return S().generation; }

std::string Translate(std::string_view english) {
    const State& s = S();
    if (!s.loaded || english.empty()) return std::string(english);
    const std::string* t = s.catalog.Find(english);
    return t ? *t : std::string(english);
}
} // namespace Lang
