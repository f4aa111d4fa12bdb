#include "screens/ReplayPicture.h"

#include "platform/Log.h"

#include <cmath>

void ReplayPicture::Frame(float seconds) {
    // Due on a steady beat of the replay's own time: a late frame takes its beat's
    // place, so the picture plays at the replay's speed whatever the frame rate.
    const int ms = int(std::lround(seconds * 1000));
    const int due = ms / FRAME_MS * FRAME_MS;
    if (due < nextMs || due + FRAME_MS > int(LONGEST * 1000)) return;
    RenderSystem* render = RenderSystem::Current();
    if (!render) return;
    RenderSystem::Picture frame = Shrink(render->Capture(), WIDTH);
    if (!PictureIsWhole(frame)) return;
    if (!picture) picture = std::make_unique<MovingPicture>(frame.width, frame.height, QUALITY);
    if (!picture->Add(frame, due)) return;
    lastMs = due;
    nextMs = due + FRAME_MS;
}

std::vector<uint8_t> ReplayPicture::Finish() {
    if (!picture) {
        Log::Error("replay picture: no frame was taken");
        return {};
    }
    std::vector<uint8_t> bytes = picture->Finish(lastMs + FRAME_MS);
    if (bytes.size() > LARGEST) {
        Log::Error("replay picture: " + std::to_string(bytes.size()) + " bytes, more than a shared picture may be");
        return {};
    }
    return bytes;
}
