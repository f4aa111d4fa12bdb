/*
 * Carries a round from release to result. StartJudging sets the starting flag, frees the level
 * root's children and starts a repeating check that compares their positions with the previous
 * sample. Once nothing watched moves, the check hands its result to SendMessageAfterJudged, which
 * OutScreen calls too. A loss is delivered at once, a win one second later through JudgeSuccess,
 * so a loss or a stop in between can still withdraw it.
 */
#include "round/JudgeCtrl.h"

#include "levels/SetLevelCtrl.h"
#include "platform/Animation.h"
#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "progress/PlayerData.h"
#include "round/ChangeEmojForceMachineBall.h"
#include "round/EmojVideoCtrl.h"
#include "round/Mover.h"
#include "round/Round.h"

TWINKISS_COMPONENT(JudgeCtrl);

namespace {
bool IsEmoj(const std::string& tag) { return tag.find("Emoj") != std::string::npos; }

// False also for an object without an animator or without the "moving" parameter, not just for a
// face at rest.
bool MovingParameter(GameObject* obj) {
    auto* anim = obj->GetComponent<Animator>();
    return anim && anim->HasParameter("moving") && anim->GetBool("moving");
}
} // namespace

void JudgeCtrl::Awake() {
    SingleModeWhenAwake();
    if (!SetLevelCtrl) {
        if (auto* switcher = Scene::Current().FindObjectOfType<::SetLevelCtrl>())
            SetLevelCtrl = switcher->gameObject;
    }
    // The probes look the judge up on each query instead of capturing this, so they answer false
    // when there is none.
    Inspect::Register("judgePending", [] {
        auto* j = JudgeCtrl::Existing();
        return j && j->IsInvoking("isAllEmojStatic");
    });
    Inspect::Register("successPending", [] {
        auto* j = JudgeCtrl::Existing();
        return j && j->IsInvoking("JudgeSuccess");
    });
}

void JudgeCtrl::Load(const nlohmann::json& data, LoadContext& ctx) {
    maxDistance = data.value("maxDistance", maxDistance);
    if (auto it = data.find("SetLevelCtrl"); it != data.end() && it->is_string())
        ctx.ResolveObject(*it, [this](GameObject* o) { SetLevelCtrl = o; });
}

void JudgeCtrl::Dump(nlohmann::json& out) const {
    out["maxDistance"] = maxDistance;
    out["judgePending"] = IsInvoking("isAllEmojStatic");
    out["successPending"] = IsInvoking("JudgeSuccess");
    out["bef"] = bef;
    out["levelHasEmoj"] = levelHasEmoj;
}

// Looks the root up again whenever the reference is empty, so callers need no set-up order but
// must still handle null.
GameObject* JudgeCtrl::LevelRoot() {
    if (!SetLevelCtrl) {
        if (auto* switcher = Scene::Current().FindObjectOfType<::SetLevelCtrl>())
            SetLevelCtrl = switcher->gameObject;
    }
    return SetLevelCtrl.Get();
}

void JudgeCtrl::StartJudging(bool startJudging) {
    ChangeVideo("ChangeVideoToMoving", startJudging);
    PlayerData::SetIsStarting(startJudging);
    if (startJudging) {
        // Taken at the start because emojis can vanish during play: a level emptied by the round
        // can still be won, one that began empty cannot.
        levelHasEmoj = LevelHasEmoj();
        SetStateOfAllChildObj(true);
        InvokeRepeating("isAllEmojStatic", 0.3f, 0.1f);
    } else {
        CancelInvoke("isAllEmojStatic");
        // A level that is left never reports a win afterwards.
        if (IsInvoking("JudgeSuccess")) {
            CancelInvoke("JudgeSuccess");
            Log::Info("Judge: pending success withdrawn (judging stopped)");
        }
    }
}

bool JudgeCtrl::LevelHasEmoj() {
    GameObject* root = LevelRoot();
    if (!root) return false;
    for (GameObject* c : root->Children())
        if (!c->IsDestroyPending() && c->ActiveSelf() && c->Name().find("Emoj") != std::string::npos)
            return true;
    return false;
}

// Simulation is switched on for each child with a body, even one without a collider. The judging
// argument only decides whether force machines also get their push.
void JudgeCtrl::SetStateOfAllChildObj(bool judging) {
    GameObject* root = LevelRoot();
    if (!root) {
        Log::Error("JudgeCtrl: no level root to release");
        return;
    }
    auto kids = root->Children();
    for (GameObject* c : kids) {
        if (auto* rb = c->GetComponent<Rigidbody2D>()) rb->SetSimulated(true);
        auto* col = c->GetComponent<Collider2D>();
        if (!col) continue;
        const std::string& tag = c->Tag();
        if (IsEmoj(tag) || tag == "MachineWall" || tag == "MachineChange")
            col->SetTrigger(false);
        else if (tag == "MachineTransition")
            col->SetTrigger(true);
        if (tag == "MachineChange" && judging) {
            if (auto* m = c->GetComponent<ChangeEmojForceMachineBall>()) m->Call("AddForceToMachine");
        }
    }
}

void JudgeCtrl::isAllEmojStatic() {
    GameObject* root = LevelRoot();
    if (!root) return;
    now = root->ChildCount();
    nowObj = root->Children();
    nowObjPos.resize(size_t(now));
    for (int i = 0; i < now; ++i)
        nowObjPos[size_t(i)] = nowObj[size_t(i)]->Position();
    // Starts at all children and drops by one for each that rests or is not watched; zero means
    // the round can be decided. With 2 walls and 3 faces, one of them rolling, it ends at 1.
    int counter = now;
    // Samples are paired by index, which only works while the child count is unchanged. When it
    // goes from 6 to 5, this pass just stores the new positions and the comparison waits for the
    // next one.
    if (now == bef) {
        // Movers never rest; a face that moved exactly as one did is carried by it and
        // rests as far as the round is concerned.
        std::vector<Vec3> carried;
        for (int i = 0; i < now; ++i)
            if (nowObj[size_t(i)]->GetComponent<Mover>())
                carried.push_back(nowObjPos[size_t(i)] - befObjPos[size_t(i)]);
        auto isCarried = [&](Vec3 moved) {
            // If a mover and the face on it both shifted by (0.05, 0), the difference is zero and
            // the face counts as resting.
            for (Vec3 m : carried)
                if ((moved - m).SqrLength() <= maxDistance) return true;
            return false;
        };
        for (int i = 0; i < now; ++i) {
            GameObject* c = nowObj[size_t(i)];
            const std::string& tag = c->Tag();
            if (IsEmoj(tag) || tag == "MachineChange") {
                // This is a squared length, so the default maxDistance of 1e-6 allows 0.001 units
                // between samples, about 0.01 units per second.
                float d = (befObjPos[size_t(i)] - nowObjPos[size_t(i)]).SqrLength();
                if (d <= maxDistance || isCarried(nowObjPos[size_t(i)] - befObjPos[size_t(i)])) {
                    --counter;
                    // The message goes out only when the animator disagrees with the motion, so a
                    // resting face is not told again at every sample.
                    if (IsEmoj(tag) && MovingParameter(c)) c->SendMessage("ChangeVideoToMoving", false);
                } else if (IsEmoj(tag) && !MovingParameter(c)) {
                    c->SendMessage("ChangeVideoToMoving", true);
                }
            } else {
                --counter;
            }
        }
        if (counter == 0 && PlayerData::IsStarting()) {
            if (!levelHasEmoj) {
                Log::Error("Judge: level " + std::to_string(PlayerData::LevelNowPlay()) +
                           " has no emoji; a level with nothing to solve is not won");
                SendMessageAfterJudged(false);
                return;
            }
            bool failed = false;
            // The name says that a child is an emoji, the tag what it is now: a dull face retagged
            // "EmojSmile" passes. Inactive children are skipped, so vanished emojis do not lose
            // the round; one active emoji with another tag does.
            for (GameObject* c : root->Children())
                if (c->ActiveSelf() && c->Tag() != "EmojSmile" &&
                    c->Name().find("Emoj") != std::string::npos) {
                    failed = true;
                    const Vec3 p = c->Position();
                    Round::Current().NoteLoss({false, {p.x, p.y}, {}, c->Tag()});
                    break;
                }
            SendMessageAfterJudged(!failed);
            return;
        }
    }
    // Reached only without a verdict; this sample becomes the one the next check compares with.
    bef = now;
    befObjPos = nowObjPos;
}

// Either verdict ends the sampling first, so the check cannot report the same rest again.
void JudgeCtrl::SendMessageAfterJudged(bool successed) {
    CancelInvoke("isAllEmojStatic");
    ChangeVideo("ChangeVideoToMoving", false);
    if (successed) {
        // One win per round: a second success report while one is pending changes nothing.
        if (IsInvoking("JudgeSuccess")) {
            Log::Info("Judge: success (already pending)");
            return;
        }
        Log::Info("Judge: success");
        Round::Current().Decided(true);
        // The starting flag stays set during this second, so a face that leaves the screen
        // meanwhile still reaches the failure branch, which cancels the call.
        Invoke("JudgeSuccess", 1.0f);
    } else {
        // A lost round is never also reported as won.
        if (IsInvoking("JudgeSuccess")) {
            CancelInvoke("JudgeSuccess");
            Log::Info("Judge: pending success withdrawn");
        }
        Log::Info("Judge: failure");
        // Cleared before Deliver, so whatever reacts to the result already sees the round as over.
        PlayerData::SetIsStarting(false);
        Round::Current().Decided(false);
        Round::Current().Deliver(false);
    }
}

void JudgeCtrl::JudgeSuccess() {
    PlayerData::SetIsStarting(false);
    Log::Info("Judge: success delivered");
    Round::Current().Deliver(true);
}

void JudgeCtrl::ChangeVideo(const std::string& stateName, bool value) {
    // Components that are disabled or on inactive objects are passed over, so hidden faces keep
    // their animator state.
    for (EmojVideoCtrl* v : Scene::Current().FindObjectsOfType<EmojVideoCtrl>()) {
        if (!v->IsActiveAndEnabled()) continue;
        v->gameObject->SendMessage(stateName, value);
    }
}
