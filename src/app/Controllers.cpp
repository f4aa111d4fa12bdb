#include "app/Controllers.h"

#include "audio/AudioCtrl.h"
#include "core/CameraCtrl.h"
#include "core/GameLogic.h"
#include "core/ResourceCtrl.h"
#include "drawing/DrawLineCtrl.h"
#include "levels/SetLevelCtrl.h"
#include "levels/XMLFileCtrl.h"
#include "round/AddForceCtrl.h"
#include "round/JudgeCtrl.h"
#include "round/ObjectTeleporter.h"
#include "round/ParticleCtrl.h"
#include "screens/HintOffer.h"
#include "screens/LossFeedback.h"
#include "screens/PurchaseCtrl.h"
#include "screens/Replay.h"
#include "screens/SocialController.h"
#include "screens/TutorialHand.h"
#include "screens/UIController.h"
#include "screens/WinSequence.h"
#include "screens/editor/LevelEditor.h"
#include "services/LeadboardController.h"
#include "services/MyAppStart.h"
#include "services/PopUpCotroller.h"
#include "services/ShowInterstitialScript.h"
#include "services/ShowRewardedVideoScript.h"

void OwnTheControllers(ControllerOwner& owner) {
    // The store first (everything reads the progress), then shared art, sound and
    // the camera; the round's controllers; the ad services; the level loader before
    // its switcher; the line; the screens (the round's feedback, the editor, the
    // screen controller); the services the screens talk to. At exit
    // the screens go first and the store is saved last.
    owner.Add<GameLogic>();
    owner.Add<ResourceCtrl>();
    owner.Add<AudioCtrl>();
    owner.Add<CameraCtrl>();
    owner.Add<AddForceCtrl>();
    owner.Add<JudgeCtrl>();
    owner.Add<ParticleCtrl>();
    owner.Add<ObjectTeleporter>();
    owner.Add<PurchaseCtrl>();
    owner.Add<MyAppStart>();
    owner.Add<ShowInterstitialScript>();
    owner.Add<ShowRewardedVideoScript>();
    owner.Add<XMLFileCtrl>();
    owner.Add<SetLevelCtrl>();
    owner.Add<DrawLineCtrl>();
    owner.Add<HintOffer>();
    owner.Add<Replay>();
    owner.Add<LevelEditor>();
    owner.Add<UIController>();
    owner.Add<SocialController>();
    owner.Add<PopUpCotroller>();
    owner.Add<LeadboardController>();
}
