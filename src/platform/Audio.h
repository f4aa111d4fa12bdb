#pragma once
// Audio playback: sources with a clip, a volume from 0 to 1, a loop flag, play,
// pause and overlapping one-shots. SDL2_mixer on a device; a silent backend with
// exactly the same state when there is none (headless, tests).
#include "platform/Engine.h"
#include "platform/Scene.h"

#include <memory>
#include <string>

struct AudioClip {
    std::string path;
    std::string file; // the WAV or Ogg Vorbis file it came from
    float lengthSeconds = 0;
    struct Data;
    std::shared_ptr<Data> data; // backend samples; null on the silent backend
};
using AudioClipRef = std::shared_ptr<AudioClip>;

// "Audio/UIClick" -> Audio/UIClick.ogg or .wav under an assets root; cached. Missing or not a
// readable sound file: error line, null. Playing state follows game time (Time::Now),
// on the device and on the silent backend alike.
AudioClipRef LoadClip(const std::string& path);

class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;
    const char* TypeName() const override { return "AudioSource"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void OnDisable() override;
    void OnDestroyed() override;

    AudioClipRef clip;
    bool loop = false;
    bool playOnAwake = false;
    void OnAwake() override;

    float Volume() const { return volume; }
    void SetVolume(float v); // clamped to 0..1; applies to the playing clip at once
    void Play();             // from the start, or resumes after Pause
    void Pause();
    void Stop();
    bool IsPlaying() const;
    // Overlapping one-shot at the source's current volume.
    void PlayOneShot(const AudioClipRef& oneShot);
    int OneShotsFired() const { return oneShotsFired; }
    const std::string& LastOneShot() const { return lastOneShot; }
    int OneShotsPlaying() const; // one-shots whose clip has not run out yet
    bool IsPaused() const;
    // Whether the device sounds the main clip right now: false on the silent backend, and
    // while a piece of music is still being decoded (IsPlaying follows game time alone).
    bool IsAudible() const;

    struct Impl;
    std::unique_ptr<Impl> impl;

  private:
    float volume = 1;
    int oneShotsFired = 0;
    std::string lastOneShot;
};

namespace Audio {
// Opens the device (SDL2_mixer); false means the silent backend is used.
bool OpenDevice();
void UseSilentBackend();
bool IsSilent();
// When the game quits: every sound stops and its samples go; the device is left for the
// system to close with the process (SDL would wait for it to drain).
void ReleaseAtExit();
// Between frames: music whose decoding has finished starts on its source's channel.
void BetweenFrames();
// True while a piece of music is being decoded to start between frames: the loop
// must keep looking rather than sleep.
bool MusicPending();
} // namespace Audio
