/*
 * Keeps the level menu's buttons in step with their lock objects: Update repaints them each frame
 * and moves the pulsing mark to the level being played. LockedPress is static and finds the live
 * component itself; it plays the knock and records which button shakes and where it rests, and
 * later Updates do the moving. The lock objects are only read here, so whoever switches them
 * decides what looks locked.
 */
#include "screens/LevelMenuMarks.h"

#include "audio/AudioCtrl.h"
#include "levels/SharedLevel.h"
#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "progress/PlayerData.h"
#include "screens/UIController.h"

#include <cmath>

TWINKISS_COMPONENT(LevelMenuMarks);

namespace {
constexpr const char* LOCKED_PICTURE = "Sprites/UI/ButtonRoundLocked";
constexpr float PI = 3.14159265f;

LevelMenuMarks* Live() { return Scene::Current().FindObjectOfType<LevelMenuMarks>(); }

// Either lock is enough; a button lacking both children counts as open.
bool Locked(GameObject* button) {
    for (const char* lock : {"SilverLock", "GoldLock"})
        if (GameObject* l = button->FindChild(lock); l && l->ActiveSelf()) return true;
    return false;
}
} // namespace

void LevelMenuMarks::Awake() {
    knock = LoadClip("Audio/LockedTap");
    lockedPicture = LoadSprite(LOCKED_PICTURE);
    // Looks the component up on each query instead of capturing this, so the callback holds no
    // pointer that could outlive it.
    Inspect::Register("currentLevelMark", [] {
        LevelMenuMarks* m = Live();
        return nlohmann::json(m ? m->markedLevel : 0);
    });
    // The locks stand in the middle of their buttons, large enough to read at a glance.
    if (auto* ui = UIController::Existing())
        for (GameObject* b : ui->levelChoseBtns) {
            if (!b) continue;
            for (const char* lock : {"SilverLock", "GoldLock"})
                if (GameObject* l = b->FindChild(lock))
                    if (auto* rt = l->GetComponent<RectTransform>()) {
                        rt->anchoredPosition = {0, 6};
                        rt->sizeDelta = {68, 68};
                    }
        }
}

void LevelMenuMarks::Dump(nlohmann::json& out) const { out["shaking"] = shakeLeft > 0; }

void LevelMenuMarks::LockedPress(GameObject* pressed) {
    LevelMenuMarks* marks = Live();
    if (!marks || !pressed) return;
    if (auto* audio = AudioCtrl::Existing()) audio->PlayEffect(marks->knock);
    // Put the last button back before reading the new rest position: pressing the same button
    // mid-shake would otherwise store a displaced spot as its home.
    if (GameObject* was = marks->shaking.Get(); was && marks->shakeLeft > 0)
        if (auto* rt = was->GetComponent<RectTransform>()) rt->anchoredPosition = marks->shakingHome;
    auto* rt = pressed->GetComponent<RectTransform>();
    if (!rt) return;
    marks->shaking = pressed;
    marks->shakingHome = rt->anchoredPosition;
    marks->shakeLeft = marks->shakeTime;
    Log::Info("LevelMenuMarks: " + pressed->Name() + " is locked");
}

void LevelMenuMarks::Update() {
    t += Time::DeltaTime();
    Mark();
    Shake();
}

void LevelMenuMarks::Mark() {
    auto* ui = UIController::Existing();
    if (!ui) return;
    // -1 matches no button, since the level numbers compared below start at 1.
    const int current = SharedLevel::Active() ? -1 : PlayerData::LevelNowPlay();
    GameObject* mark = gameObject->FindChild("Card/LevelGrid/CurrentLevelMark");
    bool marked = false;
    markedLevel = 0;
    for (int i = 0; i < 30; ++i) {
        GameObject* b = ui->levelChoseBtns[size_t(i)];
        if (!b) continue;
        const bool locked = Locked(b);
        if (auto* img = b->GetComponent<Image>()) {
            // The open look is taken from the first button with an image, before the next line can
            // overwrite it, and then serves all thirty.
            if (!openPicture) openPicture = img->sprite, openColor = img->color;
            img->sprite = locked ? lockedPicture : openPicture;
            img->color = locked ? Color{1, 1, 1, 1} : openColor;
        }
        // Only the alpha changes, so the number's text and tint survive for when the level opens.
        if (Text* label = ui->levelChoseBtnsText[size_t(i)]) label->color.a = locked ? 0.0f : 1.0f;
        // With LevelAdd at 30, the button at i = 4 stands for level 35.
        if (mark && ui->LevelAdd + i + 1 == current && !locked) {
            auto* from = b->GetComponent<RectTransform>();
            auto* to = mark->GetComponent<RectTransform>();
            if (from && to) to->anchoredPosition = from->anchoredPosition + Vec2{0, 14};
            marked = true;
            markedLevel = current;
        }
    }
    if (mark) {
        if (mark->ActiveSelf() != marked) mark->SetActive(marked);
        const float s = 1 + 0.05f * std::sin(t * 2 * PI * 0.9f);
        mark->SetLocalScale({s, s, 1});
    }
}

void LevelMenuMarks::Shake() {
    if (shakeLeft <= 0) return;
    // Counted down before the button is looked up, so the shake runs out even if the button is
    // gone.
    shakeLeft -= Time::DeltaTime();
    GameObject* o = shaking.Get();
    auto* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt) return;
    // k falls from 1 to 0, shrinking the swing as it goes: halfway, k = 0.5 and the sine of 3.5 PI
    // is -1, so the button sits 7 units left of home.
    const float k = std::max(0.0f, shakeLeft) / shakeTime;
    rt->anchoredPosition = shakingHome + Vec2{14 * k * std::sin((1 - k) * 7 * PI), 0};
    if (shakeLeft <= 0) rt->anchoredPosition = shakingHome;
}
