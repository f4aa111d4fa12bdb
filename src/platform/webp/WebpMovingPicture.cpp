// The moving picture as animated WebP, through libwebp's animation encoder.
#include "platform/Log.h"
#include "platform/MovingPicture.h"

#include <webp/encode.h>
#include <webp/mux.h>

// Owns the libwebp encoder and frees it when the picture is destroyed. A null encoder means
// construction failed, and Ok() tests for exactly that. The one config serves every frame that Add
// encodes.
struct MovingPicture::Impl {
    WebPAnimEncoder* encoder = nullptr;
    WebPConfig config{};
    bool finished = false;
    ~Impl() {
        if (encoder) WebPAnimEncoderDelete(encoder);
    }
};

// Failure is logged rather than thrown: the encoder stays null, so Ok() is false, Add refuses each
// frame and Finish returns an empty vector.
MovingPicture::MovingPicture(int width_, int height_, float quality)
    : impl(std::make_unique<Impl>()), width(width_), height(height_) {
    WebPAnimEncoderOptions options;
    if (width <= 0 || height <= 0 || !WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&impl->config)) {
        Log::Error("moving picture: no encoder for " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    options.anim_params.loop_count = 0; // loops, as a shared picture does
    options.allow_mixed = 0;
    impl->config.quality = quality;
    impl->config.method = 4;
    impl->encoder = WebPAnimEncoderNew(width, height, &options);
    if (!impl->encoder) Log::Error("moving picture: libwebp has no animation encoder to give");
}

MovingPicture::~MovingPicture() = default;

bool MovingPicture::Ok() const { return impl->encoder && !impl->finished; }

// ms is the moment the frame appears, counted from the start, not how long it lasts; libwebp
// expects these times never to go down.
bool MovingPicture::Add(const RenderSystem::Picture& frame, int ms) {
    if (!Ok()) return false;
    if (frame.width != width || frame.height != height || !PictureIsWhole(frame)) {
        Log::Error("moving picture: a frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                   " in a picture of " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    WebPPicture pic;
    if (!WebPPictureInit(&pic)) return false;
    pic.width = width;
    pic.height = height;
    pic.use_argb = 1;
    // Rows are taken as tightly packed RGB, width * 3 bytes each, which is why the frame's size is
    // checked above.
    bool ok = WebPPictureImportRGB(&pic, frame.rgb.data(), width * 3) &&
              WebPAnimEncoderAdd(impl->encoder, &pic, ms, &impl->config);
    if (!ok) Log::Error(std::string("moving picture: frame refused: ") + WebPAnimEncoderGetError(impl->encoder));
    WebPPictureFree(&pic);
    if (ok) ++frames;
    return ok;
}

std::vector<uint8_t> MovingPicture::Finish(int endMs) {
    std::vector<uint8_t> out;
    if (!Ok() || frames == 0) {
        Log::Error("moving picture: nothing to make a picture of");
        return out;
    }
    impl->finished = true;
    WebPData data;
    WebPDataInit(&data);
    // The null frame marks the end and gives the last picture its length: with the last frame at
    // 200 and endMs 300 it shows for 100 ms.
    if (WebPAnimEncoderAdd(impl->encoder, nullptr, endMs, nullptr) && WebPAnimEncoderAssemble(impl->encoder, &data))
        out.assign(data.bytes, data.bytes + data.size);
    else
        Log::Error(std::string("moving picture: ") + WebPAnimEncoderGetError(impl->encoder));
    WebPDataClear(&data);
    return out;
}
