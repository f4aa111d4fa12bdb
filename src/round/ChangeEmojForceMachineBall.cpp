/*
 * Hands a colliding emoji the push direction of this machine. Awake() builds the vectors from
 * forceScale and Start() picks one of them, with the matching arrow sprite, from the object's
 * name, so scale and name must be set before these run. FixedUpdate() holds the machine upright,
 * and leaving the view destroys it.
 */
#include "round/ChangeEmojForceMachineBall.h"

#include "core/ResourceCtrl.h"
#include "platform/Physics.h"

TWINKISS_COMPONENT(ChangeEmojForceMachineBall);

void ChangeEmojForceMachineBall::Load(const nlohmann::json& data, LoadContext& ctx) {
    forceScale = data.value("forceScale", forceScale);
}

void ChangeEmojForceMachineBall::Dump(nlohmann::json& out) const {
    out["force"] = Json::From(force);
    out["machineTag"] = machineTag;
    out["forceScale"] = forceScale;
}

void ChangeEmojForceMachineBall::Awake() {
    forceUp = {0, forceScale};
    forceDown = {0, -forceScale};
    forceLeft = {-forceScale, 0};
    forceRight = {forceScale, 0};
    forceNone = {0, 0};
}

void ChangeEmojForceMachineBall::Start() {
    machineTag = Name();
    ResourceCtrl* res = ResourceCtrl::Instance();
    // The word may stand anywhere in the name and the first hit wins, so a name with both UP and
    // LEFT counts as UP.
    auto has = [&](const char* word) { return machineTag.find(word) != std::string::npos; };
    if (has("UP")) {
        force = forceUp, spriteForce = res->spriteArrowUp;
    } else if (has("DOWN")) {
        force = forceDown, spriteForce = res->spriteArrowDown;
    } else if (has("LEFT")) {
        force = forceLeft, spriteForce = res->spriteArrowLeft;
    } else if (has("RIGHT")) {
        force = forceRight, spriteForce = res->spriteArrowRight;
    } else {
        // A machine without a direction word takes away the push and the arrow sprite of an emoji
        // that hits it.
        force = Vec3(forceNone), spriteForce = nullptr;
    }
}

void ChangeEmojForceMachineBall::OnCollisionEnter2D(const Collision2D& collision) {
    GameObject* other = collision.other;
    if (!other || other->Tag().find("Emoj") == std::string::npos) return;
    // The force stays on the emoji after the contact ends, until something overwrites it.
    if (auto* cf = other->GetComponent<ConstantForce2D>()) cf->force = {force.x, force.y};
    if (GameObject* arrow = other->Child(0))
        if (auto* sr = arrow->GetComponent<SpriteRenderer>()) sr->sprite = spriteForce;
}

void ChangeEmojForceMachineBall::AddForceToMachine() {
    if (!gameObject->GetComponent<ConstantForce2D>()) return;
    if (auto* rb = gameObject->GetComponent<Rigidbody2D>()) rb->SetSimulated(true);
}

void ChangeEmojForceMachineBall::FixedUpdate() {
    // A rolling machine never turns; an upright one is left alone (no needless pose writes).
    if (!(gameObject->Rotation() == Quat::Identity())) gameObject->SetRotation(Quat::Identity());
}

void ChangeEmojForceMachineBall::OnBecameInvisible() { Scene::Current().Destroy(gameObject); }
