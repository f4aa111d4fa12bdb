// SDL2_mixer backend. Chunks are loaded on first play so clips loaded before the
// device opened (or after it closed and opened again) still sound.
#include "platform/sdl/MixerAudio.h"

#include "platform/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

struct AudioClip::Data {
    Mix_Chunk* chunk = nullptr;
    bool failed = false; // the file would not decode: don't retry every play
    bool looped = false; // played as a loop (a piece of music)
    Data();
    ~Data();
};

namespace {
constexpr int ONE_SHOT_CHANNELS = 24;
constexpr int ONE_SHOT_GROUP = 1;

bool deviceOpen = false;
std::vector<bool> mainChannels(8, false); // in use by a source
// Never destroyed: clips cached elsewhere may outlive any static here at exit.
std::vector<AudioClip::Data*>& LiveData() {
    static auto* list = new std::vector<AudioClip::Data*>;
    return *list;
}

void LayOutChannels() {
    int reserved = int(mainChannels.size());
    Mix_AllocateChannels(reserved + ONE_SHOT_CHANNELS);
    Mix_ReserveChannels(reserved);
    Mix_GroupChannels(reserved, reserved + ONE_SHOT_CHANNELS - 1, ONE_SHOT_GROUP);
}

int Volume128(float v) { return int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

Mix_Chunk* ChunkOf(AudioClip& clip) {
    if (!deviceOpen) return nullptr;
    if (!clip.data) clip.data = std::make_shared<AudioClip::Data>();
    auto& d = *clip.data;
    if (!d.chunk && !d.failed) {
        d.chunk = Mix_LoadWAV(clip.file.c_str());
        if (!d.chunk) {
            d.failed = true;
            Log::Warning("audio clip " + clip.path + " (" + clip.file +
                         ") does not decode: " + Mix_GetError());
        }
    }
    return d.chunk;
}
// Decoded music takes megabytes: a looping piece that no channel plays or holds paused
// any more is let go when another one starts (it decodes again if it comes back).
void DropIdleLoops(const AudioClip::Data* keep) {
    int channels = Mix_AllocateChannels(-1);
    for (auto* d : LiveData()) {
        if (d == keep || !d->chunk || !d->looped) continue;
        bool held = false;
        for (int ch = 0; ch < channels && !held; ++ch)
            held = (Mix_Playing(ch) || Mix_Paused(ch)) && Mix_GetChunk(ch) == d->chunk;
        if (held) continue;
        Mix_FreeChunk(d->chunk);
        d->chunk = nullptr;
    }
}
} // namespace

AudioClip::Data::Data() { LiveData().push_back(this); }
AudioClip::Data::~Data() {
    if (chunk && deviceOpen) Mix_FreeChunk(chunk);
    std::erase(LiveData(), this);
}

namespace MixerAudio {
bool Open() {
    if (deviceOpen) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no audio device (") + SDL_GetError() + "); sound is silent");
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("the audio device does not open (") + Mix_GetError() + "); sound is silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    deviceOpen = true;
    LayOutChannels();
    return true;
}

void Close() {
    if (!deviceOpen) return;
    Mix_HaltChannel(-1);
    for (auto* d : LiveData()) {
        if (d->chunk) Mix_FreeChunk(d->chunk);
        d->chunk = nullptr;
        d->failed = false;
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
}

bool IsOpen() { return deviceOpen; }

int AcquireChannel() {
    for (size_t i = 0; i < mainChannels.size(); ++i)
        if (!mainChannels[i]) {
            mainChannels[i] = true;
            return int(i);
        }
    // More sources than reserved channels: reserve more (one-shots on them are cut).
    int ch = int(mainChannels.size());
    mainChannels.resize(mainChannels.size() + 8, false);
    mainChannels[ch] = true;
    if (deviceOpen) {
        Mix_HaltGroup(ONE_SHOT_GROUP);
        Mix_GroupChannels(0, int(mainChannels.size()) + ONE_SHOT_CHANNELS - 1, -1);
        LayOutChannels();
    }
    return ch;
}

void ReleaseChannel(int ch) {
    if (ch < 0 || ch >= int(mainChannels.size())) return;
    Halt(ch);
    mainChannels[ch] = false;
}

void PlayOn(int ch, AudioClip& clip, bool loop, float volume) {
    Mix_Chunk* c = ChunkOf(clip);
    if (!c || ch < 0) return;
    Mix_Volume(ch, Volume128(volume));
    if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0)
        Log::Warning("audio clip " + clip.path + " does not play: " + Mix_GetError());
    if (loop) {
        clip.data->looped = true;
        DropIdleLoops(clip.data.get());
    }
}

void Pause(int ch) {
    if (deviceOpen && ch >= 0) Mix_Pause(ch);
}
void Resume(int ch) {
    if (deviceOpen && ch >= 0) Mix_Resume(ch);
}
void Halt(int ch) {
    if (deviceOpen && ch >= 0) Mix_HaltChannel(ch);
}
void SetVolume(int ch, float volume) {
    if (deviceOpen && ch >= 0) Mix_Volume(ch, Volume128(volume));
}

void PlayOneShot(AudioClip& clip, float volume) {
    Mix_Chunk* c = ChunkOf(clip);
    if (!c) return;
    int ch = Mix_GroupAvailable(ONE_SHOT_GROUP);
    if (ch < 0) { // every one-shot channel busy: the oldest one gives way
        ch = Mix_GroupOldest(ONE_SHOT_GROUP);
        if (ch >= 0) Mix_HaltChannel(ch);
    }
    if (ch < 0) return;
    Mix_Volume(ch, Volume128(volume));
    if (Mix_PlayChannel(ch, c, 0) < 0)
        Log::Warning("audio clip " + clip.path + " does not play: " + Mix_GetError());
}
} // namespace MixerAudio

namespace Audio {
bool OpenDevice() { return MixerAudio::Open(); }
void UseSilentBackend() { MixerAudio::Close(); }
bool IsSilent() { return !MixerAudio::IsOpen(); }
void CloseDevice() { MixerAudio::Close(); }
} // namespace Audio
