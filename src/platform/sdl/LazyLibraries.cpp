// SDL2_image, SDL2_ttf and SDL2_mixer (and the Ogg Vorbis decoder the music thread
// uses) opened the first time the game calls into them.
// Linked as usual they bring about thirty more shared libraries (codecs, MIDI, fonts),
// whose loading and relocation were half of a short headless run's CPU; a run that
// draws no picture, writes no text and plays no sound now never loads them. The
// window loads each when it first rasterizes, writes or opens the audio device.
//
// Each function the game uses is defined here with the library's own declaration and
// forwards to the library's. A library that cannot be opened makes its functions fail
// as the library would (null, -1), with the reason in SDL_GetError().
#ifdef TWINKISS_LAZY_SDL_LIBS

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_loadso.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <vorbis/vorbisfile.h>

#include <string>

#ifndef TWINKISS_SDL_IMAGE_LIB
#define TWINKISS_SDL_IMAGE_LIB "libSDL2_image-2.0.so.0"
#endif
#ifndef TWINKISS_SDL_TTF_LIB
#define TWINKISS_SDL_TTF_LIB "libSDL2_ttf-2.0.so.0"
#endif
#ifndef TWINKISS_VORBISFILE_LIB
#define TWINKISS_VORBISFILE_LIB "libvorbisfile.so.3"
#endif
#ifndef TWINKISS_SDL_MIXER_LIB
#define TWINKISS_SDL_MIXER_LIB "libSDL2_mixer-2.0.so.0"
#endif

// X(return type, name, parameters, arguments, result when the library is missing)
#define TWINKISS_IMAGE_FUNCTIONS(X)                                                                          \
    X(SDL_Surface*, IMG_Load, (const char* file), (file), nullptr)                                           \
    X(SDL_Surface*, IMG_Load_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)                    \
    X(SDL_Surface*, IMG_LoadSVG_RW, (SDL_RWops * src), (src), nullptr)                                       \
    X(SDL_Surface*, IMG_LoadSizedSVG_RW, (SDL_RWops * src, int width, int height), (src, width, height),     \
      nullptr)                                                                                               \
    X(int, IMG_SavePNG, (SDL_Surface * surface, const char* file), (surface, file), -1)                      \
    X(int, IMG_SavePNG_RW, (SDL_Surface * surface, SDL_RWops * dst, int freedst), (surface, dst, freedst), -1)

#define TWINKISS_TTF_FUNCTIONS(X)                                                                            \
    X(int, TTF_Init, (void), (), -1)                                                                         \
    X(int, TTF_WasInit, (void), (), 0)                                                                       \
    X(TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), (file, ptsize), nullptr)                      \
    X(void, TTF_CloseFont, (TTF_Font * font), (font), )                                                      \
    X(void, TTF_SetFontStyle, (TTF_Font * font, int style), (font, style), )                                 \
    X(void, TTF_SetFontWrappedAlign, (TTF_Font * font, int align), (font, align), )                          \
    X(SDL_Surface*, TTF_RenderUTF8_Blended_Wrapped,                                                          \
      (TTF_Font * font, const char* text, SDL_Color fg, Uint32 wrapLength), (font, text, fg, wrapLength),    \
      nullptr)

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

#define TWINKISS_VORBIS_FUNCTIONS(X)                                                                         \
    X(int, ov_fopen, (const char* path, OggVorbis_File* vf), (path, vf), -1)                                 \
    X(vorbis_info*, ov_info, (OggVorbis_File * vf, int link), (vf, link), nullptr)                           \
    X(ogg_int64_t, ov_pcm_total, (OggVorbis_File * vf, int i), (vf, i), -1)                                  \
    X(long, ov_read,                                                                                         \
      (OggVorbis_File * vf, char* buffer, int length, int bigendianp, int word, int sgned, int* bitstream),  \
      (vf, buffer, length, bigendianp, word, sgned, bitstream), -1)                                          \
    X(int, ov_clear, (OggVorbis_File * vf), (vf), 0)

namespace {
// One library's functions, looked up together the first time any of them is called
// (on whichever thread: the static's initialisation is thread-safe).
#define TWINKISS_POINTER(ret, name, params, args, fail) decltype(&::name) name = nullptr;
#define TWINKISS_LOOKUP(ret, name, params, args, fail)                                                       \
    if (error.empty() && !(name = reinterpret_cast<decltype(&::name)>(SDL_LoadFunction(handle, #name))))     \
        error = std::string(file) + " has no " #name;
#define TWINKISS_LIBRARY(Type, file_, FUNCTIONS)                                                             \
    struct Type {                                                                                            \
        static constexpr const char* file = file_;                                                           \
        FUNCTIONS(TWINKISS_POINTER)                                                                          \
        void* handle = nullptr;                                                                              \
        std::string error;                                                                                   \
        Type() {                                                                                             \
            handle = SDL_LoadObject(file);                                                                   \
            if (!handle) {                                                                                   \
                error = std::string("cannot load ") + file + ": " + SDL_GetError();                          \
                return;                                                                                      \
            }                                                                                                \
            FUNCTIONS(TWINKISS_LOOKUP)                                                                       \
        }                                                                                                    \
        static const Type* Get() {                                                                           \
            static const Type lib;                                                                           \
            if (lib.error.empty()) return &lib;                                                              \
            SDL_SetError("%s", lib.error.c_str());                                                           \
            return nullptr;                                                                                  \
        }                                                                                                    \
    };

TWINKISS_LIBRARY(ImageLibrary, TWINKISS_SDL_IMAGE_LIB, TWINKISS_IMAGE_FUNCTIONS)
TWINKISS_LIBRARY(TtfLibrary, TWINKISS_SDL_TTF_LIB, TWINKISS_TTF_FUNCTIONS)
TWINKISS_LIBRARY(MixerLibrary, TWINKISS_SDL_MIXER_LIB, TWINKISS_MIXER_FUNCTIONS)
TWINKISS_LIBRARY(VorbisLibrary, TWINKISS_VORBISFILE_LIB, TWINKISS_VORBIS_FUNCTIONS)
} // namespace

#define TWINKISS_DEFINE(Type, ret, name, params, args, fail)                                                 \
    extern "C" ret SDLCALL name params {                                                                     \
        const Type* lib = Type::Get();                                                                       \
        if (!lib) return fail;                                                                               \
        return lib->name args;                                                                               \
    }
#define TWINKISS_DEFINE_IMAGE(ret, name, params, args, fail)                                                 \
    TWINKISS_DEFINE(ImageLibrary, ret, name, params, args, fail)
#define TWINKISS_DEFINE_TTF(ret, name, params, args, fail)                                                   \
    TWINKISS_DEFINE(TtfLibrary, ret, name, params, args, fail)
#define TWINKISS_DEFINE_MIXER(ret, name, params, args, fail)                                                 \
    TWINKISS_DEFINE(MixerLibrary, ret, name, params, args, fail)

TWINKISS_IMAGE_FUNCTIONS(TWINKISS_DEFINE_IMAGE)
TWINKISS_TTF_FUNCTIONS(TWINKISS_DEFINE_TTF)
TWINKISS_MIXER_FUNCTIONS(TWINKISS_DEFINE_MIXER)
#define TWINKISS_DEFINE_VORBIS(ret, name, params, args, fail)                                                \
    TWINKISS_DEFINE(VorbisLibrary, ret, name, params, args, fail)
TWINKISS_VORBIS_FUNCTIONS(TWINKISS_DEFINE_VORBIS)

#endif
