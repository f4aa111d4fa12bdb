/*
 * Turns a hard enough hit into a counted bounce, a sound and a short squash. OnCollisionEnter2D
 * filters the hit and restarts the Squash routine, which reshapes only the child "Pad", frame by
 * frame, until squashTime has passed.
 */
#include "round/Bouncer.h"

#include "platform/Time.h"

TWINKISS_COMPONENT(Bouncer);

void Bouncer::Awake() { boing = LoadClip("Audio/Boing"); }

void Bouncer::Load(const nlohmann::json& data, LoadContext&) {
    squash = data.value("squash", squash);
    squashTime = data.value("squashTime", squashTime);
    quietImpulse = data.value("quietImpulse", quietImpulse);
}

void Bouncer::Dump(nlohmann::json& out) const { out["bounces"] = bounces; }

void Bouncer::OnCollisionEnter2D(const Collision2D& collision) {
    if (collision.impulse < quietImpulse) return;
    ++bounces;
    if (auto* audio = AudioCtrl::Existing()) audio->PlayEffect(boing);
    // A second hit during a squash starts it over, so two routines never write the pad's scale at
    // once.
    StopRoutine("Squash");
    StartRoutine("Squash", Squash());
}

Routine Bouncer::Squash() {
    // The pad's picture (child "Pad") flattens towards its base and springs back.
    GameObject* pad = gameObject->FindChild("Pad");
    if (!pad) co_return;
    const float t0 = float(Time::Now());
    for (;;) {
        float k = (float(Time::Now()) - t0) / squashTime;
        if (k >= 1) break;
        // With squash 0.55, halfway (k = 0.5) gives h = 0.55 + 0.45 * 0.25 = 0.6625, a width of
        // 1.135 and a drop of about 0.05.
        float h = squash + (1 - squash) * k * k; // flattest at once, easing back
        pad->SetLocalScale(Vec3{1.0f + (1 - h) * 0.4f, h, 1});
        pad->SetLocalPosition(Vec3{0, -(1 - h) * 0.5f * PAD_HEIGHT, 0});
        co_await NextFrame();
    }
    pad->SetLocalScale(Vec3{1, 1, 1});
    pad->SetLocalPosition(Vec3{0, 0, 0});
}
