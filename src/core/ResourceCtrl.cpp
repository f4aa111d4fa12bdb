/*
 * Keeps the arrow sprites and particle templates that the scene data names by path, and hands out
 * a template with its lifetime for an effect number. Load fills the fields, and Dump and
 * ChoseParticlePrefab read them. Two free functions turn teleport channels into letters and back,
 * both falling back to A.
 */
#include "core/ResourceCtrl.h"

#include "platform/Resources.h"

TWINKISS_COMPONENT(ResourceCtrl);

void ResourceCtrl::Awake() { SingleModeWhenAwake(); }

// A missing key leaves its field untouched; a key whose value is not a string throws from the JSON
// library.
void ResourceCtrl::Load(const nlohmann::json& data, LoadContext& ctx) {
    auto sprite = [&](const char* key, SpriteRef& out) {
        if (data.contains(key)) out = LoadSprite(data[key].get<std::string>());
    };
    auto tpl = [&](const char* key, const Template*& out) {
        if (data.contains(key)) out = Resources::LoadTemplate(data[key].get<std::string>());
    };
    sprite("spriteArrowUp", spriteArrowUp);
    sprite("spriteArrowDown", spriteArrowDown);
    sprite("spriteArrowLeft", spriteArrowLeft);
    sprite("spriteArrowRight", spriteArrowRight);
    tpl("particleCryDestroy", particleCryDestroy);
    tpl("particleSexDestroy", particleSexDestroy);
    tpl("particleChangeToSmile", particleChangeToSmile);
    tpl("particleChangeToAngry", particleChangeToAngry);
}

void ResourceCtrl::Dump(nlohmann::json& out) const {
    auto name = [](const SpriteRef& s) { return s ? nlohmann::json(s->path) : nlohmann::json(); };
    auto tname = [](const Template* t) { return t ? nlohmann::json(t->path) : nlohmann::json(); };
    out["spriteArrowUp"] = name(spriteArrowUp);
    out["spriteArrowDown"] = name(spriteArrowDown);
    out["spriteArrowLeft"] = name(spriteArrowLeft);
    out["spriteArrowRight"] = name(spriteArrowRight);
    out["particleCryDestroy"] = tname(particleCryDestroy);
    out["particleSexDestroy"] = tname(particleSexDestroy);
    out["particleChangeToSmile"] = tname(particleChangeToSmile);
    out["particleChangeToAngry"] = tname(particleChangeToAngry);
}

// Both outputs are written on every path. A known kind whose template was not set gives a null
// template with a length above 0, so test the pointer and not the length.
void ResourceCtrl::ChoseParticlePrefab(int particleThing, float& length, const Template*& obj) const {
    switch (particleThing) {
    case int(EparticleThings::DestroyCry):
        obj = particleCryDestroy;
        length = 1.5f;
        return;
    case int(EparticleThings::DestroySex):
        obj = particleSexDestroy;
        length = 1.5f;
        return;
    case int(EparticleThings::ChangeToAngry):
        obj = particleChangeToAngry;
        length = 1.0f;
        return;
    case int(EparticleThings::ChangeToSmile):
        obj = particleChangeToSmile;
        length = 1.5f;
        return;
    default:
        obj = nullptr;
        length = 0;
        return;
    }
}

const char* ChannelName(ResourceCtrl::EtransitionTag tag) {
    // The order must follow the enum's values, as the tag is used as the index; a tag cast from 7
    // gives "A".
    static const char* names[] = {"A", "B", "C", "D", "E"};
    int i = int(tag);
    return i >= 0 && i < 5 ? names[i] : "A";
}

// The match is exact, so "b" or an empty string gives channel A.
ResourceCtrl::EtransitionTag ChannelFromName(const std::string& tag) {
    using T = ResourceCtrl::EtransitionTag;
    if (tag == "B") return T::B;
    if (tag == "C") return T::C;
    if (tag == "D") return T::D;
    if (tag == "E") return T::E;
    return T::A;
}
