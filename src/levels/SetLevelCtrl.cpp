/*
 * Switches the level being played: it records the choice, resets the drawn line, changes the
 * music, then builds either the open shared level or the numbered one from the level file.
 */
#include "levels/SetLevelCtrl.h"

#include "audio/AudioCtrl.h"
#include "drawing/DrawLineCtrl.h"
#include "levels/SharedLevel.h"
#include "levels/XMLFileCtrl.h"
#include "progress/PlayerData.h"

TWINKISS_COMPONENT(SetLevelCtrl);

void SetLevelCtrl::Awake() { SingleModeWhenAwake(); }

void SetLevelCtrl::Start() { ShowLevelChosed(PlayerData::LevelNowPlay()); }

void SetLevelCtrl::ShowLevelChosed(int levelChosen) {
    int level = levelChosen;
    // Worked out before SetLevelNowPlay below, after which the two numbers would be equal and a
    // shared level would never be left.
    const bool another = levelChosen != 0 && levelChosen != PlayerData::LevelNowPlay();
    if (levelChosen != 0) {
        if (levelChosen != PlayerData::LevelNowPlay()) DrawLineCtrl::Instance()->ShowOldLineWhenFail(false);
        PlayerData::SetLevelNowPlay(levelChosen);
        DrawLineCtrl::Instance()->ResetDataLine();
    } else {
        level = PlayerData::LevelNowPlay();
    }
    if (level < 0 || level > LEVEL_MAX) return;
    AudioCtrl::Instance()->ChangeBGM();
    // An open shared level stands in for the current level; choosing another leaves it.
    if (another) SharedLevel::Leave();
    if (SharedLevel::Active()) {
        std::string refused = SharedLevel::Build();
        if (refused.empty()) return;
        // Build has already closed the refused level, so control falls through and the numbered
        // level is loaded in its place.
        SharedLevel::ReportRefusal("the level cannot be played: " + refused);
    }
    XMLFileCtrl::Instance()->LoadLevelDataXml(level);
    if (onLevelShown) onLevelShown(level);
}
