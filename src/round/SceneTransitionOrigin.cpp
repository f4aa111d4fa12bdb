/*
 * Hands an emoji that enters the trigger to ObjectTeleporter with this entrance's channel, and
 * keeps it upright by a repeating call. OnTriggerEnter2D stores the body and zeroes the counter
 * that RotateStaticEmoj uses to end the repetition.
 */
#include "round/SceneTransitionOrigin.h"

#include "platform/Physics.h"
#include "round/ObjectTeleporter.h"

TWINKISS_COMPONENT(SceneTransitionOrigin);

void SceneTransitionOrigin::Load(const nlohmann::json& data, LoadContext& ctx) {
    // The template's channel; the level file usually overrides it.
    if (auto it = data.find("originTag"); it != data.end() && it->is_string())
        originTag = ChannelFromName(it->get<std::string>());
}

void SceneTransitionOrigin::Dump(nlohmann::json& out) const {
    out["originTag"] = ChannelName(originTag);
    out["i"] = i;
}

void SceneTransitionOrigin::OnTriggerEnter2D(Collider2D* other) {
    if (!other || !other->gameObject) return;
    GameObject* body = other->gameObject;
    if (body->Tag().find("Emoj") == std::string::npos) return;
    emojTran = body;
    i = 0;
    InvokeRepeating("RotateStaticEmoj", 0, 0.1f);
    ObjectTeleporter::Teleport(body, originTag);
}

void SceneTransitionOrigin::RotateStaticEmoj() {
    ++i;
    // Calls 1 to 10 set the rotation and the 11th cancels, so at 0.1 s apart the hold lasts about
    // a second.
    if (i > 10) {
        CancelInvoke("RotateStaticEmoj");
        return;
    }
    if (GameObject* body = emojTran.Get()) body->SetRotation(Quat::Identity());
}
