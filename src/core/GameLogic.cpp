#include "core/GameLogic.h"

#include "platform/Log.h"
#include "progress/PlayerData.h"

TWINKISS_COMPONENT(GameLogic);

void GameLogic::Awake() {
    SingleModeWhenAwake();
    // The key must be in place before anything reads the store.
    PlayerData::SetNewCryptoKey();
    PlayerData::SetDataValueAwaking();
}

void GameLogic::OnDestroy() {
    PlayerData::Save();
    Log::Info("save Data by Qev.");
}
