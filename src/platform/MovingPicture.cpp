/*
 * Shrinks a picture by averaging: each output pixel covers a block of source pixels and takes
 * their rounded mean, channel by channel.
 */
#include "platform/MovingPicture.h"

#include <algorithm>

RenderSystem::Picture Shrink(const RenderSystem::Picture& picture, int width) {
    if (!PictureIsWhole(picture) || width <= 0 || picture.width <= width) return picture;
    RenderSystem::Picture out;
    out.width = width;
    // Height is rounded to nearest and at least 1: 1000x333 at width 100 gives (33300 + 500) /
    // 1000 = 33. The product is 64-bit so that it cannot overflow.
    out.height = std::max(1, int((int64_t(picture.height) * width + picture.width / 2) / picture.width));
    out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
    for (int y = 0; y < out.height; ++y) {
        const int y0 = y * picture.height / out.height, y1 = std::max(y0 + 1, (y + 1) * picture.height / out.height);
        for (int x = 0; x < out.width; ++x) {
            // Blocks meet without gap or overlap: 5 columns shrunk to 2 give 0..1 and 2..4.
            const int x0 = x * picture.width / out.width, x1 = std::max(x0 + 1, (x + 1) * picture.width / out.width);
            uint32_t sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* row = picture.rgb.data() + (size_t(sy) * size_t(picture.width) + size_t(x0)) * 3;
                for (int sx = x0; sx < x1; ++sx, row += 3)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += row[c];
            }
            const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
            uint8_t* px = out.rgb.data() + (size_t(y) * size_t(out.width) + size_t(x)) * 3;
            for (int c = 0; c < 3; ++c)
                px[c] = uint8_t((sum[c] + n / 2) / n);
        }
    }
    return out;
}
