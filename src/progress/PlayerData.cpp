/*
 * Keeps the player's progress and settings in class-wide fields backed by the preference store.
 * SetDataValueAwaking fills most fields from the store without checking for a crypto key, so
 * SetNewCryptoKey belongs before it. Values it does not load, such as the sound switches and the
 * background in use, are fetched by their getters, which may write a default back. During play,
 * best scores go into a per-level table that InitTotalData sums into the total. RegisterInspect
 * exposes the same state to the driver without changing it.
 */
#include "progress/PlayerData.h"
#include "platform/Lang.h"

#include "platform/Engine.h"
#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#ifndef TWINKISS_STORE_KEY
#error "TWINKISS_STORE_KEY (the store's 19-letter crypto key) must be set by the build"
#endif

namespace {
PrefStore& Store() { return Prefs::Store(); }

std::string Numbered(const char* base, int n) { return base + std::to_string(n); }

// The position is the background's number, which is also what nowBGNum and the alreadyBuyBG keys
// store, so reordering the list would change which pictures players own.
const char* const BG_PATHS[PlayerData::BG_COUNT] = {
    "Sprites/BackGround/BG-white",  "Sprites/BackGround/BG-blue",  "Sprites/BackGround/BG-green",
    "Sprites/BackGround/BG-orange", "Sprites/BackGround/BG-pink",  "Sprites/BackGround/BG-violet",
    "Sprites/BackGround/BG-yellow", "Sprites/BackGround/BG-curve", "Sprites/BackGround/BG-slash",
};

const char* const HIDE_MESSAGES[PlayerData::HIDDEN_LEVEL_COUNT] = {
    TrLater("The front is empty"), TrLater("Quiet!"), TrLater("eight eight eight eight"), TrLater("Upside down"),
    TrLater("The last"),
};

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Bool property that stores its default on the first read of an absent key.
// The getters that write their default back when the key is absent.
bool ReadBoolOrStore(const std::string& key, bool fallback, bool& field) {
    // Once written, the default counts as the player's own value: changing a fallback later has no
    // effect on stores where the key has already been read.
    if (!Store().HasKey(key)) {
        Store().SetBool(key, fallback);
        return field = fallback;
    }
    return field = Store().GetBool(key);
}
int ReadIntOrStore(const std::string& key, int fallback, int& field) {
    if (!Store().HasKey(key)) {
        Store().SetInt(key, fallback);
        return field = fallback;
    }
    return field = Store().GetInt(key);
}

// Ownership of a background only ever indexes 0..8; any other number means background 0.
int BackgroundIndex(int n) { return InRange(n, PlayerData::MIN_BG_NUM, PlayerData::MAX_BG_NUM) ? n : 0; }

// The version is part of the key, here "hasRatedGame1.0.0", so a new gameVersion starts out as not
// rated.
std::string RatedKey() { return std::string("hasRatedGame") + PlayerData::gameVersion; }
} // namespace

// ---- properties ----

int PlayerData::LevelNowPlay() { return levelNowPlay; }
void PlayerData::SetLevelNowPlay(int value) {
    // A value outside the range leaves the previous level in place. 0, meaning that no level is
    // played, comes only from the initial value or ResetMemory.
    if (InRange(value, 1, MAX_LEVEL_NUMBER)) levelNowPlay = value;
}

int PlayerData::LevelMax() {
    if (!Store().HasKey("levelMax")) {
        levelMax = 0;
    } else {
        // Only start-up can meet a stored value out of range; it then stores 1.
        int stored = Store().GetInt("levelMax");
        levelMax = InRange(stored, 1, LAST_REGULAR_LEVEL) ? stored : 1;
    }
    // Fills in the page count if nothing has set it yet. Even levelMax 0 gives one page, because
    // (0 - 1) / 30 rounds towards zero and the added 1 remains.
    if (allowThreeBtn == 0) SetAllowThreeBtn(levelMax);
    return levelMax;
}
void PlayerData::SetLevelMax(int value) {
    if (!InRange(value, 1, LAST_REGULAR_LEVEL)) return;
    levelMax = value;
    Store().SetInt("levelMax", value);
    // The page count follows from the highest level, so it is updated here together with the field
    // and the store.
    SetAllowThreeBtn(value);
}

int PlayerData::AllowThreeBtn() { return allowThreeBtn; }
void PlayerData::SetAllowThreeBtn(int value) {
    if (value == 1) {
        allowThreeBtn = 1;
    } else if (InRange(value, -28, MAX_LEVEL_NUMBER)) {
        // Thirty levels to a page: 30 gives 29 / 30 + 1 = 1, 31 gives 2, 61 gives 3 and 85 still
        // gives 3. The lower bound of -28 is the last value that yields 1; -29 would yield 0.
        allowThreeBtn = (value - 1) / 30 + 1;
    }
}

bool PlayerData::IsStarting() { return isStarting; }
void PlayerData::SetIsStarting(bool value) { isStarting = value; }

bool PlayerData::AcceptPolicy() {
    acceptPolicy = Store().GetBool("acceptPolicy");
    return acceptPolicy;
}
void PlayerData::SetAcceptPolicy(bool value) {
    acceptPolicy = value;
    Store().SetBool("acceptPolicy", value);
}

double PlayerData::TotalScore() {
    totalScore = Store().GetDouble("totalScore");
    return totalScore;
}
void PlayerData::SetTotalScore(double value) {
    totalScore = value;
    Store().SetDouble("totalScore", value);
}

int PlayerData::CoinsNum() { return ReadIntOrStore("coinsNum", 0, coinsNum); }
void PlayerData::SetCoinsNum(int value) {
    if (value < 0) return;
    coinsNum = value;
    Store().SetInt("coinsNum", value);
}
void PlayerData::AddCoinsNum(int add) {
    // Summed in 64 bits because a balance near the int maximum plus add could overflow. The clamp
    // also means that taking 10 from a balance of 5 leaves 0, where SetCoinsNum would have ignored
    // the negative result and left 5.
    int64_t sum = int64_t(CoinsNum()) + add;
    SetCoinsNum(int(std::clamp<int64_t>(sum, 0, std::numeric_limits<int>::max())));
}

int PlayerData::NowBGNum() { return ReadIntOrStore("nowBGNum", 0, nowBGNum); }
void PlayerData::SetNowBGNum(int value) {
    // Any number is stored as it comes; BackgroundIndex maps those outside 0..8 to 0 when
    // ownership is saved.
    nowBGNum = value;
    Store().SetInt("nowBGNum", value);
}

bool PlayerData::ClearedAds() { return ReadBoolOrStore("clearedAds", false, clearedAds); }
void PlayerData::SetClearedAds(bool value) {
    clearedAds = value;
    Store().SetBool("clearedAds", value);
}

bool PlayerData::HasRatedGame() { return ReadBoolOrStore(RatedKey(), false, hasRatedGame); }
void PlayerData::SetHasRatedGame(bool value) {
    hasRatedGame = value;
    Store().SetBool(RatedKey(), value);
}

bool PlayerData::IsBGMOpen() { return ReadBoolOrStore("isBGMOpen", true, isBGMOpen); }
void PlayerData::SetIsBGMOpen(bool value) {
    isBGMOpen = value;
    Store().SetBool("isBGMOpen", value);
}

// Has no field behind it, so ResetMemory has nothing to reset here and each read goes to the
// store.
int PlayerData::ChosenLanguage() { return Store().GetInt("language", 0); }
void PlayerData::SetChosenLanguage(int value) { Store().SetInt("language", value); }
bool PlayerData::IsSoundOpen() { return ReadBoolOrStore("isSoundOpen", true, isSoundOpen); }
void PlayerData::SetIsSoundOpen(bool value) {
    isSoundOpen = value;
    Store().SetBool("isSoundOpen", value);
}

// ---- functions ----

void PlayerData::SetNewCryptoKey() {
    Store().SetCryptoKey(TWINKISS_STORE_KEY);
    // The store flushes at the end of every frame; the engine ignores a second registration.
    if (Engine::HasCurrent()) Engine::Current().AddSystem(&Store());
}

// Brings memory in line with the store at start-up, and again from ClearPlayerData once the store
// is emptied. It also repairs an out-of-range levelMax and writes defaults for coinsNum and
// acceptPolicy.
void PlayerData::SetDataValueAwaking() {
    // Must stay in the order of BG_PATHS, since the loop pairs the two lists by index.
    SpriteRef* sprites[BG_COUNT] = {&spriteBG_0, &spriteBG_1, &spriteBG_2, &spriteBG_3, &spriteBG_4,
                                    &spriteBG_5, &spriteBG_6, &spriteBG_7, &spriteBG_8};
    for (int n = 0; n < BG_COUNT; ++n)
        *sprites[n] = LoadSprite(BG_PATHS[n]);

    SetIsStarting(false);
    hideStatePart88 = false;
    hideStatePart86 = false;
    for (int i = 0; i < HIDDEN_LEVEL_COUNT; ++i)
        hideMessage[i] = HIDE_MESSAGES[i];

    if (!Store().HasKey("coinsNum")) {
        SetCoinsNum(0);
    } else {
        coinsNum = CoinsNum();
    }

    if (!Store().HasKey("acceptPolicy")) Store().SetBool("acceptPolicy", false);
    acceptPolicy = Store().GetBool("acceptPolicy");

    int level = Store().HasKey("levelMax") ? Store().GetInt("levelMax") : 1;
    // A new player has no key and gets level 1 without a warning. A stored 120 becomes 85, and a
    // stored 0 or -3 becomes 1.
    if (!InRange(level, 1, LAST_REGULAR_LEVEL)) {
        // Every per-level table is indexed by it: resume from the nearest level that exists.
        int nearest = std::clamp(level, 1, int(LAST_REGULAR_LEVEL));
        Log::Warning("stored levelMax " + std::to_string(level) + " is outside 1.." +
                     std::to_string(LAST_REGULAR_LEVEL) + "; starting from level " + std::to_string(nearest));
        level = nearest;
    }
    // The level is in range by now, so neither setter can ignore it. This also writes the repaired
    // value back and sets the page count.
    SetLevelMax(level);
    SetLevelNowPlay(level);

    for (int l = 1; l <= MAX_LEVEL_NUMBER; ++l)
        MAX_LEVEL_SCORE[l - 1] = Store().GetInt(Numbered("scoreMax", l));
    for (int l = FIRST_HIDDEN_LEVEL; l <= MAX_LEVEL_NUMBER; ++l) {
        int state = Store().GetInt(Numbered("hideLevelLocking", l));
        // A stored 7 is read as 1 and a stored -2 as 0. Only memory is corrected; the store keeps
        // the odd value until SaveHideLevelLockingState writes that level.
        if (!InRange(state, 0, 1)) {
            // Only 0 and 1 are ever written; level 90 counts the open ones.
            int nearest = state < 0 ? 0 : 1;
            Log::Warning("stored hideLevelLocking" + std::to_string(l) + " " + std::to_string(state) +
                         " is neither 0 nor 1; read as " + std::to_string(nearest));
            state = nearest;
        }
        hideLevelLocking[l - FIRST_HIDDEN_LEVEL] = state;
    }

    alreadyBuyBG[0] = true;
    // Having the key at all means owned; the value under it is not looked at.
    for (int n = 1; n < BG_COUNT; ++n)
        alreadyBuyBG[n] = Store().HasKey(Numbered("alreadyBuyBG", n));

    RegisterInspect();
}

void PlayerData::Save() { Store().Save(); }

void PlayerData::ClearPlayerData() {
    // Has to come before SetDataValueAwaking, which would otherwise load the old progress again.
    // Keys without a field, such as the language and bought hints, go with it.
    Store().DeleteAll();
    // Fields of values not read at start-up go back too, so nothing shows stale progress.
    totalScore = 0;
    nowBGNum = 0;
    clearedAds = hasRatedGame = false;
    // False lasts only until the next read: with the keys gone, IsBGMOpen and IsSoundOpen store
    // and return their default, true.
    isBGMOpen = isSoundOpen = false;
    doGotCoinsInLevel.fill(false);
    SetDataValueAwaking();
    hideStatePart88 = false;
    hideStatePart86 = false;
    if (onBackgroundReset) onBackgroundReset(0);
    InitTotalData(true);
}

void PlayerData::InitTotalData(bool firstTime) {
    // A won level (its score and unlock, written this frame) or progress cleared: worth a
    // sync to the disk, where the other writes of a round only reach the system's cache.
    Store().SyncAtEndOfFrame();
    // With firstTime the total is simply set to 0 and the table is not consulted. Otherwise it is
    // rebuilt from all 90 best scores, so those must be saved before this call.
    if (firstTime) {
        SetTotalScore(0);
        return;
    }
    double sum = 0;
    for (int score : MAX_LEVEL_SCORE)
        sum += double(score);
    SetTotalScore(sum);
}

void PlayerData::SaveMaxScoreToData(int score) {
    // levelNowPlay is 0 until SetLevelNowPlay has accepted a level, and there is no table entry
    // for that.
    if (!InRange(levelNowPlay, 1, MAX_LEVEL_NUMBER)) {
        Log::Warning("best score " + std::to_string(score) + " not saved: no level is being played");
        return;
    }
    SaveMaxScoreOfLevel(levelNowPlay, score);
}

int PlayerData::ReadMaxScore(bool levelPlaying) {
    return levelPlaying ? ReadMaxScoreOfLevel(levelNowPlay) : 0;
}

int PlayerData::ReadMaxScoreOfLevel(int level) {
    return InRange(level, 1, MAX_LEVEL_NUMBER) ? MAX_LEVEL_SCORE[level - 1] : 0;
}

void PlayerData::SaveMaxScoreOfLevel(int level, int score) {
    if (!InRange(level, 1, MAX_LEVEL_NUMBER)) return;
    // The score is written as given, without comparing it to the old one, so the caller decides
    // whether it is a new best.
    MAX_LEVEL_SCORE[level - 1] = score;
    Store().SetInt(Numbered("scoreMax", level), score);
}

// Sets the flags for two hidden levels: a score of 0 in level 85 for 86, and exactly 888 in level
// 8 for 88. They live in memory only and are not lowered here; start-up and ClearPlayerData reset
// them.
void PlayerData::ChangehideStatePart(int levelNum, int score) {
    if (levelNum == 85 && score == 0) hideStatePart86 = true;
    if (levelNum == 8 && score == 888) hideStatePart88 = true;
}

void PlayerData::SaveHideLevelLockingState(int value, int levelNum) {
    if (!InRange(levelNum, FIRST_HIDDEN_LEVEL, MAX_LEVEL_NUMBER)) return;
    hideLevelLocking[levelNum - FIRST_HIDDEN_LEVEL] = value;
    Store().SetInt(Numbered("hideLevelLocking", levelNum), value);
}

int PlayerData::ReadHideLevelLockingState(int level) {
    if (!InRange(level, FIRST_HIDDEN_LEVEL, MAX_LEVEL_NUMBER)) return 0;
    // The array starts at level 86, so level 87 is entry 1.
    return hideLevelLocking[level - FIRST_HIDDEN_LEVEL];
}

// Asks about the background being browsed, BGChooseNum, whereas SaveAlreadyBuyBG marks the one in
// use. A purchase therefore has to call SetNowBGNum before SaveAlreadyBuyBG.
bool PlayerData::ReadAlreadyBuyBG() { return alreadyBuyBG[BackgroundIndex(BGChooseNum)]; }

void PlayerData::SaveAlreadyBuyBG() {
    int n = BackgroundIndex(NowBGNum());
    alreadyBuyBG[n] = true;
    // Background 0 is owned by every player and has no key.
    if (n != 0) Store().SetBool(Numbered("alreadyBuyBG", n), true);
}

// Steps round in a circle: forward from 8 comes to 0, back from 0 comes to 8. A number outside the
// range also lands on one of those ends.
void PlayerData::ChangeBGChoseNum(bool add) {
    if (add) {
        BGChooseNum = InRange(BGChooseNum, MIN_BG_NUM, MAX_BG_NUM - 1) ? BGChooseNum + 1 : MIN_BG_NUM;
    } else {
        BGChooseNum = InRange(BGChooseNum, MIN_BG_NUM + 1, MAX_BG_NUM) ? BGChooseNum - 1 : MAX_BG_NUM;
    }
}

void PlayerData::SaveDoGotCoinsInLevel(bool got, int level) {
    if (!InRange(level, 1, LAST_REGULAR_LEVEL)) return;
    doGotCoinsInLevel[level - 1] = got;
    Store().SetBool(Numbered("gotCoinsIn", level), got);
}

bool PlayerData::ReadDoGotCoinsInLevel() {
    // Hidden levels 86..90 count as already paid out, since they have no gotCoinsIn key.
    if (levelNowPlay > LAST_REGULAR_LEVEL) return true;
    if (levelNowPlay < 1) return false;
    const std::string key = Numbered("gotCoinsIn", levelNowPlay);
    // The store is asked rather than the array, because start-up does not load doGotCoinsInLevel.
    // An absent key means not yet paid, and no default is written.
    if (!Store().HasKey(key)) return false;
    doGotCoinsInLevel[levelNowPlay - 1] = Store().GetBool(key);
    return doGotCoinsInLevel[levelNowPlay - 1];
}

int PlayerData::GetPlayCount() { return playCount; }
// 0 resets the counter and any other number is added to it: from 3, a count of 1 gives 4.
void PlayerData::SetPlayCount(int count) { playCount = count == 0 ? 0 : playCount + count; }

void PlayerData::VerifyRating() { SetHasRatedGame(true); }

bool PlayerData::HintBought(int level) {
    return InRange(level, 1, MAX_LEVEL_NUMBER) && Store().GetBool(Numbered("hintBought", level));
}

void PlayerData::SaveHintBought(int level) {
    if (!InRange(level, 1, MAX_LEVEL_NUMBER)) return;
    Store().SetBool(Numbered("hintBought", level), true);
    // Paid for: worth a sync to the disk now, as a won level is.
    Store().SyncAtEndOfFrame();
}

SpriteRef PlayerData::SpriteBG(int n) {
    const SpriteRef* sprites[BG_COUNT] = {&spriteBG_0, &spriteBG_1, &spriteBG_2, &spriteBG_3, &spriteBG_4,
                                          &spriteBG_5, &spriteBG_6, &spriteBG_7, &spriteBG_8};
    return InRange(n, 0, MAX_BG_NUM) ? *sprites[n] : nullptr;
}

// Registered inspectors, onBackgroundReset and the background prices stay as they are.
// SetDataValueAwaking has to run again before the fields reflect the store.
void PlayerData::ResetMemory() {
    levelNowPlay = levelMax = allowThreeBtn = 0;
    isStarting = false;
    MAX_LEVEL_SCORE.fill(0);
    totalScore = 0;
    hideLevelLocking.fill(0);
    hideStatePart86 = hideStatePart88 = false;
    hideMessage.fill({});
    acceptPolicy = false;
    coinsNum = nowBGNum = BGChooseNum = triedTimes = playCount = 0;
    alreadyBuyBG.fill(false);
    clearedAds = hasRatedGame = isBGMOpen = isSoundOpen = false;
    doGotCoinsInLevel.fill(false);
    spriteBG_0 = spriteBG_1 = spriteBG_2 = spriteBG_3 = spriteBG_4 = spriteBG_5 = spriteBG_6 = spriteBG_7 =
        spriteBG_8 = nullptr;
}

// What the driver sees: memory values as they are, stored values as the game's
// next read would give them, without the write-back of absent defaults.
void PlayerData::RegisterInspect() {
    // SetDataValueAwaking runs again after a clear, but the inspectors need registering just once:
    // they refer to static fields and read them anew on each call.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // The key is kept as a bare pointer, so it must be a string literal. peekBool takes a
    // std::string instead because RatedKey() returns a temporary.
    auto peekInt = [](const char* key, int fallback, const int& field) {
        return [=, &field]() -> nlohmann::json {
            // Until the store has its crypto key, the value in memory is reported instead.
            if (!Store().HasCryptoKey()) return field;
            return Store().HasKey(key) ? Store().GetInt(key) : fallback;
        };
    };
    auto peekBool = [](std::string key, bool fallback, const bool& field) {
        return [=, &field]() -> nlohmann::json {
            if (!Store().HasCryptoKey()) return field;
            return Store().HasKey(key) ? Store().GetBool(key) : fallback;
        };
    };
    Inspect::Register("LevelNowPlay", [] { return nlohmann::json(levelNowPlay); });
    // Reads the field, not LevelMax(), which would reload it and might set the page count as a
    // side effect of looking.
    Inspect::Register("LevelMax", [] { return nlohmann::json(levelMax); });
    Inspect::Register("AllowThreeBtn", [] { return nlohmann::json(allowThreeBtn); });
    Inspect::Register("IsStarting", [] { return nlohmann::json(isStarting); });
    Inspect::Register("AcceptPolicy", peekBool("acceptPolicy", false, acceptPolicy));
    Inspect::Register("TotalScore", []() -> nlohmann::json {
        return Store().HasCryptoKey() ? Store().GetDouble("totalScore") : totalScore;
    });
    Inspect::Register("CoinsNum", peekInt("coinsNum", 0, coinsNum));
    Inspect::Register("NowBGNum", peekInt("nowBGNum", 0, nowBGNum));
    Inspect::Register("ClearedAds", peekBool("clearedAds", false, clearedAds));
    Inspect::Register("HasRatedGame", peekBool(RatedKey(), false, hasRatedGame));
    Inspect::Register("IsBGMOpen", peekBool("isBGMOpen", true, isBGMOpen));
    Inspect::Register("IsSoundOpen", peekBool("isSoundOpen", true, isSoundOpen));
    Inspect::Register("BGChooseNum", [] { return nlohmann::json(BGChooseNum); });
    Inspect::Register("triedTimes", [] { return nlohmann::json(triedTimes); });
    Inspect::Register("playCount", [] { return nlohmann::json(playCount); });
    Inspect::Register("hideStatePart86", [] { return nlohmann::json(hideStatePart86); });
    Inspect::Register("hideStatePart88", [] { return nlohmann::json(hideStatePart88); });
    Inspect::Register("MAX_LEVEL_SCORE", [] { return nlohmann::json(MAX_LEVEL_SCORE); });
    Inspect::Register("hideLevelLocking", [] { return nlohmann::json(hideLevelLocking); });
    Inspect::Register("alreadyBuyBG", [] { return nlohmann::json(alreadyBuyBG); });
}
