/*
 * Switches levels by updating the saved level and the line before asking for music and the level's
 * objects.
 */
#include "levels/SetLevelCtrl.h"

#include "audio/AudioCtrl.h"
#include "drawing/DrawLineCtrl.h"
#include "levels/XMLFileCtrl.h"
#include "progress/PlayerData.h"

TWINKISS_COMPONENT(SetLevelCtrl);

void SetLevelCtrl::Awake() { SingleModeWhenAwake(); }

void SetLevelCtrl::Start() { ShowLevelChosed(PlayerData::LevelNowPlay()); }

void SetLevelCtrl::ShowLevelChosed(int levelChosen) {
    int level = levelChosen;
    if (levelChosen != 0) {
        // Compared before SetLevelNowPlay overwrites the old number. Replaying the same level
        // keeps the ghost of the failed line; another level removes it.
        if (levelChosen != PlayerData::LevelNowPlay()) DrawLineCtrl::Instance()->ShowOldLineWhenFail(false);
        PlayerData::SetLevelNowPlay(levelChosen);
        DrawLineCtrl::Instance()->ResetDataLine();
    } else {
        level = PlayerData::LevelNowPlay();
    }
    if (level < 0 || level > LEVEL_MAX) return;
    AudioCtrl::Instance()->ChangeBGM();
    XMLFileCtrl::Instance()->LoadLevelDataXml(level);
}
