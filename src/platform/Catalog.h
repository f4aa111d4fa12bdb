#pragma once
// A compiled gettext catalog (.mo) read from memory, with its Plural-Forms rule.
// glibc's gettext is not in the browser's build and reads only files of a locale
// the system has installed, and no packaged library reads .mo on both builds, so
// the game reads the file itself: the format is a fixed table of offsets, and the
// plural rule a small C expression over n.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PluralRule {
  public:
    // A "Plural-Forms:" value like "nplurals=2; plural=(n != 1);"; none when it cannot be read.
    static std::optional<PluralRule> Parse(std::string_view header);
    PluralRule(); // English: two forms, the second for every n but 1
    ~PluralRule();
    PluralRule(PluralRule&&) noexcept;
    PluralRule& operator=(PluralRule&&) noexcept;
    int Count() const { return count; }
    // Which form n takes, always within [0, Count()).
    int Form(unsigned long n) const;

    struct Node;

  private:
    int count = 2;
    std::unique_ptr<Node> expr;
};

class Catalog {
  public:
    // False with the reason in `why` when the bytes are no catalog (a clear error,
    // never a read past the end).
    bool Load(std::string_view bytes, std::string& why);
    // The translation of `id`, or none when the catalog lacks it (or its text is empty).
    const std::string* Find(std::string_view id) const;
    // The form for n of the entry whose msgid is `singular`; none when lacking.
    const std::string* FindPlural(std::string_view singular, unsigned long n) const;
    size_t Size() const { return entries.size(); }
    const PluralRule& Plural() const { return plural; }

  private:
    // The rule of the header's Plural-Forms line (none: the one form of English).
    bool LoadPluralRule(std::string_view header, std::string& why);
    // msgid (the singular of a plural entry) -> its forms, split at NULs.
    std::map<std::string, std::vector<std::string>, std::less<>> entries;
    PluralRule plural;
};
