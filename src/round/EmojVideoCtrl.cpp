/*
 * Feeds an emoji's animator with its face kind, a moving flag and an idle flag. The idle flag runs
 * in a timer loop: StayLongToChangeAnimator() arms the wait, ChangeClipLongStayingStart() raises
 * the flag, and ChangeClipLongStayingBack() lowers it 0.1 s later and arms the next wait.
 */
#include "round/EmojVideoCtrl.h"

#include "platform/Input.h"

TWINKISS_COMPONENT(EmojVideoCtrl);

namespace {
// The position in the list is the number sent to the animator, "EmojDull" being 0 and "EmojGirl"
// 5, so the order must not change. Other tags give -1 and leave the face as it is.
int FaceKind(const std::string& tag) {
    static const char* kinds[] = {"EmojDull", "EmojSmile", "EmojAngry", "EmojCry", "EmojBoy", "EmojGirl"};
    for (int k = 0; k < 6; ++k)
        if (tag == kinds[k]) return k;
    return -1;
}
} // namespace

void EmojVideoCtrl::Awake() {
    if (!emojAnimator) emojAnimator = gameObject->GetComponent<Animator>();
    ChangeEmojAnimatorClipsWhileTagChanged("AnimStart");
}

void EmojVideoCtrl::Start() { StayLongToChangeAnimator(true); }

void EmojVideoCtrl::Update() {
    if (Input::TouchCount() == 1 && Input::GetTouch(0).phase == TouchPhase::Began)
        StayLongToChangeAnimator(true);
}

void EmojVideoCtrl::ChangeEmojAnimatorClipsWhileTagChanged(std::string tag) {
    // "AnimStart" stands for the object's own current tag.
    if (tag == "AnimStart") tag = Tag();
    int kind = FaceKind(tag);
    if (kind < 0) return;
    if (Animator* a = emojAnimator.Get()) a->SetInteger("startEmojAnim", kind);
}

void EmojVideoCtrl::ChangeVideoToMoving(bool moving) {
    if (Animator* a = emojAnimator.Get()) a->SetBool("moving", moving);
}

void EmojVideoCtrl::StayLongToChangeAnimator(bool reStart) {
    Animator* a = emojAnimator.Get();
    if (reStart && a && a->GetBool("longStaying")) a->SetBool("longStaying", false);
    // Cancelling first means a touch restarts the wait instead of adding a second one.
    CancelInvoke("ChangeClipLongStayingStart");
    Invoke("ChangeClipLongStayingStart", STAYING_TIME);
}

void EmojVideoCtrl::ChangeClipLongStayingStart() {
    if (Animator* a = emojAnimator.Get()) a->SetBool("longStaying", true);
    Invoke("ChangeClipLongStayingBack", 0.1f);
}

void EmojVideoCtrl::ChangeClipLongStayingBack() {
    if (Animator* a = emojAnimator.Get()) a->SetBool("longStaying", false);
    StayLongToChangeAnimator(true);
}
