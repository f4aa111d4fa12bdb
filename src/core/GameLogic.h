#pragma once
// Prepares the stored progress when the game starts and saves it when it ends.
#include "core/Singleton.h"

class GameLogic : public Singleton<GameLogic> {
  public:
    TWINKISS_SINGLETON_NAME(GameLogic)
    void Awake() override;
    void OnDestroy() override;
};
