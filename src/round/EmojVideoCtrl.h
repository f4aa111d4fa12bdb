#pragma once
// Drives an emoji's face animation: the face kind from its tag, the moving
// flag during a round, and a short idle clip after ten seconds without a touch.
#include "platform/Animation.h"
#include "platform/Behaviour.h"

class EmojVideoCtrl : public Behaviour {
  public:
    const char* TypeName() const override { return "EmojVideoCtrl"; }
    static constexpr float STAYING_TIME = 10;
    Ref<Animator> emojAnimator;

    void Awake() override;
    void Start() override;
    void Update() override;

    void ChangeEmojAnimatorClipsWhileTagChanged(std::string tag);
    void ChangeVideoToMoving(bool moving);
    void StayLongToChangeAnimator(bool reStart);
    void ChangeClipLongStayingStart();
    void ChangeClipLongStayingBack();

    TWINKISS_METHODS(EmojVideoCtrl, "ChangeEmojAnimatorClipsWhileTagChanged",
                     &EmojVideoCtrl::ChangeEmojAnimatorClipsWhileTagChanged, "ChangeVideoToMoving",
                     &EmojVideoCtrl::ChangeVideoToMoving, "StayLongToChangeAnimator",
                     &EmojVideoCtrl::StayLongToChangeAnimator, "ChangeClipLongStayingStart",
                     &EmojVideoCtrl::ChangeClipLongStayingStart, "ChangeClipLongStayingBack",
                     &EmojVideoCtrl::ChangeClipLongStayingBack)
};
