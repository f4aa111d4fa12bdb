/*
 * Breaks a pane once, during a running round, when a hit's impulse reaches strength. Awake fetches
 * the sound and the shard template; the collision handler then sends a dynamic breaker onward,
 * plays both effects and switches the pane's object off.
 */
#include "round/Glass.h"

#include "platform/Physics.h"
#include "platform/Resources.h"
#include "progress/PlayerData.h"
#include "round/ParticleCtrl.h"

TWINKISS_COMPONENT(Glass);

namespace {
constexpr float SHARDS_LIFE = 1.2f; // seconds the shards fly
}

void Glass::Awake() {
    crash = LoadClip("Audio/GlassBreak");
    shards = Resources::LoadTemplate("Prefab/ParticleGlassBreak");
}

void Glass::Load(const nlohmann::json& data, LoadContext&) {
    strength = data.value("strength", strength);
    keptSpeed = data.value("keptSpeed", keptSpeed);
}

void Glass::Dump(nlohmann::json& out) const {
    out["strength"] = strength;
    out["broken"] = broken;
}

bool Glass::SetSetting(const std::string& name, const std::string& text, std::string& why) {
    if (name == "Strength") return Positive(name, text, MAX_STRENGTH, strength, why);
    return Unknown(name, "Strength", why);
}

void Glass::OnCollisionEnter2D(const Collision2D& collision) {
    // An impulse equal to strength already breaks the pane: 3.5 does at the default. Before the
    // round starts no hit counts.
    if (broken || !PlayerData::IsStarting() || collision.impulse < strength) return;
    broken = true;
    // The pane stopped the breaker in this step; it goes on through instead.
    if (collision.other)
        if (auto* rb = collision.other->GetComponent<Rigidbody2D>(); rb && rb->Type() == BodyType::Dynamic) {
            Vec2 before = collision.relativeVelocity * -1.0f; // the pane itself does not move
            // A relativeVelocity of (-5, 0) means the breaker came in at (5, 0); with keptSpeed
            // 0.8 it leaves at (4, 0).
            rb->SetVelocity(before * keptSpeed);
        }
    if (auto* audio = AudioCtrl::Existing()) audio->PlayEffect(crash);
    if (auto* fx = ParticleCtrl::Existing(); fx && shards) fx->PlayEffect(*shards, gameObject->Position().XY(), SHARDS_LIFE);
    gameObject->SetActive(false);
}
