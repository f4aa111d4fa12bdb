#pragma once
// Sharing a picture of the game with an invitation text: through the share
// sheet to any app, to the Facebook app, or to Instagram. The picture is the one
// taken when the last round started, or the screen as it is now when no round
// has started yet.
#include "core/Singleton.h"
#include "platform/Render.h"

#include <string>

class SocialController : public Singleton<SocialController> {
  public:
    TWINKISS_SINGLETON_NAME(SocialController)

    static constexpr const char* SHARE_TITLE = "Twinkiss Share";
    static constexpr const char* SHARE_TEXT =
        "I'm playing a fun mini game: \"Twinkiss\". Come on! Let's play together!";
    static constexpr const char* FACEBOOK_PATTERN = "facebook.katana";
    std::string SHARE_URL_GOOGLEPLAY; // the store page (a setting)

    void Awake() override;
    void NativeSharingPost();
    void FaceBookQuickPost();
    void InstagramQuickPost();
    Routine PostMediaScreenshot();
    Routine PostFaceBookcreenshot();
    Routine PostInstagramScreenshot();
    // After a win: the replay of the won round, played on the screen and recorded as
    // a moving picture, to the share sheet once it ends (nothing when the player stops
    // it; a still of the screen where there is no round to replay).
    void ShareReplayPicture();
    // The share text with the store page address.
    std::string ShareText() const;

    TWINKISS_METHODS(SocialController, "NativeSharingPost", &SocialController::NativeSharingPost,
                     "FaceBookQuickPost", &SocialController::FaceBookQuickPost, "InstagramQuickPost",
                     &SocialController::InstagramQuickPost, "PostMediaScreenshot",
                     &SocialController::PostMediaScreenshot, "PostFaceBookcreenshot",
                     &SocialController::PostFaceBookcreenshot, "PostInstagramScreenshot",
                     &SocialController::PostInstagramScreenshot, "ShareReplayPicture",
                     &SocialController::ShareReplayPicture)

  private:
    enum class Target { Sheet, FaceBook, Instagram };
    // The three routines have one shape; only the share step differs.
    Routine PostScreenshot(Target target);
    void Share(Target target, const RenderSystem::Picture& picture);
};
