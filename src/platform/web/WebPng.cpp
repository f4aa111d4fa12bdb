// PNG writing for the browser build, whose SDL_image has no PNG writer: the
// pixels go into stored (uncompressed) deflate blocks. Share pictures are rare
// and the browser compresses downloads anyway.
#include "platform/Log.h"
#include "platform/Render.h"

#include <array>

namespace {
// Reflected CRC-32, one byte at a time through a table built on the first call. The result lacks
// the final inversion, so the caller has to XOR it with 0xffffffff as Chunk does.
uint32_t Crc(const uint8_t* p, size_t n, uint32_t c = 0xffffffffu) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t v = i;
            for (int k = 0; k < 8; ++k)
                v = v & 1 ? 0xedb88320u ^ (v >> 1) : v >> 1;
            t[i] = v;
        }
        return t;
    }();
    for (size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c;
}

void Be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

// The length field counts the data alone, while the checksum covers type and data; that is why
// `start` is taken after the length is written. `type` must have at least four characters.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Be32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Be32(out, Crc(out.data() + start, out.size() - start) ^ 0xffffffffu);
}
} // namespace

std::vector<uint8_t> EncodePng(const RenderSystem::Picture& picture) {
    std::vector<uint8_t> out;
    if (!PictureIsWhole(picture)) return out;
    // Rows with filter byte 0, then zlib: header, stored blocks, Adler-32.
    std::vector<uint8_t> raw;
    // Widened before multiplying, so the product is not formed in int.
    const size_t row = size_t(picture.width) * 3;
    raw.reserve((row + 1) * size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), picture.rgb.begin() + y * row, picture.rgb.begin() + (y + 1) * row);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block holds at most 65535 bytes because its length field has 16 bits. A 200 x 200
    // picture gives 601 * 200 = 120200 raw bytes: one block of 65535, then a last one of 54665.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // Length and its complement go low byte first, unlike the big-endian numbers Be32 writes.
        z.push_back(uint8_t(n)), z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n)), z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (last) break;
    }
    uint32_t a = 1, b = 0;
    // The checksum runs over the raw rows, not the block headers. Reducing at every byte keeps
    // both sums below 65521, so each fits its 16-bit half.
    for (uint8_t v : raw)
        a = (a + v) % 65521, b = (b + a) % 65521;
    Be32(z, (b << 16) | a);

    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    Be32(header, uint32_t(picture.width));
    Be32(header, uint32_t(picture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}
