// SDL2_mixer backend. Chunks are loaded on first play so clips loaded before the
// device opened (or after it closed and opened again) still sound.
#include "platform/sdl/MixerAudio.h"

#include "platform/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <vorbis/vorbisfile.h>
#define TWINKISS_MUSIC_THREAD 1
#endif

namespace {
// A piece of music decoded on a thread of its own: a whole Ogg Vorbis file takes tens
// of milliseconds, and SDL_mixer's own loader holds the audio lock all that time.
struct MusicDecode {
    std::string path, file;
    SDL_AudioSpec device{}; // the format to end in
    std::atomic<bool> cancel{false}, done{false};
    Uint8* samples = nullptr; // SDL_malloc'd, handed to the chunk
    Uint32 bytes = 0;
    std::string error;
    std::thread worker;

    void Run();
#ifdef TWINKISS_MUSIC_THREAD
    std::string Decode(OggVorbis_File& vf);
#endif
    void Join() {
        if (worker.joinable()) worker.join();
    }
    ~MusicDecode() {
        cancel = true;
        Join();
        SDL_free(samples);
    }
};
} // namespace

struct AudioClip::Data {
    Mix_Chunk* chunk = nullptr;
    bool failed = false; // the file would not decode: don't retry every play
    bool looped = false; // played as a loop (a piece of music)
    std::unique_ptr<MusicDecode> decoding;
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

void Finish(AudioClip::Data& d);

Mix_Chunk* ChunkOf(AudioClip& clip) {
    if (!deviceOpen) return nullptr;
    if (!clip.data) clip.data = std::make_shared<AudioClip::Data>();
    auto& d = *clip.data;
    if (d.decoding) { // wanted at once after all: wait for it rather than decode twice
        d.decoding->Join();
        Finish(d);
    }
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

#ifdef TWINKISS_MUSIC_THREAD
void MusicDecode::Run() {
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0) {
        error = "not an Ogg Vorbis stream";
    } else {
        error = Decode(vf);
        ov_clear(&vf);
    }
    if (!error.empty() || cancel) SDL_free(samples), samples = nullptr, bytes = 0;
    done = true;
}

// Block by block through a converter into one buffer in the device's format, sized
// from the stream's length: the piece is held once, at the size it plays.
std::string MusicDecode::Decode(OggVorbis_File& vf) {
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    if (!info || info->rate <= 0 || frames <= 0 || frames > (ogg_int64_t(1) << 26)) return "no sound in it";
    std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> stream(
        SDL_NewAudioStream(AUDIO_S16SYS, Uint8(info->channels), int(info->rate), device.format,
                           device.channels, device.freq),
        SDL_FreeAudioStream);
    if (!stream) return SDL_GetError();
    const size_t frameBytes = size_t(SDL_AUDIO_BITSIZE(device.format) / 8) * device.channels;
    size_t capacity = (size_t(frames) * size_t(device.freq) / size_t(info->rate) + 1024) * frameBytes,
           have = 0;
    samples = static_cast<Uint8*>(SDL_malloc(capacity));
    char block[1 << 15];
    int section = 0;
    for (bool ended = false; samples && !cancel;) {
        if (!ended) {
            long got = ov_read(&vf, block, sizeof block, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
            if (got < 0) return "damaged Ogg Vorbis data";
            ended = got == 0;
            if ((ended ? SDL_AudioStreamFlush(stream.get())
                       : SDL_AudioStreamPut(stream.get(), block, int(got))) < 0)
                return SDL_GetError();
        }
        const size_t ready = size_t(std::max(0, SDL_AudioStreamAvailable(stream.get())));
        if (ready == 0 && ended) break;
        if (have + ready > capacity) { // longer than its header said
            capacity = have + ready + capacity / 8;
            auto* more = static_cast<Uint8*>(SDL_realloc(samples, capacity));
            if (!more) return "out of memory";
            samples = more;
        }
        int took = SDL_AudioStreamGet(stream.get(), samples + have, int(ready));
        if (took < 0) return SDL_GetError();
        have += size_t(took);
    }
    if (!samples) return "out of memory";
    if (have == 0 || have > 0xFFFFFFFFu) return "no sound in it";
    if (auto* fit = static_cast<Uint8*>(SDL_realloc(samples, have))) samples = fit;
    bytes = Uint32(have);
    return "";
}

#endif

// Channels waiting for their music to finish decoding, and whether they were paused meanwhile.
struct Waiting {
    std::shared_ptr<AudioClip::Data> data;
    bool paused = false;
};
std::map<int, Waiting>& WaitingChannels() {
    static auto* waiting = new std::map<int, Waiting>;
    return *waiting;
}

// A finished decode becomes the clip's chunk (on the main thread, where chunks live).
void Finish(AudioClip::Data& d) {
    if (!d.decoding || !d.decoding->done) return;
    MusicDecode& job = *d.decoding;
    job.Join();
    if (job.samples && job.bytes) {
        d.chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
        if (d.chunk) {
            *d.chunk = Mix_Chunk{1, job.samples, job.bytes, MIX_MAX_VOLUME}; // freed by Mix_FreeChunk
            job.samples = nullptr;
        }
    }
    if (!d.chunk && !job.cancel) {
        d.failed = true;
        Log::Warning("audio clip " + job.path + " (" + job.file +
                     ") does not decode: " + (job.error.empty() ? "no sound in it" : job.error));
    }
    d.decoding.reset();
}

// Starts a looping clip now, or once its music has decoded; true if it is taken care of.
bool PlayWhenDecoded(int ch, AudioClip& clip) {
#ifdef TWINKISS_MUSIC_THREAD
    if (!deviceOpen || !clip.file.ends_with(".ogg")) return false;
    if (!clip.data) clip.data = std::make_shared<AudioClip::Data>();
    auto& d = *clip.data;
    if (d.chunk || d.failed) return false;
    if (!d.decoding) {
        auto job = std::make_unique<MusicDecode>();
        job->path = clip.path, job->file = clip.file;
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        job->device.freq = frequency, job->device.format = format, job->device.channels = Uint8(channels);
        MusicDecode* raw = job.get();
        job->worker = std::thread([raw] { raw->Run(); });
        d.decoding = std::move(job);
    }
    Mix_HaltChannel(ch);
    WaitingChannels()[ch] = Waiting{clip.data};
    return true;
#else
    (void)ch, (void)clip;
    return false; // no threads: decoded at once as any clip
#endif
}

// Decoded music takes megabytes: a looping piece that no channel plays or holds paused
// any more is let go when another one starts (it decodes again if it comes back).
void DropIdleLoops(const AudioClip::Data* keep) {
    int channels = Mix_AllocateChannels(-1);
    for (auto* d : LiveData()) {
        if (d == keep || !d->looped) continue;
        bool held = std::any_of(WaitingChannels().begin(), WaitingChannels().end(),
                                [d](auto& w) { return w.second.data.get() == d; });
        if (!held) d->decoding.reset(); // nobody waits for it any more
        if (!d->chunk) continue;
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
    decoding.reset(); // cancelled and joined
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
#ifdef __EMSCRIPTEN__
    // A page's audio mixes on its main thread at the end of every buffer: 2048 samples
    // (43 ms) wake it half as often as 1024 while music plays on a still screen. The
    // samples stay 16-bit: the music is kept decoded, and floats would double it.
    const int opened = Mix_OpenAudio(48000, MIX_DEFAULT_FORMAT, 2, 2048);
#else
    const int opened = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024);
#endif
    if (opened != 0) {
        Log::Warning(std::string("the audio device does not open (") + Mix_GetError() + "); sound is silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    deviceOpen = true;
    LayOutChannels();
    // SDL picks its sample converters on the first conversion: here, before a music thread may.
    SDL_AudioCVT warm;
    SDL_BuildAudioCVT(&warm, AUDIO_S16SYS, 2, 44100, AUDIO_F32SYS, 1, 22050);
    return true;
}

// Every sound stopped and every sample let go (a clip decodes again when next played).
void StopAndRelease() {
    Mix_HaltChannel(-1);
    WaitingChannels().clear();
    for (auto* d : LiveData()) {
        d->decoding.reset(); // a quick quit does not wait for the whole piece
        if (d->chunk) Mix_FreeChunk(d->chunk);
        d->chunk = nullptr;
        d->failed = false;
    }
}

void Close() {
    if (!deviceOpen) return;
    StopAndRelease();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
}

void ReleaseAtExit() {
    if (!deviceOpen) return;
    StopAndRelease();
    // Closing would sleep in SDL for two buffers (46 ms) to let out sound that was just
    // cut; the process ends next and the system closes the device with it.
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
    if (!deviceOpen || ch < 0) return;
    WaitingChannels().erase(ch);
    Mix_Volume(ch, Volume128(volume));
    if (loop && PlayWhenDecoded(ch, clip)) {
        clip.data->looped = true;
        DropIdleLoops(clip.data.get());
        return;
    }
    Mix_Chunk* c = ChunkOf(clip);
    if (!c) return;
    if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0)
        Log::Warning("audio clip " + clip.path + " does not play: " + Mix_GetError());
    if (loop) {
        clip.data->looped = true;
        DropIdleLoops(clip.data.get());
    }
}

void Pause(int ch) {
    if (auto w = WaitingChannels().find(ch); w != WaitingChannels().end()) w->second.paused = true;
    if (deviceOpen && ch >= 0) Mix_Pause(ch);
}
void Resume(int ch) {
    if (auto w = WaitingChannels().find(ch); w != WaitingChannels().end()) w->second.paused = false;
    if (deviceOpen && ch >= 0) Mix_Resume(ch);
}
void Halt(int ch) {
    WaitingChannels().erase(ch);
    if (deviceOpen && ch >= 0) Mix_HaltChannel(ch);
}

void BetweenFrames() {
    auto& waiting = WaitingChannels();
    for (auto it = waiting.begin(); it != waiting.end();) {
        AudioClip::Data& d = *it->second.data;
        if (d.decoding && !d.decoding->done) {
            ++it;
            continue;
        }
        Finish(d);
        if (d.chunk) {
            if (Mix_PlayChannel(it->first, d.chunk, -1) < 0)
                Log::Warning(std::string("music does not play: ") + Mix_GetError());
            else if (it->second.paused)
                Mix_Pause(it->first);
        }
        it = waiting.erase(it);
    }
}

bool Sounding(int ch) { return deviceOpen && ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch); }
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
void BetweenFrames() { MixerAudio::BetweenFrames(); }
bool MusicPending() { return !WaitingChannels().empty(); }
bool OpenDevice() { return MixerAudio::Open(); }
void UseSilentBackend() { MixerAudio::Close(); }
bool IsSilent() { return !MixerAudio::IsOpen(); }
void ReleaseAtExit() { MixerAudio::ReleaseAtExit(); }
} // namespace Audio
