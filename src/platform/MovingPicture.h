#pragma once
// A short moving picture made frame by frame: animated WebP (lossy, looping),
// encoded as the frames come so only the encoder's state is kept, not the frames.
// The encoder is a backend's (platform/webp/); a build without one has none and
// says so (Ok() false).
#include "platform/Render.h"

#include <cstdint>
#include <memory>
#include <vector>

class MovingPicture {
  public:
    // Frames of width x height; quality 0..100 (lossy).
    MovingPicture(int width, int height, float quality);
    ~MovingPicture();
    MovingPicture(const MovingPicture&) = delete;
    MovingPicture& operator=(const MovingPicture&) = delete;

    bool Ok() const;
    int Width() const { return width; }
    int Height() const { return height; }
    int Frames() const { return frames; }
    // A frame shown from `ms` after the start (rising); false, with an error line,
    // for a frame of another size or one the encoder refused.
    bool Add(const RenderSystem::Picture& frame, int ms);
    // The file: the last frame lasts until `endMs`. Empty (an error line) when it
    // cannot be made; the picture takes no frame after it.
    std::vector<uint8_t> Finish(int endMs);

    static constexpr const char* MIME = "image/webp";
    static constexpr const char* EXTENSION = ".webp";

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    int width, height, frames = 0;
};

// The picture shrunk to `width` pixels wide (its height in proportion), each pixel the
// mean of the ones it covers; a picture no wider than that is returned as it is.
RenderSystem::Picture Shrink(const RenderSystem::Picture& picture, int width);
