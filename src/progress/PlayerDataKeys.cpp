// Stored keys written by name through the game's own setters: the automation
// driver's "set pref" uses this so scripts never poke the store behind the game.
#include "platform/Compat.h"
#include "platform/Prefs.h"
#include "progress/PlayerData.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace {
bool ParseInt(const std::string& s, int& out) {
    // The whole text must be used up, so "12x" and " 5" are refused, as is a number too large for
    // int, which comes back with an error code.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}
bool ParseBool(const std::string& s, bool& out) {
    // The comma expression sets out and then returns true for success, whichever value was parsed.
    if (s == "true" || s == "1") return out = true, true;
    if (s == "false" || s == "0") return out = false, true;
    return false;
}
// A stored number is a finite one: NaN and infinities are no score.
bool ParseDouble(const std::string& s, double& out) {
    auto [end, ec] = compat::FromChars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// "scoreMax17" -> 17 when the key is base + a number in lo..hi without leading zeros.
bool NumberedKey(const std::string& key, std::string_view base, int lo, int hi, int& n) {
    // The key must be longer than the base, so digits has at least one character to look at below.
    if (key.size() <= base.size() || key.compare(0, base.size(), base) != 0) return false;
    std::string digits = key.substr(base.size());
    // Refusing a leading zero keeps to the spelling Numbered() writes: "scoreMax07" would
    // otherwise pass for "scoreMax7".
    return digits[0] != '0' && ParseInt(digits, n) && n >= lo && n <= hi;
}
} // namespace

std::function<void()> PlayerData::StoredValueSetter(const std::string& key, const std::string& value,
                                                    std::string& error) {
    // Parsing happens now and the write later. The returned function holds copies of the setter
    // and the number, because key, value and error may be gone when it is called.
    auto asInt = [&](const std::function<void(int)>& set) -> std::function<void()> {
        int v;
        // The comma expression stores the reason in error and returns an empty function.
        if (!ParseInt(value, v)) return error = key + " takes a whole number, not \"" + value + "\"", nullptr;
        return [set, v] { set(v); };
    };
    auto asBool = [&](const std::function<void(bool)>& set) -> std::function<void()> {
        bool v;
        if (!ParseBool(value, v)) return error = key + " takes true or false, not \"" + value + "\"", nullptr;
        return [set, v] { set(v); };
    };
    // Only the kind of value is checked here; the setters keep their own limits. "levelMax" with
    // 200 yields a function, but SetLevelMax ignores the 200 when it runs.
    static const std::map<std::string, std::function<void(int)>> ints = {
        {"levelMax", SetLevelMax}, {"coinsNum", SetCoinsNum}, {"nowBGNum", SetNowBGNum}};
    // The rating key is built with gameVersion just as RatedKey() does it, and the two must stay
    // alike.
    static const std::map<std::string, std::function<void(bool)>> bools = {
        {"acceptPolicy", SetAcceptPolicy},
        {"clearedAds", SetClearedAds},
        {"isBGMOpen", SetIsBGMOpen},
        {"isSoundOpen", SetIsSoundOpen},
        {std::string("hasRatedGame") + gameVersion, SetHasRatedGame}};

    if (auto it = ints.find(key); it != ints.end()) return asInt(it->second);
    if (auto it = bools.find(key); it != bools.end()) return asBool(it->second);
    if (key == "totalScore") {
        double v;
        if (!ParseDouble(value, v))
            return error = "totalScore takes a finite number, not \"" + value + "\"", nullptr;
        return [v] { SetTotalScore(v); };
    }
    int n;
    // The level comes from the key and is copied into the function: "scoreMax17" with "500" later
    // calls SaveMaxScoreOfLevel(17, 500).
    if (NumberedKey(key, "scoreMax", 1, MAX_LEVEL_NUMBER, n))
        return asInt([n](int v) { SaveMaxScoreOfLevel(n, v); });
    // Only 86..90 match, so "hideLevelLocking85" falls through to the error at the end. The setter
    // takes the value first and the level second.
    if (NumberedKey(key, "hideLevelLocking", FIRST_HIDDEN_LEVEL, MAX_LEVEL_NUMBER, n))
        return asInt([n](int v) { SaveHideLevelLockingState(v, n); });
    if (NumberedKey(key, "gotCoinsIn", 1, LAST_REGULAR_LEVEL, n))
        return asBool([n](bool v) { SaveDoGotCoinsInLevel(v, n); });
    error = "\"" + key + "\" is not a stored value the game sets";
    return nullptr;
}
