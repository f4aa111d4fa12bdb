#include "round/Mover.h"

#include "platform/Physics.h"
#include "platform/Time.h"
#include "progress/PlayerData.h"

#include <cmath>
#include <numbers>

TWINKISS_COMPONENT(Mover);

bool Mover::SetSetting(const std::string& name, const std::string& text, std::string& why) {
    if (name == "Offset") {
        if (!Pair(name, text, MAX_OFFSET, offset, why)) return false;
        if (offset == Vec2{}) {
            why = "Offset 0,0 would not move";
            return false;
        }
        return true;
    }
    if (name == "Period") return Number(name, text, MIN_PERIOD, MAX_PERIOD, period, why);
    return Unknown(name, "Offset, Period", why);
}

Vec2 Mover::PathAt(double t) const {
    // 0 at the start, 1 at the far end half a period later: eased like a pendulum.
    double phase = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t / double(period));
    return start + offset * float(phase);
}

void Mover::Start() {
    start = gameObject->Position().XY();
    started = true;
    if (GameObject* ghost = gameObject->FindChild("Turn")) {
        Vec3 p = gameObject->Position();
        ghost->SetPosition(Vec3{p.x + offset.x, p.y + offset.y, p.z});
    }
}

void Mover::FixedUpdate() {
    auto* rb = gameObject->GetComponent<Rigidbody2D>();
    if (!rb || !started) return;
    if (!rb->Simulated() || !PlayerData::IsStarting()) {
        if (!(rb->Velocity() == Vec2{})) rb->SetVelocity({});
        return;
    }
    // The step's velocity lands the body exactly on the path: the same steps give
    // the same motion, whatever the frame rate.
    if (GameObject* ghost = gameObject->FindChild("Turn"); ghost && ghost->ActiveSelf())
        ghost->SetActive(false); // a plan for before the round; now the wall itself shows it
    const float dt = Time::FixedDeltaTime();
    time += dt;
    Vec2 now = gameObject->Position().XY();
    rb->SetVelocity((PathAt(time) - now) * (1.0f / dt));
}

void Mover::Dump(nlohmann::json& out) const {
    out["offset"] = {offset.x, offset.y};
    out["period"] = period;
    out["time"] = time;
}
