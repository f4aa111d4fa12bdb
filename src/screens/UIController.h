#pragma once
// The screen controller: finds every interface element by name when created and
// runs the flow between the screens (start panel, playing, the verdicts, the
// result panel, "Home", "Next" and "Reset" behind the transition overlay).
#include "core/Singleton.h"
#include "platform/Animation.h"
#include "platform/Render.h"
#include "platform/UI.h"

#include <array>
#include <memory>
#include <string>

class UIController : public Singleton<UIController> {
  public:
    TWINKISS_SINGLETON_NAME(UIController)

    static constexpr Color DISABLED_TEXT_COLOR{0.4f, 0.4f, 0.4f, 1};
    static constexpr Color NORMAL_TEXT_COLOR{1, 1, 1, 1};
    static constexpr Color RESTORE_TEXT_SUCCESS{0.2f, 0.56f, 0.31f, 1};
    static constexpr Color RESTORE_TEXT_FAIL{0.71f, 0.16f, 0.2f, 1};
    static constexpr int RANDOM_ADS_START = 1, RANDOM_ADS_END = 100, RANDOM_ADS_BACK = 50,
                         RANDOM_ADS_NEXT = 25;
    int LevelAdd = 0;
    int MAX_LEVEL_SCORE = 1000;
    Color threeClicked{0.16f, 0.43f, 0.48f, 1};
    Color threeUnClicked{0.59f, 0.59f, 0.59f, 1};
    float animImageTimeHalf = 0.5f;
    float animPanelTime = 0.73f;
    bool panelOpen = false;

    // Interface references, found by name at creation unless the scene set them.
    GameObject* rewardCoinsPanel = nullptr;
    GameObject* rewardSkipPanel = nullptr;
    GameObject* startGamePanel = nullptr;
    GameObject* leadboardButton = nullptr;
    GameObject* setPanel = nullptr;
    GameObject* purchasePanel = nullptr;
    Text* coinsNumText = nullptr;
    Image* selectBGImage = nullptr;
    Button* chooseBGBtn = nullptr;
    Text* chooseBGBtnText = nullptr;
    Text* levelText = nullptr;
    Text* scoreText = nullptr;
    Slider* scoreSlider = nullptr;
    GameObject* skipAdBtnObj = nullptr;
    GameObject* menuPanel = nullptr;
    GameObject* hideMessageTextObj = nullptr;
    Text* hideMessageText = nullptr;
    GameObject* levelTypeFirst = nullptr;
    Image* levelTypeFirstImage = nullptr;
    GameObject* levelTypeSecond = nullptr;
    Image* levelTypeSecondImage = nullptr;
    GameObject* levelTypeSecondLock = nullptr;
    GameObject* levelTypeThird = nullptr;
    Image* levelTypeThirdImage = nullptr;
    GameObject* levelTypeThirdLock = nullptr;
    std::array<GameObject*, 30> levelChoseBtns{};
    std::array<Text*, 30> levelChoseBtnsText{};
    std::array<GameObject*, 30> levelChoseBtnsSilverLock{};
    std::array<GameObject*, 5> levelChoseBtnsGoldLock{};
    GameObject* scorePanel = nullptr;
    Text* levelInScoreText = nullptr;
    Text* scoreGotText = nullptr;
    Text* scoreMaxText = nullptr;
    Animator* scorePanelAnimator = nullptr;
    GameObject* rewordAdBtnObj = nullptr;
    Image* animImage = nullptr;
    GameObject* restoreBtnObj = nullptr;
    Button* restoreBtn = nullptr;
    Text* restoreText = nullptr;
    Text* restoreStateText = nullptr;
    GameObject* policyPanel = nullptr;
    Button* acceptPolicyBtn = nullptr;
    Text* acceptPollicyBtnText = nullptr;
    GameObject* privacyDataPanel = nullptr;
    GameObject* GameDataPanel = nullptr;
    Toggle* policyToggle = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;

    void ClickButton(std::string btn);
    void StartGameLevel();
    void JudedSuccess();
    void JudedFailed();
    void ChangeScoreText(float score);
    // The top bar's level label: the level's number, or that a shared level is on.
    void ChangeLevelText();
    void SetPanelCtrl();
    void ScorePanelActiveControll(bool show);
    // On leaving by "Home" (true) or "Next": a draw decides whether an interstitial
    // is asked for; the screen change follows in either case.
    void RandomINTAdsShowByBtnChoose(bool isBack);

    // The level menu.
    static constexpr float HIDE_MESSAGE_TIME = 3.0f;
    void MenuPanelActiveControll(bool show);
    void ChoseLevelsForThree(int levelStartOrder);
    void ChangeLevelTypeBtnLocking();
    void ChoseLevelByBtn(int btnNum);
    // The menu is shown or on its way to being shown.
    bool MenuHeadingShown() const;
    // Pages that may be opened, always 1..3.
    static int PagesAllowed();

    // The background shop and the reward offers (Shop.cpp).
    void ChangeBGChoseSprite(bool init);
    void InitPurchasePanel();
    void LastOrNextBGChosen(bool addNum);
    void BuyOrChangeBG();
    // true: the tries in a row start over; false: one more. The skip offer shows from the fifth.
    void ShowOrNotAdSkipBtn(bool zero);
    void ShowOrNotRewardAdBtn();
    void RewardCoinsPanelActiveSet();
    void RewardSkipPanelActiveSet();
    void RewardCoinsWatchVideoBtnClicked();
    void RewardSkipWatchVideoBtnClicked();

    // The back action (Escape, the phone's back key): closes what is on top.
    void BackAction();
    void Update() override;

    // Menus, policy and privacy panels (Panels.cpp).
    void ShowPlayerCheckPanel(std::string panel);
    void PolicyQuest();
    void AcceptPolicyChange();
    void PolicyToggleChanged(bool accept);
    void PrivacyDataPanelCtrl();
    void GameDataPanelCtrl();
    void DeleteLocalData();
    void URLBtnClicked(bool isTerms);
    void AnalyticsDataBtnClicked();
    void ShowLeadBoard();
    // The restore status line.
    void ChangeRestoreStateTextState(bool success);
    void ChangeRestoreStateTextActive();
    void ChangeRestoreBtnState(bool notRestore);
    // Screenshots and sharing (ScreenShot.cpp).
    Routine GetTexShot();
    // Writes the picture as PNG into the data folder; false (with a warning) when it cannot.
    bool SaveScreenShot(const RenderSystem::Picture& picture);
    void SocialSharing(std::string social);
    // Date, time and four random digits: "20260101093005" + "0042" + ".png".
    static std::string ScreenShotFileName();
    // The screen as the last round started, drawn when it is shared; empty before the first one.
    std::shared_ptr<const RenderSystem::Held> texShot;

    // The acceptance panel is up: nothing beneath it may be played.
    bool PolicyPanelShown() const;
    // The web page for the terms of use (true) or the privacy policy (false).
    static std::string PolicyPageUrl(bool isTerms);

    // The transition overlay is on screen.
    bool OverlayShown() const;
    // A change that rebuilds the level is on its way ("PlayGame", "NextGameLevel",
    // "ResetGameLevel" or the rebuild after a failure): while it is, no second one is
    // taken and no round starts.
    bool LevelChangePending() const;

    TWINKISS_METHODS(
        UIController, "ClickButton", &UIController::ClickButton, "StartGameLevel",
        &UIController::StartGameLevel, "JudedSuccess", &UIController::JudedSuccess, "JudedFailed",
        &UIController::JudedFailed, "ChangeScoreText", &UIController::ChangeScoreText, "SetPanelCtrl",
        &UIController::SetPanelCtrl, "ScorePanelActiveControll", &UIController::ScorePanelActiveControll,
        "PlayGame", &UIController::PlayGame, "ResetGameLevel", &UIController::ResetGameLevel, "NextGameLevel",
        &UIController::NextGameLevel, "AnimImageActiveChange", &UIController::AnimImageActiveChange,
        "MethodFailedCtrl", &UIController::MethodFailedCtrl, "MenuPanelActiveControll",
        &UIController::MenuPanelActiveControll, "ChoseLevelsForThree", &UIController::ChoseLevelsForThree,
        "ChangeLevelTypeBtnLocking", &UIController::ChangeLevelTypeBtnLocking, "ChoseLevelByBtn",
        &UIController::ChoseLevelByBtn, "HideMessageTextInvisable", &UIController::HideMessageTextInvisable,
        "PanelActive", &UIController::PanelActive, "BackAction", &UIController::BackAction,
        "ShowPlayerCheckPanel", &UIController::ShowPlayerCheckPanel, "PolicyQuest",
        &UIController::PolicyQuest, "AcceptPolicyChange", &UIController::AcceptPolicyChange,
        "PolicyToggleChanged", &UIController::PolicyToggleChanged, "PrivacyDataPanelCtrl",
        &UIController::PrivacyDataPanelCtrl, "GameDataPanelCtrl", &UIController::GameDataPanelCtrl,
        "DeleteLocalData", &UIController::DeleteLocalData, "URLBtnClicked", &UIController::URLBtnClicked,
        "AnalyticsDataBtnClicked", &UIController::AnalyticsDataBtnClicked, "ShowLeadBoard",
        &UIController::ShowLeadBoard, "ChangeRestoreStateTextState",
        &UIController::ChangeRestoreStateTextState, "ChangeRestoreStateTextActive",
        &UIController::ChangeRestoreStateTextActive, "ChangeRestoreBtnState",
        &UIController::ChangeRestoreBtnState, "GetTexShot", &UIController::GetTexShot, "SocialSharing",
        &UIController::SocialSharing, "ChangeBGChoseSprite", &UIController::ChangeBGChoseSprite,
        "InitPurchasePanel", &UIController::InitPurchasePanel, "LastOrNextBGChosen",
        &UIController::LastOrNextBGChosen, "BuyOrChangeBG", &UIController::BuyOrChangeBG,
        "ShowOrNotAdSkipBtn", &UIController::ShowOrNotAdSkipBtn, "ShowOrNotRewardAdBtn",
        &UIController::ShowOrNotRewardAdBtn, "RewardCoinsPanelActiveSet",
        &UIController::RewardCoinsPanelActiveSet, "RewardSkipPanelActiveSet",
        &UIController::RewardSkipPanelActiveSet, "RewardCoinsWatchVideoBtnClicked",
        &UIController::RewardCoinsWatchVideoBtnClicked, "RewardSkipWatchVideoBtnClicked",
        &UIController::RewardSkipWatchVideoBtnClicked)

  private:
    void SetUIObjectsWhenAwake();
    void FindStartAndPlayObjects(); // SetUIObjectsWhenAwake's steps, in their order
    void FindLevelMenuObjects();
    void FindScorePanelObjects();
    void FindRestoreAndPolicyObjects();
    // The round's score and verdicts, the levels built, the line's question whether
    // the field is covered and the restore's outcome reach this screen.
    void ListenToTheRound();
    // The live score text (whole points) and the slider (the exact value).
    void ShowScore(float score);
    // Schedules a level change half-way through the overlay, stopping a running round
    // at once; false (and nothing scheduled) while another one is on its way.
    bool ScheduleLevelChange(const char* method);
    // The judge stops and the bodies rest, as before any rebuild.
    void StopRound();
    // Drops every level change on its way.
    void CancelLevelChanges();
    // The start panel over the level, nothing else open on it.
    void ShowStartPanel();
    void PlayGame();
    void ResetGameLevel();
    void NextGameLevel();
    void ToNextLevel();
    Routine MethodFailedCtrl();
    void AnimImageActiveChange();
    // The transition overlay for one second (two flips).
    void CoverWithOverlay();
    void ToggleValueChanged(Toggle* toggle);
    // The level menu.
    void ChangeThirtyBtnText(int levelAddNum);
    void HideMessageTextInvisable();
    void AnimUIChange(bool outAnim, GameObject* panel);
    Routine PanelActive(GameObject* panel);
    bool menuPanelTarget = false; // where a pending PanelActive takes the menu
    void PlayChosenLevel(int level);
    static bool HiddenLevelRiddleSolved(int level);
    // Stars: 0 hides a level button's row; the result panel always shows three places.
    void ShowButtonStars(int button, int count);
    void ShowResultStars(int count);
    // Shows a hidden panel, hides a shown one.
    static void FlipPanel(GameObject* panel, const char* what);
    // An offer opened during a round ends it; closed, it leaves the level rebuilt to draw again.
    void FlipOfferPanel(GameObject* panel, const char* what);
    bool roundStoppedByOffer = false;
    // Present and shown itself (its parents aside).
    static bool Shown(const GameObject* obj);
    // Missing references are reported and skipped.
    static void SetShown(GameObject* obj, bool show, const char* what);
    static void SetLabel(Text* text, const std::string& value, const char* what);
};
