#pragma once
// The moving picture of a replay, to share: frames taken from the screen as the
// replay plays, shrunk and encoded as they come (animated WebP), at most four
// seconds at a steady rate; the level and the score are on every frame (the
// replay's caption).
#include "platform/MovingPicture.h"

#include <memory>
#include <vector>

class ReplayPicture {
  public:
    static constexpr float LONGEST = 4.0f; // seconds
    static constexpr int FRAME_MS = 80;    // 12.5 frames a second
    static constexpr int WIDTH = 480;      // pixels; the height follows the screen's shape
    static constexpr float QUALITY = 70;
    static constexpr size_t LARGEST = 2u << 20; // bytes

    // The replay's frame `seconds` after it began: taken when one is due.
    void Frame(float seconds);
    // The picture, or empty (an error line) when it holds no frame or grew too large.
    std::vector<uint8_t> Finish();
    int Frames() const { return picture ? picture->Frames() : 0; }
    int Width() const { return picture ? picture->Width() : 0; }
    int Height() const { return picture ? picture->Height() : 0; }

  private:
    std::unique_ptr<MovingPicture> picture;
    int nextMs = 0, lastMs = 0;
};
