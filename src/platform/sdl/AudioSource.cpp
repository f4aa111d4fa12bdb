// Audio sources and clips. The playing state is kept here on game time, so the
// silent backend (headless, tests) reports exactly what a device would play;
// MixerAudio only makes it audible.
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/sdl/MixerAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>

TWINKISS_COMPONENT(AudioSource);

namespace {
// The top byte is widened first, because shifting a value of 128 or more by 24 would not fit an
// int. The bytes 44 AC 00 00 give 44100.
uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Seconds of sound in a RIFF/WAVE file, from its headers; negative if it is none.
double WavLength(const std::string& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return -1;
    }
    in.seekg(0, std::ios::end);
    const uint64_t fileSize = uint64_t(in.tellg());
    in.seekg(0);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) ||
        std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
        std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE") {
        why = "is not a RIFF/WAVE file";
        return -1;
    }
    uint32_t byteRate = 0;
    uint64_t pos = 12;
    // The walk stops after 64 chunks, so a file of countless tiny chunks cannot hold up loading.
    for (int guard = 0; guard < 64 && pos + 8 <= fileSize; ++guard) {
        unsigned char ch[8];
        in.seekg(std::streamoff(pos));
        if (!in.read(reinterpret_cast<char*>(ch), 8)) break;
        std::string id(reinterpret_cast<char*>(ch), 4);
        // Kept in 64 bits so that adding a size near 4 GB to pos does not wrap round.
        uint64_t size = Le32(ch + 4);
        if (id == "fmt ") {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) break;
            uint16_t channels = Le16(fmt + 2), bits = Le16(fmt + 14);
            uint32_t rate = Le32(fmt + 4);
            byteRate = Le32(fmt + 8);
            // A missing byte rate is worked out from the format: 44100 Hz, 2 channels and 16 bits
            // give 44100 * 2 * 2 = 176400.
            if (byteRate == 0) byteRate = rate * channels * ((bits + 7) / 8);
        } else if (id == "data") {
            // The fmt chunk has to come before data, as the length cannot be told without its byte
            // rate.
            if (byteRate == 0) break;
            // A streamed file may say "as long as there is": count what is there.
            uint64_t available = fileSize - (pos + 8);
            // 352800 bytes at 176400 bytes a second make 2.0 seconds.
            return double(std::min(size, available)) / byteRate;
        }
        // Chunks are padded to an even length: one of 5 bytes moves pos on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    why = "has no sound data (fmt and data chunks)";
    return -1;
}

// Seconds of sound in an Ogg Vorbis file: the sample rate from the identification
// header, the sample count from the last page's granule position; negative if it is none.
double OggLength(const std::string& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return -1;
    }
    in.seekg(0, std::ios::end);
    const uint64_t fileSize = uint64_t(std::max<std::streamoff>(0, in.tellg()));
    // The start and the end are all it takes: the last page begins within the last
    // page's largest size, so the music's megabyte is never read whole.
    auto readAt = [&](uint64_t at, uint64_t count) {
        // The count is cut to what the file holds after at, so a start past the end gives an empty
        // string.
        std::string part(size_t(std::min(count, fileSize - std::min(at, fileSize))), '\0');
        // An earlier short read may have left the stream failed, and then seekg would do nothing.
        in.clear();
        in.seekg(std::streamoff(at));
        in.read(part.data(), std::streamsize(part.size()));
        part.resize(size_t(std::max<std::streamsize>(0, in.gcount())));
        return part;
    };
    // Header, full segment table and 255 segments of 255 bytes: 65307 bytes in all.
    constexpr uint64_t MAX_PAGE = 27 + 255 + 255 * 255;
    const std::string head = readAt(0, 27 + 255 + 16);
    auto u = [](const std::string& bytes, size_t at) {
        return reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    };
    // First page: 27-byte header, segment table, then the "\x01vorbis" packet.
    if (head.size() < 28 || head.compare(0, 4, "OggS") != 0) {
        why = "is not an Ogg file";
        return -1;
    }
    // Byte 26 holds the number of table entries, so with one entry the packet starts at 28.
    const size_t body = 27 + size_t(*u(head, 26));
    // The packet's first 16 bytes reach to the end of the sample rate, which sits at offset 12.
    if (head.size() < body + 16 || head.compare(body, 7, "\x01vorbis") != 0) {
        why = "is not an Ogg Vorbis file";
        return -1;
    }
    const uint32_t rate = Le32(u(head, body + 12));
    const uint64_t tailStart = fileSize > MAX_PAGE ? fileSize - MAX_PAGE : 0;
    const std::string bytes = readAt(tailStart, MAX_PAGE);
    // The last page marker is searched for from the end; 14 bytes must follow from it, because the
    // granule position fills bytes 6 to 13.
    size_t last = bytes.rfind("OggS");
    if (rate == 0 || last == std::string::npos || last + 14 > bytes.size()) {
        why = "has no sound data";
        return -1;
    }
    // A whole stream ends on a page flagged end-of-stream; a cut one would loop short.
    const uint64_t granule = uint64_t(Le32(u(bytes, last + 6))) | uint64_t(Le32(u(bytes, last + 10))) << 32;
    if (!(*u(bytes, last + 5) & 0x04) || granule == ~uint64_t(0)) {
        why = "is cut short (no end-of-stream page)";
        return -1;
    }
    // The last granule position counts the samples: 441000 at 44100 Hz is 10 seconds.
    return double(granule) / rate;
}

// Keyed by the file found, not the path asked for, so two paths to one file share a clip. The
// cache holds its clips for the life of the program.
std::unordered_map<std::string, AudioClipRef>& ClipCache() {
    static std::unordered_map<std::string, AudioClipRef> cache;
    return cache;
}

std::string Describe(const AudioSource& s) {
    return (s.gameObject ? s.gameObject->Path() : std::string("(no object)")) + " AudioSource";
}
} // namespace

// Returns null after logging when the clip is missing or its length cannot be read. Failures are
// not cached, so a later call tries and reports again.
AudioClipRef LoadClip(const std::string& path) {
    auto file = Resources::Find(path, {".ogg", ".wav"});
    if (!file) {
        Log::Error("audio clip \"" + path + "\" not found (looked for " + path +
                   ".ogg and .wav under the assets folders)");
        return nullptr;
    }
    auto& cache = ClipCache();
    if (auto it = cache.find(*file); it != cache.end()) return it->second;
    std::string why;
    const bool ogg = file->ends_with(".ogg");
    double length = ogg ? OggLength(*file, why) : WavLength(*file, why);
    if (length < 0) {
        Log::Error("audio clip \"" + path + "\": " + *file + " " + why);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->path = path;
    clip->file = *file;
    clip->lengthSeconds = float(length);
    cache[*file] = clip;
    return clip;
}

// Playback state derived from the clock: no callback marks the end of a clip, so state may still
// say Playing after it has run out. Ask Sounding() instead.
struct AudioSource::Impl {
    enum class State { Stopped, Playing, Paused };
    State state = State::Stopped;
    AudioClipRef playing; // the clip Play started
    // Copied when Play starts, so changing loop during playback takes effect at the next start.
    bool loopAtPlay = false;
    double startTime = 0;    // game time of the last start or resume
    double playedBefore = 0; // seconds played before that (pauses)
    // Stays -1 until the first Play asks for a channel.
    int channel = -1;
    std::vector<double> oneShotEnds;
    // A clip that failed to load was reported then: these say so once, not at every play.
    bool warnedNoClip = false, warnedNoOneShot = false;

    // Valid while playing. With 2 seconds played before a pause and a resume at 10, the position
    // at 13 is 2 + 3 = 5.
    double Position() const { return playedBefore + (Time::Now() - startTime); }
    bool Sounding() const {
        if (state != State::Playing || !playing || playing->lengthSeconds <= 0) return false;
        return loopAtPlay || Position() < playing->lengthSeconds;
    }
};

AudioSource::AudioSource() : impl(std::make_unique<Impl>()) {}

AudioSource::~AudioSource() {
    // OnDestroyed sets the channel to -1, so it is not released a second time here.
    if (impl->channel >= 0) MixerAudio::ReleaseChannel(impl->channel);
}

// A value of the wrong type is logged and the field keeps what it had; a null clip is accepted
// without a message.
void AudioSource::Load(const nlohmann::json& data, LoadContext& ctx) {
    const std::string where = ctx.source + " AudioSource";
    if (auto it = data.find("clip"); it != data.end()) {
        if (it->is_string())
            clip = LoadClip(it->get<std::string>());
        else if (!it->is_null())
            Log::Error(where + ": 'clip' should be a resource path, got " + it->dump());
    }
    auto flag = [&](const char* key, bool& out) {
        auto it = data.find(key);
        if (it == data.end()) return;
        if (it->is_boolean())
            out = it->get<bool>();
        else
            Log::Error(where + ": '" + key + "' should be true or false, got " + it->dump());
    };
    flag("loop", loop);
    flag("playOnAwake", playOnAwake);
    if (auto it = data.find("volume"); it != data.end()) {
        if (it->is_number())
            SetVolume(it->get<float>());
        else
            Log::Error(where + ": 'volume' should be a number from 0 to 1, got " + it->dump());
    }
}

void AudioSource::Dump(nlohmann::json& out) const {
    out["clip"] = clip ? nlohmann::json(clip->path) : nlohmann::json();
    out["volume"] = volume;
    out["loop"] = loop;
    out["isPlaying"] = IsPlaying();
    out["isPaused"] = IsPaused();
    out["oneShotsFired"] = oneShotsFired;
    out["lastOneShot"] = lastOneShot;
}

void AudioSource::OnAwake() {
    // Without a clip this stays quiet, whereas a direct Play would warn.
    if (playOnAwake && clip) Play();
}

// Stops rather than pauses, so the position is lost when the component is disabled.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroyed() {
    Stop();
    if (impl->channel >= 0) MixerAudio::ReleaseChannel(impl->channel);
    impl->channel = -1;
}

namespace {
void WarnNoClip(const AudioSource& s, bool& warned, const char* call) {
    if (warned) return;
    warned = true;
    Log::Warning(Describe(s) + ": " + call + " with no clip, nothing plays");
}
} // namespace

void AudioSource::SetVolume(float v) {
    // NaN needs its own test, since std::clamp would hand it straight back.
    volume = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    if (impl->channel >= 0) MixerAudio::SetVolume(impl->channel, volume);
}

void AudioSource::Play() {
    auto& im = *impl;
    if (!clip) return WarnNoClip(*this, im.warnedNoClip, "Play");
    if (im.channel < 0) im.channel = MixerAudio::AcquireChannel();
    // Only a paused source with the same clip goes on where it was; playedBefore is kept and the
    // clock starts anew. Otherwise, even while already playing, the clip starts from the
    // beginning.
    if (im.state == Impl::State::Paused && im.playing == clip) {
        im.state = Impl::State::Playing;
        im.startTime = Time::Now();
        MixerAudio::Resume(im.channel);
        return;
    }
    im.playing = clip;
    im.loopAtPlay = loop;
    im.playedBefore = 0;
    im.startTime = Time::Now();
    im.state = Impl::State::Playing;
    MixerAudio::PlayOn(im.channel, *clip, loop, volume);
}

void AudioSource::Pause() {
    auto& im = *impl;
    // A source that is already paused also gets here and stays paused.
    if (!im.Sounding()) {
        if (im.state == Impl::State::Playing) im.state = Impl::State::Stopped; // it had run out
        return;
    }
    // The position is banked before the clock moves on; Play adds the time after the resume to it.
    im.playedBefore = im.Position();
    im.state = Impl::State::Paused;
    MixerAudio::Pause(im.channel);
}

// The channel is kept for the next Play, and the one-shot list is not touched.
void AudioSource::Stop() {
    auto& im = *impl;
    im.state = Impl::State::Stopped;
    im.playedBefore = 0;
    MixerAudio::Halt(im.channel);
}

bool AudioSource::IsPlaying() const { return impl->Sounding(); }
bool AudioSource::IsPaused() const { return impl->state == Impl::State::Paused; }
// The clock and the mixer must both agree, unlike IsPlaying, which asks the clock alone.
bool AudioSource::IsAudible() const { return impl->Sounding() && MixerAudio::Sounding(impl->channel); }

void AudioSource::PlayOneShot(const AudioClipRef& oneShot) {
    if (!oneShot) return WarnNoClip(*this, impl->warnedNoOneShot, "PlayOneShot");
    ++oneShotsFired;
    lastOneShot = oneShot->path;
    double now = Time::Now();
    // Finished one-shots are dropped at each new one, so the list does not grow with every sound
    // ever played.
    std::erase_if(impl->oneShotEnds, [now](double end) { return end <= now; });
    impl->oneShotEnds.push_back(now + oneShot->lengthSeconds);
    // Goes out without this source's channel, so it neither interrupts the main clip nor stops
    // with it. The volume is the one set at this moment.
    MixerAudio::PlayOneShot(*oneShot, volume);
}

int AudioSource::OneShotsPlaying() const {
    double now = Time::Now();
    // Ended entries may still be in the list, so they are left out of the count; an end equal to
    // now counts as over, as in PlayOneShot.
    return int(std::count_if(impl->oneShotEnds.begin(), impl->oneShotEnds.end(),
                             [now](double e) { return e > now; }));
}
