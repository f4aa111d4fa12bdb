#pragma once
// The sensing area around a dull face: a smiling emoji coming near makes it
// smile, an angry one makes it angry. Reacts once; the new tag is for good.
#include "platform/Behaviour.h"

class ChangeEmojDullByChild : public Behaviour {
  public:
    const char* TypeName() const override { return "ChangeEmojDullByChild"; }
    ObjectRef parentEmoj;

    void Awake() override;
    void OnTriggerEnter2D(Collider2D* other) override { ChangeDullFace(other); }
    void OnTriggerStay2D(Collider2D* other) override { ChangeDullFace(other); }
    void ChangeDullFace(Collider2D* collision);
};
