/*
 * Holds the channel of one teleport exit and offers it through TeleportChannel, where IsExit tells
 * it from an entrance. The channel starts as A, Load may replace it from the template's data and
 * the setters can change it later. Dump writes its name under the key that Load reads.
 */
#pragma once
// A teleport exit: bodies entering an entrance of its channel arrive here.
#include "core/ResourceCtrl.h"
#include "levels/TeleportChannel.h"
#include "platform/Behaviour.h"

class SceneTransitionDestination : public Behaviour, public TeleportChannel {
  public:
    const char* TypeName() const override { return "SceneTransitionDestination"; }
    ResourceCtrl::EtransitionTag destinationTag = ResourceCtrl::EtransitionTag::A;
    ResourceCtrl::EtransitionTag DestinationTag() const { return destinationTag; }
    void SetDestinationTag(ResourceCtrl::EtransitionTag tag) { destinationTag = tag; }
    ResourceCtrl::EtransitionTag Channel() const override { return destinationTag; }
    void SetChannel(ResourceCtrl::EtransitionTag tag) override { destinationTag = tag; }
    bool IsExit() const override { return true; }

    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override { out["destinationTag"] = ChannelName(destinationTag); }
};
