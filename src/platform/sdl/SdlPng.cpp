// PNG encoding through SDL_image into memory.
#include "platform/Log.h"
#include "platform/Render.h"

#include <SDL.h>
#include <SDL_image.h>

#ifndef __EMSCRIPTEN__ // the browser build has no PNG writer in SDL_image: see web/WebPng.cpp
namespace {
// Only borrows the vector, which is a local of EncodePng, so the stream must be closed before that
// function returns.
struct MemWriter {
    std::vector<uint8_t>* out;
};
size_t SDLCALL MemWrite(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
    auto* w = static_cast<MemWriter*>(ctx->hidden.unknown.data1);
    auto* b = static_cast<const uint8_t*>(ptr);
    // Bytes go on the end, size * num of them, but the result counts objects as SDL expects: 4
    // objects of 2 bytes add 8 and return 4.
    w->out->insert(w->out->end(), b, b + size * num);
    return num;
}
Sint64 SDLCALL MemSize(SDL_RWops* ctx) {
    return Sint64(static_cast<MemWriter*>(ctx->hidden.unknown.data1)->out->size());
}
Sint64 SDLCALL MemSeek(SDL_RWops* ctx, Sint64 offset, int whence) {
    // Only "where am I" is needed by the encoder; the buffer only grows at its end.
    Sint64 size = MemSize(ctx);
    // A zero offset is how SDL asks for the position; as writes only append, that equals the size.
    if (whence == RW_SEEK_CUR && offset == 0) return size;
    if (whence == RW_SEEK_END && offset == 0) return size;
    return SDL_SetError("seeking a PNG being written is not supported");
}
size_t SDLCALL MemRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int SDLCALL MemClose(SDL_RWops* ctx) {
    // Frees the stream alone; the bytes stay with EncodePng.
    SDL_FreeRW(ctx);
    return 0;
}
} // namespace

std::vector<uint8_t> EncodePng(const RenderSystem::Picture& picture) {
    std::vector<uint8_t> out;
    if (!PictureIsWhole(picture)) return out;
    // The surface uses the picture's pixels in place, with unpadded rows: 100 pixels wide means a
    // pitch of 300 bytes.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.rgb.data()), picture.width,
                                           picture.height, 24, picture.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!s) {
        Log::Error(std::string("EncodePng: ") + SDL_GetError());
        return out;
    }
    MemWriter writer{&out};
    SDL_RWops* rw = SDL_AllocRW();
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &writer;
    rw->size = MemSize;
    rw->seek = MemSeek;
    rw->read = MemRead;
    rw->write = MemWrite;
    rw->close = MemClose;
    // The final 1 has SDL_image close the stream through MemClose, so it isn't freed here.
    int rc = IMG_SavePNG_RW(s, rw, 1);
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::Error(std::string("EncodePng failed: ") + SDL_GetError());
        // Drops a partly written PNG, so failure gives an empty result.
        out.clear();
    }
    return out;
}
#endif
