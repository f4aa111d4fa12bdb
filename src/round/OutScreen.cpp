/*
 * Decides what it means when a body is no longer visible. During a round, an active face of the
 * listed kinds reports a loss to JudgeCtrl, while an angry one may complete a win. The object is
 * destroyed afterwards in either case, and outside a round that is all that happens.
 */
#include "round/OutScreen.h"

#include "platform/Log.h"
#include "progress/PlayerData.h"
#include "platform/Physics.h"
#include "round/JudgeCtrl.h"
#include "round/Round.h"

TWINKISS_COMPONENT(OutScreen);

void OutScreen::Awake() {
    haveArrowChild = gameObject->ChildCount() > 0;
    if (haveArrowChild) childArrow = gameObject->Child(0);
}

void OutScreen::Update() {
    if (!haveArrowChild || !PlayerData::IsStarting()) return;
    // A child turns with its parent, so the rotation is reset each frame while the body rolls.
    if (GameObject* arrow = childArrow.Get()) arrow->SetRotation(Quat::Identity());
}

void OutScreen::OnBecameInvisible() {
    if (PlayerData::IsStarting()) {
        const std::string& tag = Tag();
        const bool active = gameObject->ActiveSelf();
        if (tag == "EmojDull" || tag == "EmojSmile" || tag == "EmojBoy" || tag == "EmojGirl" ||
            tag == "EmojCry") {
            if (active) {
                Log::Info("OutScreen: " + Name() + " (" + tag + ") left the screen");
                const Vec3 at = gameObject->Position();
                LossCause cause{true, Vec2{at.x, at.y}, {}, tag};
                if (auto* rb = gameObject->GetComponent<Rigidbody2D>()) cause.heading = rb->Velocity();
                // The cause must be noted before the verdict, because a failure is delivered
                // within the next call.
                Round::Current().NoteLoss(cause);
                JudgeCtrl::Instance()->SendMessageAfterJudged(false);
            }
        } else if (tag == "EmojAngry") {
            // Switched off first so that it does not count itself below. Any sibling still active,
            // even a wall, prevents the immediate win and leaves the decision to the judge's
            // sampling.
            gameObject->SetActive(false);
            GameObject* parent = gameObject->Parent();
            bool anyActive = false;
            if (parent)
                for (auto* c : parent->Children())
                    if (c->ActiveSelf()) {
                        anyActive = true;
                        break;
                    }
            if (!anyActive) JudgeCtrl::Instance()->SendMessageAfterJudged(true);
        }
    }
    Scene::Current().Destroy(gameObject);
}

void OutScreen::JudgeWhenOut(GameObject* outObj) {
    if (!PlayerData::IsStarting()) return;
    if (!outObj) return;
    const std::string& tag = outObj->Tag();
    if (tag == "EmojSmile" || tag == "EmojDull" || tag == "EmojBoy" || tag == "EmojGirl")
        JudgeCtrl::Instance()->SendMessageAfterJudged(false);
    else
        outObj->SetActive(false);
}
