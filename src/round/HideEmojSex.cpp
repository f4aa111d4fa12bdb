/*
 * Hides emoji that touch, with a sound and an effect. In a boy and girl pair each side's handler
 * hides the other, while a crying emoji hides both itself and its partner. Once touchedCouple is
 * set, the object takes no further partner until ChangeTouchedCouple(false) is called.
 */
#include "round/HideEmojSex.h"

#include "audio/AudioCtrl.h"
#include "core/ResourceCtrl.h"
#include "platform/Log.h"
#include "round/ParticleCtrl.h"

TWINKISS_COMPONENT(HideEmojSex);

void HideEmojSex::OnCollisionEnter2D(const Collision2D& collision) {
    GameObject* other = collision.other;
    if (!other) return;
    const std::string& mine = Tag();
    const std::string otherTag = other->Tag();
    if (((otherTag == "EmojBoy" && mine == "EmojGirl") || (otherTag == "EmojGirl" && mine == "EmojBoy")) &&
        !touchedCouple) {
        other->SetActive(false);
        touchedCouple = true;
        // Only the girl's side plays the effect, so a pair does not get it twice.
        if (mine == "EmojGirl")
            DisableOneEmoj(int(ResourceCtrl::EparticleThings::DestroySex), gameObject->Position().XY());
    }
    Log::Info("collision=" + other->Name() + "tag=" + otherTag);
    if (otherTag.find("Emoj") != std::string::npos && Tag() == "EmojCry" && !touchedCouple) {
        touchedCouple = true;
        other->SetActive(false);
        gameObject->SetActive(false);
        DisableOneEmoj(int(ResourceCtrl::EparticleThings::DestroyCry), gameObject->Position().XY());
    }
}

void HideEmojSex::DisableOneEmoj(int things, Vec2 pos) {
    AudioCtrl::Instance()->PlayClipOnce(2);
    ParticleCtrl::Instance()->PlayParticle(things, pos);
}
