// The level menu of UIController: three pages of thirty level buttons with their
// locks and stars, and the five hidden levels opened by riddles.
#include "audio/AudioCtrl.h"
#include "levels/SharedLevel.h"
#include "platform/Log.h"
#include "progress/PlayerData.h"
#include "round/Round.h"
#include "screens/LevelMenuMarks.h"
#include "screens/Stars.h"
#include "screens/UIController.h"

#include <algorithm>

namespace {
constexpr int LEVELS_PER_PAGE = 30;
constexpr int FIRST_HIDDEN_BUTTON = 25;

int PageOfLevel(int level) { return (level - 1) / LEVELS_PER_PAGE + 1; }
} // namespace

int UIController::PagesAllowed() {
    // The page count is derived from the unlocked level; a value outside 1..3
    // is read as the nearest page count that exists.
    return std::clamp(PlayerData::AllowThreeBtn(), 1, 3);
}

bool UIController::MenuHeadingShown() const {
    if (!menuPanel) return false;
    // While a change is pending its target counts: the panel may have been hidden at once meanwhile.
    return IsRoutineRunning("PanelActive") ? menuPanelTarget : menuPanel->ActiveSelf();
}

void UIController::MenuPanelActiveControll(bool show) {
    if (!menuPanel) {
        Log::Error("UIController: the level menu \"MenuPanel\" is missing");
        return;
    }
    if (show) {
        HideMessageTextInvisable();
        ChangeLevelTypeBtnLocking();
        ChoseLevelsForThree(PageOfLevel(std::max(PlayerData::LevelNowPlay(), 1)));
    }
    // Compared with where the menu is heading, not where it is: a second close
    // press during the closing animation must not flip it back open.
    if (show == MenuHeadingShown()) return;
    AnimUIChange(!show, menuPanel);
    panelOpen = show;
    if (IsRoutineRunning("PanelActive"))
        StopRoutine("PanelActive"); // reversed before the pending change: the menu stays as it is
    else
        StartRoutine("PanelActive", menuPanel);
}

void UIController::ChangeLevelTypeBtnLocking() {
    int pages = PagesAllowed();
    SetShown(levelTypeSecondLock, pages < 2, "page 2 lock");
    SetShown(levelTypeThirdLock, pages < 3, "page 3 lock");
}

void UIController::ChoseLevelsForThree(int levelStartOrder) {
    if (PagesAllowed() < levelStartOrder) {
        LevelMenuMarks::LockedPress(levelStartOrder == 2 ? levelTypeSecond : levelStartOrder == 3 ? levelTypeThird : nullptr);
        return;
    }
    Image* pages[3] = {levelTypeFirstImage, levelTypeSecondImage, levelTypeThirdImage};
    if (levelStartOrder >= 1 && levelStartOrder <= 3) {
        for (int p = 0; p < 3; ++p)
            if (pages[p]) pages[p]->color = p + 1 == levelStartOrder ? threeClicked : threeUnClicked;
        LevelAdd = (levelStartOrder - 1) * LEVELS_PER_PAGE;
    }
    ChangeThirtyBtnText(LevelAdd);
}

void UIController::ChangeThirtyBtnText(int levelAddNum) {
    int max = PlayerData::LevelMax();
    bool hiddenPage = levelAddNum == 2 * LEVELS_PER_PAGE;
    for (int i = 0; i < PlayerData::HIDDEN_LEVEL_COUNT; ++i) {
        int level = PlayerData::FIRST_HIDDEN_LEVEL + i;
        bool locked = !hiddenPage || PlayerData::ReadHideLevelLockingState(level) == 0;
        if (hiddenPage)
            SetShown(levelChoseBtnsSilverLock[size_t(FIRST_HIDDEN_BUTTON + i)], locked, "silver lock");
        SetShown(levelChoseBtnsGoldLock[size_t(i)], hiddenPage && locked, "gold lock");
    }
    for (int i = 0; i < LEVELS_PER_PAGE; ++i) {
        int n = levelAddNum + i + 1;
        SetLabel(levelChoseBtnsText[size_t(i)], std::to_string(n), "level button");
        if (n <= max)
            SetShown(levelChoseBtnsSilverLock[size_t(i)], false, "silver lock");
        else if (n <= PlayerData::LAST_REGULAR_LEVEL)
            SetShown(levelChoseBtnsSilverLock[size_t(i)], true, "silver lock");
        GameObject* lock = levelChoseBtnsSilverLock[size_t(i)];
        ShowButtonStars(i, lock && lock->ActiveSelf() ? 0 : Stars::OfLevel(n));
    }
}

bool UIController::HiddenLevelRiddleSolved(int level) {
    switch (level) {
    case 86:
        Log::Info("86statepart= " + std::string(PlayerData::hideStatePart86 ? "True" : "False"));
        return PlayerData::hideStatePart86;
    case 87:
        return AudioCtrl::Instance()->IsAllAudioInSilence();
    case 88:
        return PlayerData::hideStatePart88;
    case 89:
        return PlayerData::LevelNowPlay() == 68;
    case 90: {
        int open = 0;
        for (int l = 86; l <= 89; ++l)
            open += PlayerData::ReadHideLevelLockingState(l);
        return open == 4;
    }
    default:
        return false;
    }
}

void UIController::ChoseLevelByBtn(int btnNum) {
    // Only the thirty buttons of a page exist; anything else would index past the hints.
    if (btnNum < 1 || btnNum > LEVELS_PER_PAGE) {
        Log::Warning("UIController: there is no level button " + std::to_string(btnNum));
        return;
    }
    int n = btnNum + LevelAdd;
    GameObject* pressed = levelChoseBtns[size_t(btnNum - 1)];
    if (n <= PlayerData::LAST_REGULAR_LEVEL) {
        if (n <= PlayerData::LevelMax())
            PlayChosenLevel(n);
        else
            LevelMenuMarks::LockedPress(pressed);
        return;
    }
    if (PlayerData::LevelMax() != PlayerData::LAST_REGULAR_LEVEL) {
        LevelMenuMarks::LockedPress(pressed);
        return;
    }
    if (PlayerData::ReadHideLevelLockingState(n) == 1) {
        PlayChosenLevel(n);
        return;
    }
    if (HiddenLevelRiddleSolved(n)) {
        PlayerData::SaveHideLevelLockingState(1, n);
        PlayChosenLevel(n);
        return;
    }
    LevelMenuMarks::LockedPress(pressed);
    // The hint stays for three seconds after the last failed press.
    if (IsInvoking("HideMessageTextInvisable")) CancelInvoke("HideMessageTextInvisable");
    Invoke("HideMessageTextInvisable", HIDE_MESSAGE_TIME);
    SetShown(hideMessageTextObj, true, "hint");
    Log::Info("btnNum" + std::to_string(n));
    SetLabel(hideMessageText, PlayerData::hideMessage[size_t(n - PlayerData::FIRST_HIDDEN_LEVEL)], "hint");
}

void UIController::PlayChosenLevel(int level) {
    // The level change on its way wins: a second one would skip past the chosen level.
    if (LevelChangePending()) {
        Log::Info("UIController: level " + std::to_string(level) +
                  " not chosen: a level change is already on its way");
        return;
    }
    ShowOrNotAdSkipBtn(true);
    AudioCtrl::Instance()->PlayClipOnce(1);
    MenuPanelActiveControll(false);
    SharedLevel::Leave(); // a level of the menu, even the current one, is one of the ninety
    Round::Current().Load(level);
    // Picked from the menu over the start panel: the start panel goes as "Play" takes
    // it away, and the chosen level is the one played.
    if (Shown(startGamePanel)) {
        CoverWithOverlay();
        ScheduleLevelChange("PlayGame");
    }
}

void UIController::HideMessageTextInvisable() { SetShown(hideMessageTextObj, false, "hint"); }

void UIController::AnimUIChange(bool outAnim, GameObject* panel) {
    auto* animator = panel ? panel->GetComponent<Animator>() : nullptr;
    if (!animator) {
        Log::Error("UIController: " + (panel ? panel->Path() : std::string("a missing panel")) +
                   " has no animator; it changes without its animation");
        return;
    }
    animator->SetBool("out", outAnim);
}

Routine UIController::PanelActive(GameObject* panel) {
    ObjectRef ref(panel);
    if (!panel) co_return;
    bool target = !panel->ActiveSelf();
    if (panel == menuPanel) menuPanelTarget = target;
    if (target)
        co_await NextFrame();
    else
        co_await WaitSeconds(animPanelTime);
    // Set, not flipped: if something hid the panel at once meanwhile (Home), it stays hidden.
    if (GameObject* p = ref.Get()) p->SetActive(target);
}
