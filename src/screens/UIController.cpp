/*
 * Connects the scene's interface objects to the round and drives the flow between the start panel,
 * play, the verdicts and the result panel. Awake finds the objects and subscribes to the round,
 * whose score and verdicts come back through ShowScore, JudedSuccess and JudedFailed. ClickButton
 * raises the overlay and schedules a delayed level change by method name, while a failure starts a
 * routine that rebuilds the level. LevelChangePending looks at both kinds, and the other methods
 * use it as a lock against a second change or a round started midway.
 */
#include "screens/UIController.h"
#include "screens/LanguageChoice.h"
#include "platform/Lang.h"

#include "audio/AudioCtrl.h"
#include "drawing/DrawLineCtrl.h"
#include "levels/SetLevelCtrl.h"
#include "levels/SharedLevel.h"
#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "progress/PlayerData.h"
#include "round/JudgeCtrl.h"
#include "round/Round.h"
#include "screens/HintOffer.h"
#include "screens/LossFeedback.h"
#include "services/PopUpCotroller.h"
#include "services/Purchaser.h"
#include "services/ShowInterstitialScript.h"

#include <cmath>

TWINKISS_COMPONENT(UIController);

namespace {
// Each entry looks the controller up when it is queried, not when it is registered, and answers
// JSON null while there is none.
void RegisterInspection() {
    Inspect::Register("panelOpen", [] {
        auto* ui = UIController::Existing();
        return ui ? nlohmann::json(ui->panelOpen) : nlohmann::json();
    });
    Inspect::Register("LevelAdd", [] {
        auto* ui = UIController::Existing();
        return ui ? nlohmann::json(ui->LevelAdd) : nlohmann::json();
    });
    Inspect::Register("overlayShown", [] {
        auto* ui = UIController::Existing();
        return ui ? nlohmann::json(ui->OverlayShown()) : nlohmann::json();
    });
}

// Interface elements the scene must provide; a missing one is reported once at
// wiring and each later use is skipped with an error line.
GameObject* FindActive(const char* name) {
    // Only active objects are found this way, so a panel has to be hidden after the lookups of
    // what lies inside it.
    GameObject* o = Scene::Current().Find(name);
    if (!o) Log::Error(std::string("UIController: no active interface object named \"") + name + "\"");
    return o;
}

template <class T> T* ComponentOn(GameObject* o, const char* what) {
    // A null object is passed over silently, because FindActive has already logged it; only a
    // missing component is news here.
    if (!o) return nullptr;
    T* c = o->GetComponent<T>();
    if (!c) Log::Error("UIController: " + o->Path() + " has no " + what);
    return c;
}

template <class T> T* TextOfChild(GameObject* o, int i) {
    GameObject* child = o ? o->Child(i) : nullptr;
    if (o && !child) Log::Error("UIController: " + o->Path() + " has no child " + std::to_string(i));
    return ComponentOn<T>(child, "Text");
}

// The first text on the object or below it, shown or not (the shop starts hidden).
Text* FirstText(GameObject* o) {
    // The search goes depth first: the object's own text wins, then the whole subtree of an
    // earlier child before a later one. The object itself must not be null.
    if (auto* t = o->GetComponent<Text>()) return t;
    for (GameObject* c : o->Children())
        if (Text* t = FirstText(c)) return t;
    return nullptr;
}
} // namespace

bool UIController::Shown(const GameObject* o) { return o && o->ActiveSelf(); }

void UIController::SetShown(GameObject* obj, bool show, const char* what) {
    if (!obj) {
        Log::Error(std::string("UIController: the ") + what + " is missing; it is not " +
                   (show ? "shown" : "hidden"));
        return;
    }
    obj->SetActive(show);
}

void UIController::SetLabel(Text* text, const std::string& value, const char* what) {
    if (!text) {
        Log::Error(std::string("UIController: the ") + what + " text is missing; \"" + value +
                   "\" is not shown");
        return;
    }
    text->SetText(value);
}

bool UIController::OverlayShown() const { return animImage && animImage->gameObject->ActiveSelf(); }

void UIController::Awake() {
    SingleModeWhenAwake();
    // The language comes before the lookups, because FindStartAndPlayObjects already writes the
    // translated level label.
    LanguageChoice::ApplyStored();
    SetUIObjectsWhenAwake();
    RegisterInspection();
    // A second controller that did not get the singleton's place stops here. Subscribed as well,
    // it would handle each verdict a second time and take over the static onLevelShown hook.
    if (Instance() != this) return;
    ListenToTheRound();
}

void UIController::OnDestroy() {
    // The hook is a single static slot. A duplicate being destroyed leaves it alone while another
    // controller is registered, so the live one keeps its level label up to date.
    if (Existing() == this || !Existing()) SetLevelCtrl::onLevelShown = nullptr;
}

void UIController::ListenToTheRound() {
    Round& round = Round::Current();
    // The callbacks hold a Ref and test it on each call, since the static hooks among them can be
    // called after this controller is gone.
    Ref<UIController> self(this);
    round.scoreChanged.Connect(gameObject, [self](float score) {
        if (auto* ui = self.Get()) ui->ShowScore(score);
    });
    round.judged.Connect(gameObject, [self](bool won) {
        if (auto* ui = self.Get()) won ? ui->JudedSuccess() : ui->JudedFailed();
    });
    // "Level:N" says the level on screen, however it was built (a script's call included).
    SetLevelCtrl::onLevelShown = [self](int) {
        // The level passed in is not used: ChangeLevelText asks SharedLevel and PlayerData itself,
        // so a shared level gets its own wording.
        if (auto* ui = self.Get()) ui->ChangeLevelText();
    };
    Purchaser::restoreFinished.Connect(gameObject, [self](bool success) {
        if (auto* ui = self.Get()) ui->ChangeRestoreStateTextState(success);
    });
    DrawLineCtrl::coveredByScreens = [self] {
        UIController* ui = self.Get();
        // The offer cards too: a line drawn under one would be there when it closes.
        return ui && (ui->panelOpen || ui->PolicyPanelShown() || Shown(ui->rewardSkipPanel) ||
                      Shown(ui->rewardCoinsPanel) || HintOffer::CardOpen());
    };
}

void UIController::Start() {
    ShowPlayerCheckPanel("Awaking");
    // The full score is set on the round rather than written to the label; the text and slider
    // take their value from scoreChanged, connected in Awake.
    ChangeScoreText(float(MAX_LEVEL_SCORE));
    PolicyQuest();
    ChangeBGChoseSprite(true);
}

void UIController::SetUIObjectsWhenAwake() {
    // Scene-set references stay; the rest are found by name, in this order.
    FindStartAndPlayObjects();
    FindLevelMenuObjects();
    FindScorePanelObjects();
    FindRestoreAndPolicyObjects();
}

void UIController::FindStartAndPlayObjects() {
    // The reward offers, the start panel, the shop, and what a round shows.
    if (!rewardCoinsPanel) rewardCoinsPanel = FindActive("RewardCoinsPanel");
    if (!rewardSkipPanel) rewardSkipPanel = FindActive("RewardSkipPanel");
    // Both offers are hidden here whether the scene set them or they were found by name.
    if (rewardCoinsPanel) rewardCoinsPanel->SetActive(false);
    if (rewardSkipPanel) rewardSkipPanel->SetActive(false);
    if (!startGamePanel) startGamePanel = FindActive("StartGamePanel");
    // Only a button found by name is hidden; one the scene set itself keeps the state it was given
    // there. The same holds for skipAdBtnObj, rewordAdBtnObj and animImage below.
    if (!leadboardButton) {
        leadboardButton = FindActive("LeadBoardButton");
        if (leadboardButton) leadboardButton->SetActive(false);
    }
    if (!setPanel) setPanel = FindActive("SetPanel");
    if (!purchasePanel) purchasePanel = FindActive("PurchasePanel");
    if (!coinsNumText) coinsNumText = ComponentOn<Text>(FindActive("CoinsNumText"), "Text");
    if (!selectBGImage) selectBGImage = ComponentOn<Image>(FindActive("SelectBGImage"), "Image");
    if (!chooseBGBtn) chooseBGBtn = ComponentOn<Button>(FindActive("chooseBGBtn"), "Button");
    if (!chooseBGBtnText && chooseBGBtn) {
        chooseBGBtnText = FirstText(chooseBGBtn->gameObject);
        if (!chooseBGBtnText) Log::Error("UIController: chooseBGBtn has no text");
    }
    if (!levelText) levelText = ComponentOn<Text>(FindActive("LevelNowText"), "Text");
    // Needs levelText from the line above, and fills it at once so the scene's placeholder does
    // not stay until a level is shown.
    ChangeLevelText();
    if (!scoreText) scoreText = ComponentOn<Text>(FindActive("ScoreNowText"), "Text");
    if (!scoreSlider) scoreSlider = ComponentOn<Slider>(FindActive("ScoreSlider"), "Slider");
    if (!skipAdBtnObj) {
        skipAdBtnObj = FindActive("AdSkipButton");
        if (skipAdBtnObj) skipAdBtnObj->SetActive(false);
    }
    if (!menuPanel) menuPanel = FindActive("MenuPanel");
    if (!hideMessageTextObj) hideMessageTextObj = FindActive("HideMessageText");
    if (!hideMessageText) hideMessageText = ComponentOn<Text>(hideMessageTextObj, "Text");
}

void UIController::FindLevelMenuObjects() {
    // The level menu: its page buttons and the thirty level buttons.
    if (!levelTypeFirst) levelTypeFirst = FindActive("Button(1-30)");
    if (!levelTypeFirstImage) levelTypeFirstImage = ComponentOn<Image>(levelTypeFirst, "Image");
    if (!levelTypeSecond) levelTypeSecond = FindActive("Button(31-60)");
    if (!levelTypeSecondImage) levelTypeSecondImage = ComponentOn<Image>(levelTypeSecond, "Image");
    if (!levelTypeSecondLock && levelTypeSecond) levelTypeSecondLock = levelTypeSecond->Child(1);
    if (!levelTypeThird) levelTypeThird = FindActive("Button(61-90)");
    if (!levelTypeThirdImage) levelTypeThirdImage = ComponentOn<Image>(levelTypeThird, "Image");
    if (!levelTypeThirdLock && levelTypeThird) levelTypeThirdLock = levelTypeThird->Child(1);
    // The level buttons are always looked up afresh.
    for (int i = 0; i < 30; ++i) {
        std::string name = "Button (" + std::to_string(i) + ")";
        GameObject* b = FindActive(name.c_str());
        // A missing button is stored as null instead of being left out, so the index in these
        // arrays stays equal to the button's number.
        levelChoseBtns[size_t(i)] = b;
        levelChoseBtnsText[size_t(i)] = TextOfChild<Text>(b, 0);
        levelChoseBtnsSilverLock[size_t(i)] = b ? b->Child(1) : nullptr;
        // Only the last five buttons have a gold lock: button 25 fills slot 0 and button 29 fills
        // slot 4.
        if (i >= 25) levelChoseBtnsGoldLock[size_t(i - 25)] = b ? b->Child(2) : nullptr;
        if (b && (!b->Child(1) || (i >= 25 && !b->Child(2))))
            Log::Error("UIController: " + b->Path() + " lacks its lock children");
    }
    // Hidden after the loop above, since buttons inside a hidden menu could no longer be found by
    // name.
    if (menuPanel) menuPanel->SetActive(false);
}

void UIController::FindScorePanelObjects() {
    // The result panel.
    if (!scorePanel) scorePanel = FindActive("ScorePanel");
    if (!levelInScoreText) levelInScoreText = ComponentOn<Text>(FindActive("levelInScoreText"), "Text");
    if (!scoreGotText) scoreGotText = ComponentOn<Text>(FindActive("ScoreGotText"), "Text");
    if (!scoreMaxText) scoreMaxText = ComponentOn<Text>(FindActive("ScoreMaxText"), "Text");
    if (!scorePanelAnimator) scorePanelAnimator = ComponentOn<Animator>(scorePanel, "Animator");
    if (!rewordAdBtnObj) {
        rewordAdBtnObj = FindActive("AdCoinButton");
        if (rewordAdBtnObj) rewordAdBtnObj->SetActive(false);
    }
    // The result panel is hidden only once its texts and its ad button have been looked up.
    if (scorePanel) scorePanel->SetActive(false);
    if (!animImage) {
        animImage = ComponentOn<Image>(FindActive("AnimImage"), "Image");
        if (animImage) animImage->gameObject->SetActive(false);
    }
}

void UIController::FindRestoreAndPolicyObjects() {
    // The restore button and the policy panels.
    if (!restoreBtnObj) restoreBtnObj = FindActive("RestoreButton");
    if (!restoreBtn) restoreBtn = ComponentOn<Button>(restoreBtnObj, "Button");
    if (!restoreText) restoreText = TextOfChild<Text>(restoreBtnObj, 0);
    if (!restoreStateText) restoreStateText = ComponentOn<Text>(FindActive("RestoreStateText"), "Text");
    if (!policyPanel) policyPanel = FindActive("PolicyPanel");
    if (!acceptPolicyBtn) acceptPolicyBtn = ComponentOn<Button>(FindActive("AcceptButton"), "Button");
    if (!acceptPollicyBtnText && acceptPolicyBtn)
        acceptPollicyBtnText = TextOfChild<Text>(acceptPolicyBtn->gameObject, 0);
    if (!privacyDataPanel) privacyDataPanel = FindActive("DataPanel");
    if (!GameDataPanel) GameDataPanel = FindActive("GameDataPanel");
    if (!policyToggle) policyToggle = ComponentOn<Toggle>(FindActive("AcceptToggle"), "Toggle");
    if (policyToggle) {
        Ref<UIController> self(this);
        Toggle* toggle = policyToggle;
        toggle->onValueChanged.push_back([self, toggle](bool) {
            if (auto* ui = self.Get()) ui->ToggleValueChanged(toggle);
        });
        // The listener hears later changes only, so the toggle's starting state is passed on once
        // by hand.
        PolicyToggleChanged(toggle->IsOn());
    }
}

void UIController::Load(const nlohmann::json& data, LoadContext& ctx) {
    animImageTimeHalf = data.value("animImageTimeHalf", animImageTimeHalf);
    animPanelTime = data.value("animPanelTime", animPanelTime);
    // References the scene sets itself (panels that start hidden cannot be found by name).
    auto ref = [&](const char* key, auto& field) {
        auto it = data.find(key);
        // An absent key leaves the field null, and the lookup by name in Awake can still fill it.
        if (it == data.end()) return;
        if (!it->is_string()) {
            Log::Error(ctx.source + ": UIController." + key + " should be an object path, got " + it->dump());
            return;
        }
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(field)>>;
        // The callback captures a member of this controller and a string literal, not locals of
        // Load, so it does not depend on Load's stack frame still being there.
        ctx.ResolveObject(*it, [&field, key](GameObject* o) {
            if constexpr (std::is_same_v<T, GameObject>) {
                field = o;
            } else {
                // A component field takes its own type from the named object: "animImage" names an
                // object and stores the Image on it.
                field = o->GetComponent<T>();
                if (!field)
                    Log::Error(std::string("UIController.") + key + ": " + o->Path() +
                               " lacks the component");
            }
        });
    };
    // Fields without a key here, such as scoreGotText or the level buttons, depend on the lookups
    // by name. A new key must match the name used in the scene data.
    ref("rewardCoinsPanel", rewardCoinsPanel);
    ref("rewardSkipPanel", rewardSkipPanel);
    ref("startGamePanel", startGamePanel);
    ref("leadboardButton", leadboardButton);
    ref("setPanel", setPanel);
    ref("purchasePanel", purchasePanel);
    ref("coinsNumText", coinsNumText);
    ref("selectBGImage", selectBGImage);
    ref("chooseBGBtn", chooseBGBtn);
    ref("levelText", levelText);
    ref("scoreText", scoreText);
    ref("scoreSlider", scoreSlider);
    ref("skipAdBtnObj", skipAdBtnObj);
    ref("menuPanel", menuPanel);
    ref("scorePanel", scorePanel);
    ref("animImage", animImage);
    ref("restoreBtnObj", restoreBtnObj);
    ref("restoreStateText", restoreStateText);
    ref("policyPanel", policyPanel);
    ref("privacyDataPanel", privacyDataPanel);
    ref("GameDataPanel", GameDataPanel);
    ref("policyToggle", policyToggle);
    ref("acceptPolicyBtn", acceptPolicyBtn);
}

void UIController::Dump(nlohmann::json& out) const {
    out["panelOpen"] = panelOpen;
    out["overlayShown"] = OverlayShown();
    out["LevelAdd"] = LevelAdd;
    // These four are delayed calls, the last being the overlay's second flip. The rebuild after a
    // failure is a routine and is reported separately below.
    for (const char* name : {"PlayGame", "NextGameLevel", "ResetGameLevel", "AnimImageActiveChange"})
        out["pending"][name] = IsInvoking(name);
    out["failedRoutine"] = IsRoutineRunning("MethodFailedCtrl");
}

void UIController::ClickButton(std::string btn) {
    AudioCtrl::Instance()->PlayClipOnce(1);
    // One level change at a time: a second "Next" would skip a level, and a rebuild
    // landing after another one could start a round on a level being replaced.
    bool changesLevel = btn == "Home" || btn == "Next" || btn == "Reset";
    // The refusal has to come before CoverWithOverlay: the overlay works by flips, so another flip
    // while it is up would uncover the level in the middle of the change.
    if (changesLevel && LevelChangePending()) {
        Log::Info("UIController: \"" + btn + "\" ignored: a level change is already on its way");
        return;
    }
    // A name other than the three still runs the overlay but changes no level.
    CoverWithOverlay();
    // Leaving a level by "Home" or "Next" may show an interstitial, unless the ads
    // were removed or the player is on the start panel (or, for "Next", still on
    // the first levels).
    bool noAds = PlayerData::ClearedAds() || Shown(startGamePanel);
    // "Home" works both ways: PlayGame opens the start panel from a level and closes it when it is
    // already open.
    if (btn == "Home") {
        if (noAds)
            ScheduleLevelChange("PlayGame");
        else
            RandomINTAdsShowByBtnChoose(true);
    } else if (btn == "Next") {
        if (noAds || PlayerData::LevelNowPlay() < PlayerData::ADS_START_LEVEL)
            ScheduleLevelChange("NextGameLevel");
        else
            RandomINTAdsShowByBtnChoose(false);
    } else if (btn == "Reset") {
        // A reset counts as one more try towards the skip offer, just as a failed round does in
        // JudedFailed.
        ShowOrNotAdSkipBtn(false);
        ScheduleLevelChange("ResetGameLevel");
    }
}

bool UIController::LevelChangePending() const {
    // The names must match those given to ScheduleLevelChange and StartRoutine. A new kind of
    // level change belongs here and in CancelLevelChanges, or it would slip past the lock.
    return IsInvoking("PlayGame") || IsInvoking("NextGameLevel") || IsInvoking("ResetGameLevel") ||
           IsRoutineRunning("MethodFailedCtrl");
}

bool UIController::ScheduleLevelChange(const char* method) {
    if (LevelChangePending()) {
        Log::Info(std::string("UIController: ") + method + " ignored: a level change is already on its way");
        return false;
    }
    // The round is over from the press: no verdict may land between it and the rebuild.
    if (PlayerData::IsStarting()) StopRound();
    // Timed against the overlay: after a press at 0 s and with a half time of 0.5 s, the level
    // changes at 0.5 s and the overlay goes at 1.0 s, so the swap happens out of sight.
    Invoke(method, animImageTimeHalf);
    return true;
}

void UIController::StopRound() { Round::Current().Stop(); }

void UIController::CancelLevelChanges() {
    // The overlay's second flip is not on this list, so an overlay already raised still comes down
    // on time.
    for (const char* method : {"PlayGame", "NextGameLevel", "ResetGameLevel"})
        CancelInvoke(method);
    if (IsRoutineRunning("MethodFailedCtrl")) StopRoutine("MethodFailedCtrl");
}

void UIController::RandomINTAdsShowByBtnChoose(bool isBack) {
    // Checked before the draw, so that no ad is requested for a change that ScheduleLevelChange
    // would then refuse.
    if (LevelChangePending()) {
        Log::Info("UIController: leaving the level is already on its way");
        return;
    }
    // One draw is held against a different limit for each way out: 30 asks for an ad on the way
    // home (up to 50) but not on the way to the next level (up to 25).
    int r = Random::Range(RANDOM_ADS_START, RANDOM_ADS_END);
    Log::Info("random= " + std::to_string(r));
    // The screen change does not wait for the ad: it happens behind it.
    if (isBack) {
        if (r <= RANDOM_ADS_BACK) ShowInterstitialScript::Instance()->ShowInterstitialAds();
        ScheduleLevelChange("PlayGame");
    } else {
        if (r <= RANDOM_ADS_NEXT) ShowInterstitialScript::Instance()->ShowInterstitialAds();
        ScheduleLevelChange("NextGameLevel");
    }
}

void UIController::PlayGame() {
    // The panel's state at this moment, half-way through the overlay, decides the direction.
    // Either way the level is rebuilt afterwards, so play starts on a fresh one and the start
    // panel lies over a fresh one.
    if (Shown(startGamePanel)) {
        SetShown(startGamePanel, false, "start panel");
        SetShown(menuPanel, false, "level menu");
        SetShown(scorePanel, false, "result panel");
        // This flag also answers DrawLineCtrl's question whether the field is covered; left true,
        // it would keep reporting the field as covered during play.
        panelOpen = false;
    } else {
        ShowStartPanel();
    }
    ResetGameLevel();
}

void UIController::ShowStartPanel() {
    SetShown(startGamePanel, true, "start panel");
    SetShown(leadboardButton, false, "leaderboard button");
    SetShown(menuPanel, false, "level menu");
    SetShown(scorePanel, false, "result panel");
    // Marks the field as covered, so lines are not meant for the level behind the start panel.
    panelOpen = true;
}

void UIController::ResetGameLevel() {
    Round::Current().Reset();
    ScorePanelActiveControll(false);
}

void UIController::NextGameLevel() {
    // The result panel is closed first, while the finished level is still the current one.
    ScorePanelActiveControll(false);
    ToNextLevel();
}

void UIController::ToNextLevel() { Round::Current().Next(); }

void UIController::StartGameLevel() {
    // A press during a running round is dropped without a log line, unlike the two refusals below.
    if (PlayerData::IsStarting()) return;
    // A round plays the level on screen: never one about to be replaced, nor one left empty.
    if (LevelChangePending()) {
        Log::Info("UIController: no round starts while the level is being rebuilt");
        return;
    }
    if (!JudgeCtrl::Instance()->LevelHasEmoj()) {
        Log::Info("UIController: level " + std::to_string(PlayerData::LevelNowPlay()) +
                  " has no emoji on screen; no round starts");
        return;
    }
    // The click sounds only once the checks have passed, so a refused start stays silent.
    AudioCtrl::Instance()->PlayClipOnce(1);
    Round::Current().Start();
    // Runs as a routine beside the round and keeps the opening picture for sharing later.
    StartRoutine("GetTexShot");
}

void UIController::JudedSuccess() {
    ScorePanelActiveControll(true); // reads the round's score, so before it is reset below
    Round::Current().AfterWin();
    AudioCtrl::Instance()->PlayClipOnce(3);
    ChangeLevelText();
    // A shared level's win opens nothing of the ninety.
    if (!SharedLevel::Active()) PlayerData::InitTotalData(false);
    PlayerData::SetPlayCount(1);
    // A win starts the count of tries in a row over, where a reset or a failure adds one.
    ShowOrNotAdSkipBtn(true);
    PopUpCotroller::Instance()->StartEventRatePopUp(false);
}

void UIController::JudedFailed() {
    // A rebuild already on its way replaces the level; a second one would cross it.
    if (LevelChangePending()) {
        Log::Info("UIController: a failure while the level is being rebuilt changes nothing");
        return;
    }
    ShowOrNotAdSkipBtn(false);
    AudioCtrl::Instance()->PlayClipOnce(4);
    // The loss is read now, ahead of the rebuild that follows half an overlay later.
    LossFeedback::Instance()->Show(Round::Current().Loss());
    CoverWithOverlay();
    // From here until the routine ends LevelChangePending is true, so presses that change the
    // level and new rounds are turned away.
    StartRoutine("MethodFailedCtrl");
}

Routine UIController::MethodFailedCtrl() {
    // Waits as long as the changes made through ScheduleLevelChange, so this rebuild also lands
    // while the overlay covers the level.
    co_await WaitSeconds(animImageTimeHalf);
    // The failed line stays as a ghost while the rebuilt level is tried again.
    Round::Current().RebuildAfterFailure();
}

void UIController::CoverWithOverlay() {
    // Both calls are the same flip, so the overlay ends hidden only if it was hidden at the start.
    // With the default half time of 0.5 s it stays up for 1 s.
    AnimImageActiveChange();
    Invoke("AnimImageActiveChange", 2 * animImageTimeHalf);
}

void UIController::AnimImageActiveChange() {
    if (!animImage) {
        Log::Error("UIController: the transition overlay \"AnimImage\" is missing");
        return;
    }
    GameObject* o = animImage->gameObject;
    // A flip rather than a set state: an odd number of calls leaves the overlay up, so each call
    // needs its partner.
    o->SetActive(!o->ActiveSelf());
}

void UIController::ChangeLevelText() {
    // The number goes in after the translation, so each language can place it where it belongs: on
    // level 7 the English text becomes "Level:7".
    SetLabel(levelText, SharedLevel::Active() ? Tr("Shared level") : Fill(Tr("Level:{n}"), "n", std::to_string(PlayerData::LevelNowPlay())), "level");
}

void UIController::ChangeScoreText(float score) { Round::Current().SetScore(score); }

void UIController::ShowScore(float score) {
    // The text shows whole points and the slider the exact value: 849.5 reads as 850 while the
    // slider stands at 849.5.
    SetLabel(scoreText, std::to_string(std::lround(score)), "score");
    if (scoreSlider)
        scoreSlider->SetValue(score);
    else
        Log::Error("UIController: the score slider is missing");
}

void UIController::SetPanelCtrl() {
    if (!setPanel) {
        Log::Error("UIController: the settings panel is missing");
        return;
    }
    setPanel->SetActive(!setPanel->ActiveSelf());
    // Closing ends here; what follows is for opening only.
    if (!setPanel->ActiveSelf()) return;
    // An earlier restore's message is hidden, so it does not look like the answer to something
    // done on this visit.
    if (restoreStateText) restoreStateText->gameObject->SetActive(false);
    AudioCtrl::Instance()->ChangeBGMSoundUISpriteWhenOpenSet();
}
