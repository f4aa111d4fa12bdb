/*
 * Reads a compiled gettext catalog from memory and answers lookups of translated text, including
 * the form that fits a number. Load checks the header, walks the id and string tables in parallel
 * into entries, then hands the header text to LoadPluralRule, which has its C-like plural
 * expression parsed into a tree of nodes. FindPlural evaluates that tree through PluralRule::Form
 * to pick an index among the forms stored for an entry. A failed Load gives its reason in why and
 * leaves the catalog empty, so Load must succeed before lookups find anything.
 */
#include "platform/Catalog.h"

#include <cctype>
#include <cstring>

// ---- Plural rule: a C expression over n (?:, ||, &&, comparisons, + - * / %, !) ----

struct PluralRule::Node {
    // Operators of two characters get one-letter codes: '|' and '&' for || and &&, '=' for ==, 'N'
    // for !=, 'l' for <= and 'g' for >=.
    char op = 0; // 'n' the number, '#' a constant, '?' the choice, else the operator
    unsigned long value = 0;
    // '!' fills only a, a binary operator a and b, the choice all three; 'n' and '#' have no
    // children.
    std::unique_ptr<Node> a, b, c;
    unsigned long Eval(unsigned long n) const {
        switch (op) {
        case 'n': return n;
        case '#': return value;
        case '!': return !a->Eval(n);
        case '?': return a->Eval(n) ? b->Eval(n) : c->Eval(n);
        }
        // Leaves, '!' and the choice have returned by now, so a and b are both set. The logical
        // operators come before b is evaluated, so they short-circuit as in C.
        unsigned long x = a->Eval(n);
        if (op == '|') return x || b->Eval(n);
        if (op == '&') return x && b->Eval(n);
        // Arithmetic is unsigned and wraps: n - 2 with n = 1 gives a huge value, not -1.
        unsigned long y = b->Eval(n);
        switch (op) {
        case '=': return x == y;
        case 'N': return x != y;
        case '<': return x < y;
        case '>': return x > y;
        case 'l': return x <= y;
        case 'g': return x >= y;
        case '+': return x + y;
        case '-': return x - y;
        case '*': return x * y;
        case '/': return y ? x / y : 0; // a rule dividing by zero picks the first form
        case '%': return y ? x % y : 0;
        }
        return 0;
    }
};

namespace {
using NodePtr = std::unique_ptr<PluralRule::Node>;

// Recursive descent with one method per precedence level, loosest first: Ternary, Or, And,
// Equality, Relation, Sum, Product, Unary, Primary. A null node means a syntax error and travels
// up through every level, so one bad operand fails the whole parse. "n%10==1" becomes '=' over
// ('%' over n and 10) and 1; for n = 21 that yields 1.
class Parser {
  public:
    explicit Parser(std::string_view s) : s(s) {}
    NodePtr Parse() {
        NodePtr e = Ternary();
        Skip();
        // Text left over is an error too: "n 1" stops at the 1 and gives null.
        if (!e || pos != s.size()) return nullptr;
        return e;
    }

  private:
    // Only a view: the text must outlive the parser. The finished nodes keep nothing of it.
    std::string_view s;
    size_t pos = 0;
    // Ternary and Unary calls now open. Error returns skip the decrement, which does no harm
    // because a null ends the parse.
    int depth = 0;

    void Skip() {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    }
    // Consumes tok if it comes next after white space; otherwise only the white space is skipped.
    bool Eat(std::string_view tok) {
        Skip();
        if (s.substr(pos, tok.size()) != tok) return false;
        pos += tok.size();
        return true;
    }
    static NodePtr Make(char op, NodePtr a, NodePtr b = nullptr) {
        // Passes on a failed operand; only '!' may lack a second one.
        if (!a || (op != '!' && !b)) return nullptr;
        auto n = std::make_unique<PluralRule::Node>();
        n->op = op, n->a = std::move(a), n->b = std::move(b);
        return n;
    }
    NodePtr Ternary() {
        if (++depth > 64) return nullptr; // a hostile catalog's nesting stops here
        NodePtr cond = Or();
        if (cond && Eat("?")) {
            NodePtr yes = Ternary();
            if (!yes || !Eat(":")) return nullptr;
            // Recursing here makes the choice group to the right: in "n==1 ? 0 : n==2 ? 1 : 2", n
            // = 2 fails the first test and gets 1 from the inner choice.
            NodePtr no = Ternary();
            if (!no) return nullptr;
            auto n = std::make_unique<PluralRule::Node>();
            n->op = '?', n->a = std::move(cond), n->b = std::move(yes), n->c = std::move(no);
            cond = std::move(n);
        }
        --depth;
        return cond;
    }
    NodePtr Or() {
        NodePtr l = And();
        while (l && Eat("||")) l = Make('|', std::move(l), And());
        return l;
    }
    NodePtr And() {
        NodePtr l = Equality();
        while (l && Eat("&&")) l = Make('&', std::move(l), Equality());
        return l;
    }
    NodePtr Equality() {
        NodePtr l = Relation();
        while (l) {
            if (Eat("==")) l = Make('=', std::move(l), Relation());
            else if (Eat("!=")) l = Make('N', std::move(l), Relation());
            else break;
        }
        return l;
    }
    NodePtr Relation() {
        NodePtr l = Sum();
        while (l) {
            // The longer tokens must be tried first: taking "<" from "<=" would leave "=" where an
            // operand is expected.
            if (Eat("<=")) l = Make('l', std::move(l), Sum());
            else if (Eat(">=")) l = Make('g', std::move(l), Sum());
            else if (Eat("<")) l = Make('<', std::move(l), Sum());
            else if (Eat(">")) l = Make('>', std::move(l), Sum());
            else break;
        }
        return l;
    }
    NodePtr Sum() {
        // Looping rather than recursing groups to the left, so 7 - 2 - 1 is (7 - 2) - 1 = 4.
        NodePtr l = Product();
        while (l) {
            if (Eat("+")) l = Make('+', std::move(l), Product());
            else if (Eat("-")) l = Make('-', std::move(l), Product());
            else break;
        }
        return l;
    }
    NodePtr Product() {
        NodePtr l = Unary();
        while (l) {
            if (Eat("*")) l = Make('*', std::move(l), Unary());
            else if (Eat("/")) l = Make('/', std::move(l), Unary());
            else if (Eat("%")) l = Make('%', std::move(l), Unary());
            else break;
        }
        return l;
    }
    NodePtr Unary() {
        // Shares the counter with Ternary, so each pair of parentheses costs two levels.
        if (++depth > 64) return nullptr;
        NodePtr r;
        // Binds tighter than any binary operator: "!n == 0" reads as (!n) == 0.
        if (Eat("!")) r = Make('!', Unary());
        else r = Primary();
        --depth;
        return r;
    }
    NodePtr Primary() {
        Skip();
        if (Eat("(")) {
            NodePtr e = Ternary();
            if (!e || !Eat(")")) return nullptr;
            return e;
        }
        if (pos < s.size() && s[pos] == 'n') {
            ++pos;
            auto n = std::make_unique<PluralRule::Node>();
            n->op = 'n';
            return n;
        }
        if (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
            unsigned long v = 0;
            while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
                v = v * 10 + unsigned(s[pos++] - '0');
            auto n = std::make_unique<PluralRule::Node>();
            n->op = '#', n->value = v;
            return n;
        }
        return nullptr;
    }
};

// The value after "key=" up to the next ';' (or the end).
std::optional<std::string_view> Field(std::string_view text, std::string_view key) {
    for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        size_t p = at + key.size();
        while (p < text.size() && text[p] == ' ') ++p;
        // Skips a key found inside a longer word. In "nplurals=2; plural=n != 1;" the first
        // "plural" is followed by 's', so the search goes on to the second.
        if (p >= text.size() || text[p] != '=') continue;
        size_t end = text.find(';', p + 1);
        return text.substr(p + 1, end == std::string_view::npos ? std::string_view::npos : end - p - 1);
    }
    return std::nullopt;
}
} // namespace

PluralRule::PluralRule() : expr(Parser("n != 1").Parse()) {}
// Defined here, where Node is complete, because destroying the owned tree needs its full type.
PluralRule::~PluralRule() = default;
PluralRule::PluralRule(PluralRule&&) noexcept = default;
PluralRule& PluralRule::operator=(PluralRule&&) noexcept = default;

std::optional<PluralRule> PluralRule::Parse(std::string_view header) {
    auto count = Field(header, "nplurals");
    auto rule = Field(header, "plural");
    if (!count || !rule) return std::nullopt;
    std::string digits(*count);
    int c = 0;
    for (char ch : digits) {
        if (ch == ' ') continue;
        // Testing c before it grows keeps it at 1009 or less, so the int cannot overflow.
        if (!std::isdigit(static_cast<unsigned char>(ch)) || c > 100) return std::nullopt;
        c = c * 10 + (ch - '0');
    }
    if (c < 1) return std::nullopt;
    NodePtr e = Parser(*rule).Parse();
    if (!e) return std::nullopt;
    PluralRule r;
    r.count = c, r.expr = std::move(e);
    return r;
}

int PluralRule::Form(unsigned long n) const {
    // A moved-from rule has no tree and falls back to n != 1.
    unsigned long f = expr ? expr->Eval(n) : (n != 1);
    // An index outside the declared count, wrapped values included, becomes form 0.
    return f < unsigned(count) ? int(f) : 0;
}

// ---- The .mo file ----

namespace {
bool Read32(std::string_view b, size_t at, bool swap, uint32_t& out) {
    // Testing at first keeps the subtraction from wrapping below zero.
    if (at > b.size() || b.size() - at < 4) return false;
    uint32_t v;
    // Copied bytewise because the offset need not be aligned.
    std::memcpy(&v, b.data() + at, 4);
    if (swap) v = (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
    out = v;
    return true;
}

// The .mo file's header: its byte order, the number of entries and where the tables lie.
struct MoHeader {
    bool swap = false;
    uint32_t count = 0, ids = 0, strs = 0;
};

bool ReadHeader(std::string_view b, MoHeader& h, std::string& why) {
    uint32_t magic = 0;
    if (!Read32(b, 0, false, magic) || (magic != 0x950412de && magic != 0xde120495)) {
        why = "not a compiled gettext catalog (no .mo magic number)";
        return false;
    }
    // The magic was read unswapped, so its reversed form shows that every other number needs its
    // bytes swapped.
    h.swap = magic == 0xde120495;
    uint32_t revision;
    if (!Read32(b, 4, h.swap, revision) || !Read32(b, 8, h.swap, h.count) || !Read32(b, 12, h.swap, h.ids) ||
        !Read32(b, 16, h.swap, h.strs)) {
        why = "the catalog's header is cut short";
        return false;
    }
    // The upper 16 bits are the major revision: 0 and 1 are accepted, whatever the minor one.
    if ((revision >> 16) > 1) {
        why = "the catalog's format revision " + std::to_string(revision >> 16) + " is unknown";
        return false;
    }
    return true;
}

// String i of a table (a length and an offset each), if it lies inside the file.
bool StringAt(std::string_view b, const MoHeader& h, uint32_t table, uint32_t i, std::string_view& out) {
    uint32_t len, off;
    // Each table row takes 8 bytes: with the table at 28, row 3 has its length at 52 and its
    // offset at 56.
    if (!Read32(b, size_t(table) + size_t(i) * 8, h.swap, len) ||
        !Read32(b, size_t(table) + size_t(i) * 8 + 4, h.swap, off))
        return false;
    if (off > b.size() || b.size() - off < len) return false;
    // A view into b, valid only as long as the file's bytes are.
    out = b.substr(off, len);
    return true;
}

// A plural entry's text holds its forms split by NULs; a plain one is one form.
std::vector<std::string> SplitForms(std::string_view str) {
    std::vector<std::string> forms;
    size_t start = 0;
    while (true) {
        size_t end = str.find('\0', start);
        // Runs at least once, so even an empty string gives one (empty) form.
        forms.emplace_back(str.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return forms;
}
} // namespace

bool Catalog::Load(std::string_view b, std::string& why) {
    // Earlier contents go first, even if this load then fails.
    entries.clear();
    plural = PluralRule();
    MoHeader h;
    if (!ReadHeader(b, h, why)) return false;
    std::string_view header;
    for (uint32_t i = 0; i < h.count; ++i) {
        std::string_view id, str;
        if (!StringAt(b, h, h.ids, i, id) || !StringAt(b, h, h.strs, i, str)) {
            entries.clear();
            why = "entry " + std::to_string(i) + " of " + std::to_string(h.count) + " lies outside the file";
            return false;
        }
        // The entry with the empty id carries the catalog's header text, not a translation. It is
        // parsed after the loop, wherever it stood.
        if (id.empty()) {
            header = str;
            continue;
        }
        // A plural entry's msgid is "singular\0plural": it is found by its singular.
        entries[std::string(id.substr(0, id.find('\0')))] = SplitForms(str);
    }
    if (!LoadPluralRule(header, why)) {
        entries.clear();
        return false;
    }
    return true;
}

bool Catalog::LoadPluralRule(std::string_view header, std::string& why) {
    auto at = header.find("Plural-Forms:");
    // Without such a line the default rule set by Load stays.
    if (at == std::string_view::npos) return true;
    std::string_view line = header.substr(at + 13);
    line = line.substr(0, line.find('\n'));
    auto rule = PluralRule::Parse(line);
    if (!rule) {
        why = "its Plural-Forms line cannot be read: " + std::string(line);
        return false;
    }
    plural = std::move(*rule);
    return true;
}

// Null for an unknown id and for an entry left untranslated (empty text). The pointer leads into
// entries, so the next Load invalidates it.
const std::string* Catalog::Find(std::string_view id) const {
    auto it = entries.find(id);
    if (it == entries.end() || it->second.empty() || it->second[0].empty()) return nullptr;
    return &it->second[0];
}

const std::string* Catalog::FindPlural(std::string_view singular, unsigned long n) const {
    auto it = entries.find(singular);
    if (it == entries.end()) return nullptr;
    size_t form = size_t(plural.Form(n));
    // An entry may hold fewer forms than the rule declares: index 1 on an entry with one form
    // gives null, not the first form.
    if (form >= it->second.size() || it->second[form].empty()) return nullptr;
    return &it->second[form];
}
