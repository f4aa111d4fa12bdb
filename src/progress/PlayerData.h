#pragma once
// The player's progress and settings, class-wide (no instances). Persistent
// values live in the encrypted preference store; every setter writes through
// at once and the store reaches the disk at the end of the frame.
//
// Properties are pairs of static functions: `LevelMax()` reads, `SetLevelMax(v)` writes.
#include "platform/Render.h"

#include <array>
#include <functional>
#include <string>

class PlayerData {
  public:
    PlayerData() = delete;

    static constexpr const char* gameVersion = "1.0.0";
    static constexpr int MAX_LEVEL_NUMBER = 90;
    static constexpr int MAX_BG_NUM = 8;
    static constexpr int MIN_BG_NUM = 0;
    static constexpr int ADS_START_LEVEL = 6;
    static constexpr int TRIED_TIMES_MIN = 5;
    static constexpr int COINS_ADD = 10;

    // Regular levels 1..85 unlock in turn; 86..90 are the hidden ones.
    static constexpr int LAST_REGULAR_LEVEL = 85;
    static constexpr int FIRST_HIDDEN_LEVEL = 86;
    static constexpr int HIDDEN_LEVEL_COUNT = 5;
    static constexpr int BG_COUNT = MAX_BG_NUM + 1;

    // Properties.
    static int LevelNowPlay();
    static void SetLevelNowPlay(int value); // 1..90 only
    static int LevelMax();
    static void SetLevelMax(int value); // 1..85 only
    static int AllowThreeBtn();         // level pages that may be opened, 1..3
    static bool IsStarting();
    static void SetIsStarting(bool value);
    static bool AcceptPolicy();
    static void SetAcceptPolicy(bool value);
    static double TotalScore();
    static void SetTotalScore(double value);
    static int CoinsNum();
    // A count below 0 is ignored: no stored balance is ever negative.
    static void SetCoinsNum(int value);
    // Adds coins to the balance, which stops at the largest count it can hold.
    static void AddCoinsNum(int add);
    static int NowBGNum();
    static void SetNowBGNum(int value);
    static bool ClearedAds();
    static void SetClearedAds(bool value);
    static bool HasRatedGame();
    static void SetHasRatedGame(bool value);
    static bool IsBGMOpen();
    static void SetIsBGMOpen(bool value);
    // The language chosen in the settings: a place in Lang::Languages() plus one, 0 when
    // none was chosen (the system's is spoken then).
    static int ChosenLanguage();
    static void SetChosenLanguage(int value);
    static bool IsSoundOpen();
    static void SetIsSoundOpen(bool value);

    // Functions.
    static void SetNewCryptoKey();
    static void SetDataValueAwaking();
    static void Save();
    static void ClearPlayerData();
    static void InitTotalData(bool firstTime);
    static void SaveMaxScoreToData(int score);
    static int ReadMaxScore(bool levelPlaying);
    // Best score of any level 1..90 (0 outside), and its setter.
    static int ReadMaxScoreOfLevel(int level);
    static void SaveMaxScoreOfLevel(int level, int score);
    static void ChangehideStatePart(int levelNum, int score);
    static void SaveHideLevelLockingState(int value, int levelNum);
    static int ReadHideLevelLockingState(int level);
    static bool ReadAlreadyBuyBG();
    static void SaveAlreadyBuyBG();
    static void ChangeBGChoseNum(bool add);
    static void SaveDoGotCoinsInLevel(bool got, int level);
    static bool ReadDoGotCoinsInLevel();
    static int GetPlayCount();
    static void SetPlayCount(int count);
    static void VerifyRating();
    // A hint bought for level n (1..90) is the player's for good: "hintBought" + n.
    static bool HintBought(int level);
    static void SaveHintBought(int level);

    // The write of a stored key through the property or function the game itself
    // uses for it ("levelMax", "scoreMax7", "hideLevelLocking87", "coinsNum", ...),
    // so memory and store agree at once; nothing is written until it is called.
    // Empty with the reason for an unknown key or a value of the wrong kind.
    static std::function<void()> StoredValueSetter(const std::string& key, const std::string& value,
                                                   std::string& error);

    // Every field back to its value before start-up, as in a fresh process
    // (tests; the store itself is left alone).
    static void ResetMemory();

    // Background picture n (0..8), or none.
    static SpriteRef SpriteBG(int n);
    // The background holder sets this to show a background (ChangeBackGroundSprite);
    // ClearPlayerData calls it with 0.
    static inline std::function<void(int)> onBackgroundReset;

    // Public fields, read and written directly by their users.
    static inline bool hideStatePart86 = false;
    static inline bool hideStatePart88 = false;
    static inline std::array<std::string, HIDDEN_LEVEL_COUNT> hideMessage{};
    static inline std::string TotalScoreLeadBoardID = "com.zentil.twinkiss.totalscore";
    static inline int BGChooseNum = 0;
    static inline std::array<int, BG_COUNT> coinCauseByChosen = {100, 100, 100, 100, 100, 100, 100, 200, 200};
    static inline int triedTimes = 0;
    static inline SpriteRef spriteBG_0, spriteBG_1, spriteBG_2, spriteBG_3, spriteBG_4, spriteBG_5,
        spriteBG_6, spriteBG_7, spriteBG_8;

  private:
    static void SetAllowThreeBtn(int value);
    static void RegisterInspect();

    static inline int levelNowPlay = 0;
    static inline int levelMax = 0;
    static inline int allowThreeBtn = 0;
    static inline bool isStarting = false;
    static inline std::array<int, MAX_LEVEL_NUMBER> MAX_LEVEL_SCORE{};
    static inline double totalScore = 0;
    static inline std::array<int, HIDDEN_LEVEL_COUNT> hideLevelLocking{};
    static inline bool acceptPolicy = false;
    static inline int coinsNum = 0;
    static inline int nowBGNum = 0;
    static inline std::array<bool, BG_COUNT> alreadyBuyBG{};
    static inline bool clearedAds = false;
    static inline std::array<bool, LAST_REGULAR_LEVEL> doGotCoinsInLevel{};
    static inline int playCount = 0;
    static inline bool hasRatedGame = false;
    static inline bool isBGMOpen = false;
    static inline bool isSoundOpen = false;
};
