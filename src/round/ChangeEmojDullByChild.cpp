/*
 * Turns a dull parent into a smiling or angry one when another emoji touches this object's
 * trigger. ChangeDullFace() retags the parent, messages it to switch its animation and plays an
 * effect at this object's position. Enter and stay events both lead there, but a retagged parent
 * fails the "EmojDull" check.
 */
#include "round/ChangeEmojDullByChild.h"

#include "core/ResourceCtrl.h"
#include "platform/Physics.h"
#include "round/ParticleCtrl.h"

TWINKISS_COMPONENT(ChangeEmojDullByChild);

void ChangeEmojDullByChild::Awake() { parentEmoj = gameObject->Parent(); }

void ChangeEmojDullByChild::ChangeDullFace(Collider2D* collision) {
    GameObject* parent = parentEmoj.Get();
    if (!parent || !collision || !collision->gameObject) return;
    if (parent->Tag() != "EmojDull") return;
    GameObject* obj = collision->gameObject;
    if (obj->Name().find("Emoj") == std::string::npos) return;
    GameObject* objParent = obj->Parent();
    // A collider on a child object also counts through its parent's tag, though the child's own
    // name must contain "Emoj".
    auto tagged = [&](const char* tag) {
        return obj->Tag() == tag || (objParent && objParent->Tag() == tag);
    };
    const Vec2 here = gameObject->Position().XY();
    if (tagged("EmojSmile")) {
        parent->SetTag("EmojSmile");
        parent->SendMessage("ChangeEmojAnimatorClipsWhileTagChanged", std::string("EmojSmile"));
        ParticleCtrl::Instance()->PlayParticle(int(ResourceCtrl::EparticleThings::ChangeToSmile), here);
    }
    if (tagged("EmojAngry")) {
        parent->SetTag("EmojAngry");
        parent->SendMessage("ChangeEmojAnimatorClipsWhileTagChanged", std::string("EmojAngry"));
        ParticleCtrl::Instance()->PlayParticle(int(ResourceCtrl::EparticleThings::ChangeToAngry), here);
    }
}
