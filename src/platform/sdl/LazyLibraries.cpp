// SDL2 and its image, font and sound libraries (and the Ogg Vorbis decoder the music
// thread uses), opened the first time the game calls into them. Linked as usual they
// bring about eighty shared libraries (X11, Wayland, PulseAudio, codecs, MIDI, fonts),
// whose loading and relocation were most of a short headless run's CPU; a run that
// draws no picture and plays no sound now loads none of them. The window loads SDL at
// once, and the others when it first rasterizes, writes a text or opens the audio device.
//
// Each function the game (and its tests and tools) uses is defined here with SDL's own
// declaration and forwards to the library's: a new one is a line in its table below
// (the link names any that is missing). A library that cannot be opened makes its
// functions fail as the library would (null, -1), with the reason in SDL_GetError().
#ifdef TWINKISS_LAZY_SDL_LIBS

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <vorbis/vorbisfile.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#ifndef TWINKISS_SDL_LIB
// The build can name another file by defining the macro first. The default is the runtime name
// with its ABI number, not the bare libSDL2.so that development packages add, so a machine with
// just the runtime library will do. It has no slash, so dlopen looks for it along the loader's
// usual search path.
#define TWINKISS_SDL_LIB "libSDL2-2.0.so.0"
#endif
#ifndef TWINKISS_SDL_IMAGE_LIB
// SDL_image depends on SDL2 itself, and surfaces it creates are freed through SDL_FreeSurface
// here. Both must therefore reach one and the same SDL. The loader maps a given library file once
// per process, so the defaults share it; an override that points SDL_image at a different SDL2
// file than TWINKISS_SDL_LIB would bring a second copy with its own state.
#define TWINKISS_SDL_IMAGE_LIB "libSDL2_image-2.0.so.0"
#endif
#ifndef TWINKISS_SDL_TTF_LIB
// The file named here must export every function in the TTF table. If it lacks a single one, say
// TTF_SetFontWrappedAlign, the whole library counts as unavailable and TTF_OpenFont fails too.
#define TWINKISS_SDL_TTF_LIB "libSDL2_ttf-2.0.so.0"
#endif
#ifndef TWINKISS_VORBISFILE_LIB
// Not an SDL library, but it is opened by the same scheme and its load failure is also reported
// through SDL_SetError. The caller allocates the OggVorbis_File that the library fills in, so a
// replacement file must match the layout in the vorbisfile.h compiled against.
#define TWINKISS_VORBISFILE_LIB "libvorbisfile.so.3"
#endif
#ifndef TWINKISS_SDL_MIXER_LIB
// Opening this file does not open the audio device: that still waits for the game's own
// Mix_OpenAudio call, which passes through the forwarder like the others.
#define TWINKISS_SDL_MIXER_LIB "libSDL2_mixer-2.0.so.0"
#endif

// X(return type, name, parameters, arguments, result when the library is missing)
#define TWINKISS_SDL_FUNCTIONS(X)                                                                            \
    X(SDL_RWops*, SDL_AllocRW, (void), (), nullptr)                                                          \
    X(int, SDL_AudioStreamAvailable, (SDL_AudioStream * stream), (stream), -1)                               \
    X(int, SDL_AudioStreamFlush, (SDL_AudioStream * stream), (stream), -1)                                   \
    X(int, SDL_AudioStreamGet, (SDL_AudioStream * stream, void* buf, int len), (stream, buf, len), -1)       \
    X(int, SDL_AudioStreamPut, (SDL_AudioStream * stream, const void* buf, int len), (stream, buf, len), -1) \
    X(int, SDL_BuildAudioCVT,                                                                                \
      (SDL_AudioCVT * cvt, SDL_AudioFormat src_format, Uint8 src_channels, int src_rate,                     \
       SDL_AudioFormat dst_format, Uint8 dst_channels, int dst_rate),                                        \
      (cvt, src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate), -1)                     \
    X(int, SDL_ConvertPixels,                                                                                \
      (int width, int height, Uint32 src_format, const void* src, int src_pitch, Uint32 dst_format,          \
       void* dst, int dst_pitch),                                                                            \
      (width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch), -1)                           \
    X(SDL_Surface*, SDL_ConvertSurfaceFormat, (SDL_Surface * src, Uint32 pixel_format, Uint32 flags),        \
      (src, pixel_format, flags), nullptr)                                                                   \
    X(SDL_Surface*, SDL_CreateRGBSurfaceWithFormat,                                                          \
      (Uint32 flags, int width, int height, int depth, Uint32 format),                                       \
      (flags, width, height, depth, format), nullptr)                                                        \
    X(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,                                                      \
      (void* pixels, int width, int height, int depth, int pitch, Uint32 format),                            \
      (pixels, width, height, depth, pitch, format), nullptr)                                                \
    X(SDL_Renderer*, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags),                     \
      (window, index, flags), nullptr)                                                                       \
    X(SDL_Renderer*, SDL_CreateSoftwareRenderer, (SDL_Surface * surface), (surface), nullptr)                \
    X(SDL_Texture*, SDL_CreateTexture, (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),   \
      (renderer, format, access, w, h), nullptr)                                                             \
    X(SDL_Texture*, SDL_CreateTextureFromSurface, (SDL_Renderer * renderer, SDL_Surface * surface),          \
      (renderer, surface), nullptr)                                                                          \
    X(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),          \
      (title, x, y, w, h, flags), nullptr)                                                                   \
    X(void, SDL_Delay, (Uint32 ms), (ms), )                                                                  \
    X(void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer), )                                    \
    X(void, SDL_DestroyTexture, (SDL_Texture * texture), (texture), )                                        \
    X(void, SDL_DestroyWindow, (SDL_Window * window), (window), )                                            \
    X(int, SDL_FillRect, (SDL_Surface * dst, const SDL_Rect* rect, Uint32 color), (dst, rect, color), -1)    \
    X(void, SDL_FreeAudioStream, (SDL_AudioStream * stream), (stream), )                                     \
    X(void, SDL_FreeRW, (SDL_RWops * area), (area), )                                                        \
    X(void, SDL_FreeSurface, (SDL_Surface * surface), (surface), )                                           \
    X(char*, SDL_GetBasePath, (void), (), nullptr)                                                           \
    X(int, SDL_GetDesktopDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode), -1)   \
    X(int, SDL_GetDisplayBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect), -1)               \
    X(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect), -1)         \
    X(SDL_Window*, SDL_GetKeyboardFocus, (void), (), nullptr)                                                \
    X(SDL_Window*, SDL_GetMouseFocus, (void), (), nullptr)                                                   \
    X(Uint64, SDL_GetPerformanceCounter, (void), (), 0)                                                      \
    X(Uint64, SDL_GetPerformanceFrequency, (void), (), 1)                                                    \
    X(char*, SDL_GetPrefPath, (const char* org, const char* app), (org, app), nullptr)                       \
    X(void, SDL_GetRGB, (Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b),         \
      (pixel, format, r, g, b), )                                                                            \
    X(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window), -1)                                   \
    X(int, SDL_GetWindowDisplayMode, (SDL_Window * window, SDL_DisplayMode * mode), (window, mode), -1)      \
    X(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window), 0)                                        \
    X(SDL_Window*, SDL_GetWindowFromID, (Uint32 id), (id), nullptr)                                          \
    X(Uint32, SDL_GetWindowID, (SDL_Window * window), (window), 0)                                           \
    X(void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y), )                  \
    X(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), )                      \
    X(SDL_Surface*, SDL_GetWindowSurface, (SDL_Window * window), (window), nullptr)                          \
    X(SDL_bool, SDL_GetWindowWMInfo, (SDL_Window * window, SDL_SysWMinfo * info), (window, info), SDL_FALSE) \
    X(SDL_bool, SDL_HasIntersection, (const SDL_Rect* A, const SDL_Rect* B), (A, B), SDL_FALSE)              \
    X(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)                                                   \
    X(void, SDL_SetWindowBordered, (SDL_Window * window, SDL_bool bordered), (window, bordered), )           \
    X(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y), )                    \
    X(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h), )                        \
    X(Uint32, SDL_WasInit, (Uint32 flags), (flags), 0)                                                       \
    X(SDL_bool, SDL_IntersectRect, (const SDL_Rect* A, const SDL_Rect* B, SDL_Rect* result), (A, B, result), \
      SDL_FALSE)                                                                                             \
    X(int, SDL_LockSurface, (SDL_Surface * surface), (surface), -1)                                          \
    X(Uint32, SDL_MapRGB, (const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b), (format, r, g, b), 0)  \
    X(int, SDL_OpenURL, (const char* url), (url), -1)                                                        \
    X(int, SDL_PollEvent, (SDL_Event * event), (event), 0)                                                   \
    X(int, SDL_PushEvent, (SDL_Event * event), (event), -1)                                                  \
    X(int, SDL_PeepEvents,                                                                                   \
      (SDL_Event * events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType),           \
      (events, numevents, action, minType, maxType), -1)                                                     \
    X(void, SDL_FlushEvents, (Uint32 minType, Uint32 maxType), (minType, maxType), )                         \
    X(int, SDL_QueryTexture, (SDL_Texture * texture, Uint32 * format, int* access, int* w, int* h),          \
      (texture, format, access, w, h), -1)                                                                   \
    X(SDL_AudioStream*, SDL_NewAudioStream,                                                                  \
      (const SDL_AudioFormat src_format, const Uint8 src_channels, const int src_rate,                       \
       const SDL_AudioFormat dst_format, const Uint8 dst_channels, const int dst_rate),                      \
      (src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate), nullptr)                     \
    X(void, SDL_QuitSubSystem, (Uint32 flags), (flags), )                                                    \
    X(void*, SDL_realloc, (void* mem, size_t size), (mem, size), nullptr)                                    \
    X(SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size), nullptr)                     \
    X(int, SDL_RWclose, (SDL_RWops * context), (context), -1)                                                \
    X(int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer), -1)                                       \
    X(int, SDL_RenderCopy,                                                                                   \
      (SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect),    \
      (renderer, texture, srcrect, dstrect), -1)                                                             \
    X(int, SDL_RenderCopyExF,                                                                                \
      (SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Rect* srcrect, const SDL_FRect* dstrect,    \
       const double angle, const SDL_FPoint* center, const SDL_RendererFlip flip),                           \
      (renderer, texture, srcrect, dstrect, angle, center, flip), -1)                                        \
    X(int, SDL_RenderCopyF,                                                                                  \
      (SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Rect* srcrect, const SDL_FRect* dstrect),   \
      (renderer, texture, srcrect, dstrect), -1)                                                             \
    X(int, SDL_RenderFillRectF, (SDL_Renderer * renderer, const SDL_FRect* rect), (renderer, rect), -1)      \
    X(int, SDL_RenderFlush, (SDL_Renderer * renderer), (renderer), -1)                                       \
    X(int, SDL_RenderGeometry,                                                                               \
      (SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Vertex* vertices, int num_vertices,         \
       const int* indices, int num_indices),                                                                 \
      (renderer, texture, vertices, num_vertices, indices, num_indices), -1)                                 \
    X(void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer), )                                      \
    X(int, SDL_RenderReadPixels,                                                                             \
      (SDL_Renderer * renderer, const SDL_Rect* rect, Uint32 format, void* pixels, int pitch),               \
      (renderer, rect, format, pixels, pitch), -1)                                                           \
    X(int, SDL_RenderSetLogicalSize, (SDL_Renderer * renderer, int w, int h), (renderer, w, h), -1)          \
    X(int, SDL_SetClipboardText, (const char* text), (text), -1)                                             \
    X(char*, SDL_GetClipboardText, (void), (), nullptr)                                                      \
    X(void, SDL_StartTextInput, (void), (), )                                                                \
    X(void, SDL_StopTextInput, (void), (), )                                                                 \
    X(SDL_bool, SDL_IsTextInputActive, (void), (), SDL_FALSE)                                                \
    X(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)                \
    X(int, SDL_SetRenderDrawBlendMode, (SDL_Renderer * renderer, SDL_BlendMode blendMode),                   \
      (renderer, blendMode), -1)                                                                             \
    X(int, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),            \
      (renderer, r, g, b, a), -1)                                                                            \
    X(int, SDL_SetRenderTarget, (SDL_Renderer * renderer, SDL_Texture * texture), (renderer, texture), -1)   \
    X(int, SDL_SetSurfaceBlendMode, (SDL_Surface * surface, SDL_BlendMode blendMode), (surface, blendMode),  \
      -1)                                                                                                    \
    X(int, SDL_SetTextureAlphaMod, (SDL_Texture * texture, Uint8 alpha), (texture, alpha), -1)               \
    X(int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode blendMode), (texture, blendMode),  \
      -1)                                                                                                    \
    X(int, SDL_SetTextureColorMod, (SDL_Texture * texture, Uint8 r, Uint8 g, Uint8 b), (texture, r, g, b),   \
      -1)                                                                                                    \
    X(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags), -1)                \
    X(void, SDL_UnionRect, (const SDL_Rect* A, const SDL_Rect* B, SDL_Rect* result), (A, B, result), )       \
    X(void, SDL_UnlockSurface, (SDL_Surface * surface), (surface), )                                         \
    X(int, SDL_UpdateWindowSurface, (SDL_Window * window), (window), -1)                                     \
    X(int, SDL_UpdateWindowSurfaceRects, (SDL_Window * window, const SDL_Rect* rects, int numrects),         \
      (window, rects, numrects), -1)                                                                         \
    X(int, SDL_UpperBlit, (SDL_Surface * src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect), \
      (src, srcrect, dst, dstrect), -1)                                                                      \
    X(int, SDL_UpperBlitScaled,                                                                              \
      (SDL_Surface * src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect),                     \
      (src, srcrect, dst, dstrect), -1)                                                                      \
    X(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout), 0)                      \
    X(void, SDL_free, (void* mem), (mem), )                                                                  \
    X(char*, SDL_getenv, (const char* name), (name), nullptr)                                                \
    X(void*, SDL_malloc, (size_t size), (size), nullptr)                                                     \
    X(int, SDL_strcmp, (const char* str1, const char* str2), (str1, str2), 0)

// Each table is expanded three times: into member pointers, into symbol lookups and into
// forwarding functions, so one row keeps all three in step. Parameters and arguments carry their
// own parentheses, which makes each list a single macro argument despite its commas. The row for
// IMG_Load becomes a function taking (const char* file) that calls the pointer with (file), or
// returns nullptr when the library is unavailable.
#define TWINKISS_IMAGE_FUNCTIONS(X)                                                                          \
    X(SDL_Surface*, IMG_Load, (const char* file), (file), nullptr)                                           \
    X(SDL_Surface*, IMG_Load_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)                    \
    X(SDL_Surface*, IMG_LoadSVG_RW, (SDL_RWops * src), (src), nullptr)                                       \
    X(SDL_Surface*, IMG_LoadSizedSVG_RW, (SDL_RWops * src, int width, int height), (src, width, height),     \
      nullptr)                                                                                               \
    X(int, IMG_SavePNG, (SDL_Surface * surface, const char* file), (surface, file), -1)                      \
    X(int, IMG_SavePNG_RW, (SDL_Surface * surface, SDL_RWops * dst, int freedst), (surface, dst, freedst), -1)

// Rows for void functions end in an empty last argument, so their failure path becomes a plain
// "return ;" and the call does nothing. The query functions answer 0 on failure: TTF_WasInit says
// not initialised and TTF_GlyphIsProvided32 says the font has no such glyph. TTF_SizeUTF8 then
// returns -1 without writing w or h, so a caller must test the result before using them.
#define TWINKISS_TTF_FUNCTIONS(X)                                                                            \
    X(int, TTF_Init, (void), (), -1)                                                                         \
    X(int, TTF_WasInit, (void), (), 0)                                                                       \
    X(TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), (file, ptsize), nullptr)                      \
    X(void, TTF_CloseFont, (TTF_Font * font), (font), )                                                      \
    X(void, TTF_SetFontStyle, (TTF_Font * font, int style), (font, style), )                                 \
    X(void, TTF_SetFontWrappedAlign, (TTF_Font * font, int align), (font, align), )                          \
    X(int, TTF_GlyphIsProvided32, (TTF_Font * font, Uint32 ch), (font, ch), 0)                               \
    X(int, TTF_SizeUTF8, (TTF_Font * font, const char* text, int* w, int* h), (font, text, w, h), -1)        \
    X(SDL_Surface*, TTF_RenderUTF8_Blended_Wrapped,                                                          \
      (TTF_Font * font, const char* text, SDL_Color fg, Uint32 wrapLength), (font, text, fg, wrapLength),    \
      nullptr)

// The fallbacks describe a mixer with nothing open: Mix_QuerySpec returns 0 for no open device,
// Mix_AllocateChannels 0 channels, Mix_GroupAvailable -1 for no free channel and Mix_Playing 0.
// The names must be real functions in the header, Mix_LoadWAV and Mix_PlayChannel included,
// because the tables take their address for the type and ask the library for a symbol of exactly
// that name.
#define TWINKISS_MIXER_FUNCTIONS(X)                                                                          \
    X(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),                       \
      (frequency, format, channels, chunksize), -1)                                                          \
    X(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), (frequency, format, channels), 0) \
    X(void, Mix_CloseAudio, (void), (), )                                                                    \
    X(int, Mix_AllocateChannels, (int numchans), (numchans), 0)                                              \
    X(int, Mix_ReserveChannels, (int num), (num), 0)                                                         \
    X(int, Mix_GroupChannels, (int from, int to, int tag), (from, to, tag), 0)                               \
    X(int, Mix_GroupAvailable, (int tag), (tag), -1)                                                         \
    X(int, Mix_GroupOldest, (int tag), (tag), -1)                                                            \
    X(Mix_Chunk*, Mix_LoadWAV, (const char* file), (file), nullptr)                                          \
    X(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), )                                                   \
    X(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops), -1)         \
    X(int, Mix_Volume, (int channel, int volume), (channel, volume), 0)                                      \
    X(void, Mix_Pause, (int channel), (channel), )                                                           \
    X(void, Mix_Resume, (int channel), (channel), )                                                          \
    X(int, Mix_HaltChannel, (int channel), (channel), 0)                                                     \
    X(int, Mix_HaltGroup, (int tag), (tag), 0)                                                               \
    X(int, Mix_Paused, (int channel), (channel), 0)                                                          \
    X(int, Mix_Playing, (int channel), (channel), 0)                                                         \
    X(Mix_Chunk*, Mix_GetChunk, (int channel), (channel), nullptr)

// The fallback of ov_read has to be negative: 0 is its end-of-stream answer, so a decoding loop
// would take a missing library for a finished track. ov_fopen likewise fails with a negative
// value, and ov_clear returns 0 because there is nothing to release when the file never opened.
#define TWINKISS_VORBIS_FUNCTIONS(X)                                                                         \
    X(int, ov_fopen, (const char* path, OggVorbis_File* vf), (path, vf), -1)                                 \
    X(vorbis_info*, ov_info, (OggVorbis_File * vf, int link), (vf, link), nullptr)                           \
    X(ogg_int64_t, ov_pcm_total, (OggVorbis_File * vf, int i), (vf, i), -1)                                  \
    X(long, ov_read,                                                                                         \
      (OggVorbis_File * vf, char* buffer, int length, int bigendianp, int word, int sgned, int* bitstream),  \
      (vf, buffer, length, bigendianp, word, sgned, bitstream), -1)                                          \
    X(int, ov_clear, (OggVorbis_File * vf), (vf), 0)

namespace {
// SDL_GetError's text while SDL itself cannot be opened.
thread_local std::string t_error;

// One library's functions, looked up together the first time any of them is called
// (on whichever thread: the static's initialisation is thread-safe). Never destroyed:
// static destructors at exit may still call in.
#define TWINKISS_POINTER(ret, name, params, args, fail) decltype(&::name) name = nullptr;
// The search starts from the library's own handle, so it finds the real function. A search of the
// whole program could find the forwarder of the same name defined below, which would then call
// itself without end. "::name" is the header's declaration, needed for the type because the member
// of the same name hides it inside the struct. Once an error is set the remaining lookups are
// skipped, so the message names the first missing function in table order.
#define TWINKISS_LOOKUP(ret, name, params, args, fail)                                                       \
    if (error.empty() && !(name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name))))                \
        error = std::string(file) + " has no " #name;
// FUNCTIONS is a table and REPORT a macro that receives the failure text. RTLD_NOW resolves the
// library's own symbols at once, so a broken dependency shows up as a failed open and not in the
// middle of a later call. RTLD_LOCAL keeps its symbols out of the program's general lookup.
// dlerror is read once into a variable, since reading it clears it. A failed attempt is remembered
// and not retried, but Get reports it on each call, so whichever thread calls gets the reason. The
// handle is never closed, which keeps the pointers valid.
#define TWINKISS_LIBRARY(Type, file_, FUNCTIONS, REPORT)                                                     \
    struct Type {                                                                                            \
        static constexpr const char* file = file_;                                                           \
        FUNCTIONS(TWINKISS_POINTER)                                                                          \
        void* handle = nullptr;                                                                              \
        std::string error;                                                                                   \
        Type() {                                                                                             \
            handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);                                                    \
            if (!handle) {                                                                                   \
                const char* why = dlerror();                                                                 \
                error = std::string("cannot load ") + file + ": " + (why ? why : "not found");               \
                return;                                                                                      \
            }                                                                                                \
            FUNCTIONS(TWINKISS_LOOKUP)                                                                       \
        }                                                                                                    \
        static const Type* Get() {                                                                           \
            static const Type* lib = new Type();                                                             \
            if (lib->error.empty()) return lib;                                                              \
            REPORT(lib->error);                                                                              \
            return nullptr;                                                                                  \
        }                                                                                                    \
    };

// SDL's own error functions are written out below; the others forward one to one.
#define TWINKISS_SDL_ERRORS(X) X(, SDL_GetError, , , ) X(, SDL_SetError, , , )
// The struct needs pointers to SDL's error functions as well, but the forwarders are generated
// from TWINKISS_SDL_FUNCTIONS alone; using this list there would define SDL_GetError and
// SDL_SetError twice. The two error rows fill in just the name, which is enough because the
// pointer and lookup macros read nothing else: the type comes from the header's declaration.
#define TWINKISS_SDL_ALL(X) TWINKISS_SDL_ERRORS(X) TWINKISS_SDL_FUNCTIONS(X)
// SDL's own load failure must not be reported through SDL_SetError. That function calls
// SdlLibrary::Get, which would report the same failure again, and the two would call each other
// until the stack ran out. Storing the text in t_error ends the chain, and being thread_local it
// needs no lock.
#define TWINKISS_KEEP_ERROR(text) (t_error = (text))
// The text goes in as an argument to "%s", not as the format, because a file path or loader
// message may contain a percent sign. The SDL_SetError called is the one at the end of this file,
// so reporting a failed image, font or sound library can itself open SDL for the first time.
#define TWINKISS_SET_SDL_ERROR(text) SDL_SetError("%s", (text).c_str())
// Each of these lines creates one struct with its own static instance, so the libraries open
// independently: a missing SDL_mixer leaves pictures and fonts working. SDL alone uses the
// combined table and keeps its error locally; the other four hand theirs to SDL_SetError.
TWINKISS_LIBRARY(SdlLibrary, TWINKISS_SDL_LIB, TWINKISS_SDL_ALL, TWINKISS_KEEP_ERROR)
TWINKISS_LIBRARY(ImageLibrary, TWINKISS_SDL_IMAGE_LIB, TWINKISS_IMAGE_FUNCTIONS, TWINKISS_SET_SDL_ERROR)
TWINKISS_LIBRARY(TtfLibrary, TWINKISS_SDL_TTF_LIB, TWINKISS_TTF_FUNCTIONS, TWINKISS_SET_SDL_ERROR)
TWINKISS_LIBRARY(MixerLibrary, TWINKISS_SDL_MIXER_LIB, TWINKISS_MIXER_FUNCTIONS, TWINKISS_SET_SDL_ERROR)
TWINKISS_LIBRARY(VorbisLibrary, TWINKISS_VORBISFILE_LIB, TWINKISS_VORBIS_FUNCTIONS, TWINKISS_SET_SDL_ERROR)
} // namespace

// The signature repeats the header's declaration with C linkage, so the game's ordinary calls link
// to this function. The args part already includes its parentheses: for SDL_Delay the last line
// reads "return lib->SDL_Delay (ms);", and C++ allows returning a void expression from a void
// function. Inside, lib->name is the looked-up pointer and not this function. After the first call
// the cost is the static's guard check, the test for an empty error and one indirect call.
#define TWINKISS_DEFINE(Type, ret, name, params, args, fail)                                                 \
    extern "C" ret SDLCALL name params {                                                                     \
        const Type* lib = Type::Get();                                                                       \
        if (!lib) return fail;                                                                               \
        return lib->name args;                                                                               \
    }
// The tables pass five values to X while TWINKISS_DEFINE takes six, with the library's struct
// first. This adapter supplies the struct, as do its counterparts for the other libraries. A new
// library needs a table, a struct and an adapter of this kind.
#define TWINKISS_DEFINE_IMAGE(ret, name, params, args, fail)                                                 \
    TWINKISS_DEFINE(ImageLibrary, ret, name, params, args, fail)
// The parenthesised lists pass through both macro levels as single arguments, so the four
// parameters of TTF_SizeUTF8 arrive intact. Loading does not initialise the library: TTF_Init is a
// forwarder like the rest, and the game still has to call it before it opens fonts.
#define TWINKISS_DEFINE_TTF(ret, name, params, args, fail)                                                   \
    TWINKISS_DEFINE(TtfLibrary, ret, name, params, args, fail)
// The struct named here must be the one built from the same table. A mismatch does not compile,
// since TtfLibrary, for example, has no member called Mix_Pause.
#define TWINKISS_DEFINE_MIXER(ret, name, params, args, fail)                                                 \
    TWINKISS_DEFINE(MixerLibrary, ret, name, params, args, fail)

// An empty failure value survives both levels, so a row such as SDL_FreeSurface still gets its
// bare return when SDL is unavailable.
#define TWINKISS_DEFINE_SDL(ret, name, params, args, fail)                                                   \
    TWINKISS_DEFINE(SdlLibrary, ret, name, params, args, fail)
// The forwarders are generated outside the unnamed namespace, because inside it they would have
// internal linkage and the rest of the program could not link to them. Some SDL fallbacks are
// chosen for the arithmetic of callers: SDL_GetPerformanceCounter gives 0 but
// SDL_GetPerformanceFrequency gives 1, so a time worked out as counter divided by frequency is 0 /
// 1 = 0 and not a division by zero.
TWINKISS_SDL_FUNCTIONS(TWINKISS_DEFINE_SDL)
TWINKISS_IMAGE_FUNCTIONS(TWINKISS_DEFINE_IMAGE)
TWINKISS_TTF_FUNCTIONS(TWINKISS_DEFINE_TTF)
TWINKISS_MIXER_FUNCTIONS(TWINKISS_DEFINE_MIXER)
#define TWINKISS_DEFINE_VORBIS(ret, name, params, args, fail)                                                \
    TWINKISS_DEFINE(VorbisLibrary, ret, name, params, args, fail)
TWINKISS_VORBIS_FUNCTIONS(TWINKISS_DEFINE_VORBIS)

// Without SDL the error is kept here, so the reason still reaches the log.
extern "C" const char* SDLCALL SDL_GetError(void) {
    // Asking for the error can itself be the call that opens SDL. If that fails, Get has just put
    // the load reason into this thread's t_error, so the text returned below names the library and
    // why it did not load. The result is never null on that path, but it points into t_error and
    // holds just until the thread's next failing SDL call reassigns the string; copy it to keep
    // it.
    const SdlLibrary* lib = SdlLibrary::Get();
    return lib ? lib->SDL_GetError() : t_error.c_str();
}

// Written by hand because a table row cannot forward "...": C++ has no way to hand a variable
// argument list on to another variadic function. The message is therefore formatted here and
// passed on as one finished string. The parameter list has to match SDL's declaration, with its
// format-string annotation.
extern "C" int SDLCALL SDL_SetError(SDL_PRINTF_FORMAT_STRING const char* fmt, ...) {
    // A longer message is cut, not overrun: vsnprintf writes at most 1023 characters and the
    // closing null, so a text of 1300 characters keeps its first 1023.
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    // Formatting has to come before SdlLibrary::Get. An argument may be the pointer that
    // SDL_GetError returned, as when a caller adds a prefix to the last error, and without SDL
    // that pointer leads into t_error, which Get reassigns. By then the characters are already
    // copied into the local buffer.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    const SdlLibrary* lib = SdlLibrary::Get();
    // The text is already formatted, so it travels as a "%s" argument: a message like "50% done"
    // would otherwise be read as a format a second time. The call goes through the looked-up
    // pointer to SDL's own function, so the error is stored where SDL keeps its others and
    // SDL_GetError finds it there.
    if (lib) return lib->SDL_SetError("%s", text);
    t_error = text;
    // SDL's own function always returns -1 too, which lets callers write "return
    // SDL_SetError(...)" as their failure path. Keep the value the same with and without the
    // library.
    return -1;
}
#endif
