#pragma once
// The judge: runs a round from its start to its verdict. Releases the level's
// bodies, samples their positions every 0.1 s and decides once everything
// rests; every verdict (also the off-screen ones) passes through here.
#include "core/Singleton.h"

#include <vector>

class JudgeCtrl : public Singleton<JudgeCtrl> {
  public:
    TWINKISS_SINGLETON_NAME(JudgeCtrl)

    float maxDistance = 1e-6f;
    ObjectRef SetLevelCtrl; // the level root
    std::vector<GameObject*> nowObj;
    std::vector<Vec3> befObjPos, nowObjPos;
    int bef = 0, now = 0;
    // Whether the level held an emoji body when the round started: a level without
    // one has nothing to solve and is never won.
    bool levelHasEmoj = false;

    void Awake() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;

    void StartJudging(bool startJudging);
    // The level on screen holds an emoji body (shown, and not on its way out with a rebuild).
    bool LevelHasEmoj();
    void SetStateOfAllChildObj(bool judging);
    void isAllEmojStatic();
    void SendMessageAfterJudged(bool successed);
    void JudgeSuccess();
    void ChangeVideo(const std::string& stateName, bool value);

    TWINKISS_METHODS(JudgeCtrl, "StartJudging", &JudgeCtrl::StartJudging, "isAllEmojStatic",
                     &JudgeCtrl::isAllEmojStatic, "SendMessageAfterJudged",
                     &JudgeCtrl::SendMessageAfterJudged, "JudgeSuccess", &JudgeCtrl::JudgeSuccess)

  private:
    GameObject* LevelRoot();
};
