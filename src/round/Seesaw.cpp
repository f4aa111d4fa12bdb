/*
 * Pins a plank by its hinge, with tilt limits when both settings were given, and keeps its child
 * "Stand" upright below it. SetSetting has to come before Start, because Start is where the limits
 * reach the hinge.
 */
#include "round/Seesaw.h"

#include "platform/Joints.h"
#include "platform/Log.h"

TWINKISS_COMPONENT(Seesaw);

bool Seesaw::SetSetting(const std::string& name, const std::string& text, std::string& why) {
    // The two ranges, -80 to 0 and 0 to 80, meet only at 0, so equal limits can only be 0 and 0. A
    // refused text leaves its flag false, and Start then treats that angle as not given.
    if (name == "MinAngle") {
        minGiven = Number(name, text, -MAX_TIP, 0, minAngle, why);
        return minGiven;
    }
    if (name == "MaxAngle") {
        maxGiven = Number(name, text, 0, MAX_TIP, maxAngle, why);
        return maxGiven;
    }
    return Unknown(name, "MinAngle, MaxAngle", why);
}

void Seesaw::Start() {
    auto* hinge = gameObject->GetComponent<HingeJoint2D>();
    if (!hinge) {
        Log::Error(gameObject->Path() + ": a seesaw without a HingeJoint2D does not turn on its pin");
        return;
    }
    if (minGiven != maxGiven)
        Log::Warning(gameObject->Path() + ": a seesaw's limits need both MinAngle and MaxAngle; it tips freely");
    else if (minGiven && minAngle == maxAngle)
        Log::Warning(gameObject->Path() + ": a seesaw limited to one angle would never tip; it tips freely");
    else if (minGiven)
        limited = hinge->SetLimits(minAngle, maxAngle);
    hinge->Connect();
}

void Seesaw::FixedUpdate() {
    // A world made anew (or a body rebuilt) drops the pin: put it back.
    if (auto* hinge = gameObject->GetComponent<HingeJoint2D>()) hinge->Connect();
}

void Seesaw::Update() {
    // The stand under the pin stays upright while the plank tips.
    GameObject* stand = gameObject->FindChild("Stand");
    if (!stand) return;
    constexpr float STAND_DROP = 0.22f;
    Vec3 p = gameObject->Position();
    Vec3 want{p.x, p.y - STAND_DROP, p.z};
    // As a child of the plank the stand is carried along when it tips, so its place and rotation
    // are put back each frame, and written only when they differ.
    if (!(stand->Position() == want)) stand->SetPosition(want);
    if (!(stand->Rotation() == Quat::Identity())) stand->SetRotation(Quat::Identity());
}

void Seesaw::Dump(nlohmann::json& out) const {
    out["limited"] = limited;
    if (limited) out["limits"] = {minAngle, maxAngle};
}
