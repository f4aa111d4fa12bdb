/*
 * Turns a held round picture, the current screen or a recorded replay into something to share, and
 * passes it to the sharing service with the invitation text. The still routes all run through
 * PostScreenshot, which waits for a drawn frame, and then Share, which encodes it and picks the
 * service call. The replay route instead hangs two callbacks on Replay and shares only from the
 * end callback.
 */
#include "screens/SocialController.h"

#include "platform/Log.h"
#include "platform/Sharing.h"
#include "screens/Replay.h"
#include "screens/ReplayPicture.h"
#include "screens/UIController.h"
#include "services/PopUpCotroller.h"

TWINKISS_COMPONENT(SocialController);

void SocialController::Awake() {
    SingleModeWhenAwake();
    // An address already set by the time this runs is kept.
    if (SHARE_URL_GOOGLEPLAY.empty()) SHARE_URL_GOOGLEPLAY = StorePageUrl();
}

std::string SocialController::ShareText() const {
    return std::string(SHARE_TEXT) + " " + SHARE_URL_GOOGLEPLAY;
}

void SocialController::NativeSharingPost() { StartRoutine("PostMediaScreenshot"); }
void SocialController::FaceBookQuickPost() { StartRoutine("PostFaceBookcreenshot"); }
void SocialController::InstagramQuickPost() { StartRoutine("PostInstagramScreenshot"); }

Routine SocialController::PostMediaScreenshot() { return PostScreenshot(Target::Sheet); }
Routine SocialController::PostFaceBookcreenshot() { return PostScreenshot(Target::FaceBook); }
Routine SocialController::PostInstagramScreenshot() { return PostScreenshot(Target::Instagram); }

void SocialController::ShareReplayPicture() {
    Replay* replay = Replay::Instance();
    if (replay->Running() || !Replay::Possible()) {
        Log::Info("SocialController: no won round to replay; the screen is shared as a still");
        NativeSharingPost();
        return;
    }
    // Both callbacks own the recording: Replay clears onFrame before it calls onEnd, and the
    // frames must outlive that.
    auto recording = std::make_shared<ReplayPicture>();
    replay->onFrame = [recording](float seconds) { recording->Frame(seconds); };
    replay->onEnd = [recording, self = Ref<SocialController>(this)](bool whole) {
        if (!whole) {
            Log::Info("SocialController: the replay was stopped; nothing is shared");
            return;
        }
        std::vector<uint8_t> bytes = recording->Finish();
        // The replay can outlast this component, so the reference is looked up again here.
        SocialController* social = self.Get();
        if (bytes.empty() || !social) {
            Log::Warning("SocialController: the replay's picture could not be made; nothing is shared");
            return;
        }
        std::string name = UIController::ScreenShotFileName();
        // Swaps the four characters of ".png" for the moving picture's extension.
        name = name.substr(0, name.size() - 4) + MovingPicture::EXTENSION;
        Log::Info("SocialController: the replay's picture, " + std::to_string(recording->Frames()) + " frames, " +
                  std::to_string(bytes.size()) + " bytes");
        Services::Sharing().ShareSheet(SHARE_TITLE, social->ShareText(),
                                       {std::move(bytes), name, recording->Width(), recording->Height(), MovingPicture::MIME}, "");
    };
    // A refused start never reaches Replay::Finish, which would clear the callbacks; left in
    // place, they would record and share a later, ordinary replay.
    if (!replay->ReplayWonRound()) {
        replay->onFrame = nullptr;
        replay->onEnd = nullptr;
    }
}

Routine SocialController::PostScreenshot(Target target) {
    UIController* ui = UIController::Instance();
    // Taken before the wait, so a round starting meanwhile, which replaces texShot, does not
    // change the picture chosen here.
    auto shot = ui->texShot;
    // With no held picture the live screen is captured, so this has to come before the frame is
    // drawn.
    if (!shot) ui->SetPanelCtrl();
    co_await EndOfFrame();
    RenderSystem* render = RenderSystem::Current();
    if (!render) {
        Log::Warning("SocialController: nothing is drawn, so there is no picture to share");
        co_return;
    }
    Share(target, shot ? render->Develop(*shot) : render->Capture());
}

void SocialController::Share(Target target, const RenderSystem::Picture& picture) {
    SharePicture shared{EncodePng(picture), UIController::ScreenShotFileName(), picture.width,
                        picture.height};
    if (shared.bytes.empty()) {
        Log::Warning("SocialController: the picture could not be encoded; nothing is shared");
        return;
    }
    ShareService& sharing = Services::Sharing();
    switch (target) {
    case Target::Sheet:
        sharing.ShareSheet(SHARE_TITLE, ShareText(), shared, "");
        break;
    case Target::FaceBook:
        sharing.ShareSheet(SHARE_TITLE, ShareText(), shared, FACEBOOK_PATTERN);
        break;
    case Target::Instagram:
        sharing.ShareInstagram(shared, ShareText());
        break;
    }
}
