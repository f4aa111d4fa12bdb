#pragma once
// The level switch the screens use: records the level being played, clears the
// player's line when needed, picks the music and has the level built.
#include "core/Singleton.h"

#include <functional>

class SetLevelCtrl : public Singleton<SetLevelCtrl> {
  public:
    TWINKISS_SINGLETON_NAME(SetLevelCtrl)

    int LEVEL_MAX = 90;

    void Awake() override;
    void Start() override;

    // 0 rebuilds the current level and leaves the line alone.
    void ShowLevelChosed(int levelChosen);
    // Told the level number each time a level is built, whoever asked (the screens'
    // level text follows it).
    static inline std::function<void(int)> onLevelShown;

    TWINKISS_METHODS(SetLevelCtrl, "ShowLevelChosed", &SetLevelCtrl::ShowLevelChosed)
};
