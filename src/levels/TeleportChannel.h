#pragma once
// A teleport entrance or exit as the level file sees it: the piece's channel,
// set from the level's TransTag (the pieces themselves live in round/).
#include "core/ResourceCtrl.h"

class TeleportChannel {
  public:
    virtual ~TeleportChannel() = default;
    virtual ResourceCtrl::EtransitionTag Channel() const = 0;
    virtual void SetChannel(ResourceCtrl::EtransitionTag tag) = 0;
    virtual bool IsExit() const = 0;
};
