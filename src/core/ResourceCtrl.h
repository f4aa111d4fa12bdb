#pragma once
// Art shared by several parts of the game (set on the scene object) and the
// shared vocabularies: teleport channels, effect kinds, emoji tag names.
#include "core/Singleton.h"
#include "platform/Render.h"

#include <cstdint>
#include <string>

class ResourceCtrl : public Singleton<ResourceCtrl> {
  public:
    TWINKISS_SINGLETON_NAME(ResourceCtrl)

    enum class EtransitionTag : int32_t { A = 0, B = 1, C = 2, D = 3, E = 4 };
    enum class EparticleThings : int32_t {
        DestroyCry = 0,
        DestroySex = 1,
        ChangeToAngry = 2,
        ChangeToSmile = 3
    };

    // The six emoji tags, in this order; nothing fills or reads it.
    struct TagStruct {
        std::string EmojSmile, EmojAngry, EmojDull, EmojCry, EmojBoy, EmojGirl;
    };

    SpriteRef spriteArrowUp, spriteArrowDown, spriteArrowLeft, spriteArrowRight;
    const Template* particleCryDestroy = nullptr;
    const Template* particleSexDestroy = nullptr;
    const Template* particleChangeToSmile = nullptr;
    const Template* particleChangeToAngry = nullptr;

    void Awake() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;

    // Effect template and how long it lives; none and 0 for an unknown kind.
    void ChoseParticlePrefab(int particleThing, float& length, const Template*& obj) const;
};

// Letter of a channel ("A".."E").
const char* ChannelName(ResourceCtrl::EtransitionTag tag);
// The channel of a letter "B".."E"; anything else is channel A.
ResourceCtrl::EtransitionTag ChannelFromName(const std::string& tag);
