// The round-start capture kept for sharing, the share buttons and the screenshot file.
#include "platform/Log.h"
#include "platform/Random.h"
#include "screens/SocialController.h"
#include "screens/UIController.h"

#include <cstdio>
#include <ctime>

// Waits for the end of the frame, so that what is held is a fully drawn one.
// SocialController::PostScreenshot later develops it from texShot; without a render system texShot
// keeps what it had.
Routine UIController::GetTexShot() {
    co_await EndOfFrame();
    RenderSystem* render = RenderSystem::Current();
    if (!render) co_return; // nothing is drawn, so there is nothing to keep
    texShot = render->Hold();
}

void UIController::SocialSharing(std::string social) {
    if (social == "FaceBook")
        SocialController::Instance()->StartRoutine("PostFaceBookcreenshot");
    else if (social == "INS")
        SocialController::Instance()->StartRoutine("PostInstagramScreenshot");
}

// Fourteen digits of local time, then a random number padded to four (42 gives 0042), then ".png":
// 22 characters, well inside the buffer. SocialController::ShareReplayPicture cuts the last four
// characters to change the extension, so the ending must stay that long.
std::string UIController::ScreenShotFileName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[40];
    std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d%04d.png", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  Random::Range(0, 9999));
    return name;
}

bool UIController::SaveScreenShot(const RenderSystem::Picture& picture) {
    std::vector<uint8_t> png = EncodePng(picture);
    std::string name = ScreenShotFileName();
    // Stands when the encoder gives no bytes, since WriteFile is then skipped and cannot set the
    // error.
    std::string error = "the picture could not be encoded";
    if (png.empty() || !WriteFile(name, png, &error)) {
        Log::Warning("UIController: the screenshot " + name + " could not be written: " + error);
        return false;
    }
    Log::Info("Screenshot saved as " + name);
    return true;
}
