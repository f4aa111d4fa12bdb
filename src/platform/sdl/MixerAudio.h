#pragma once
// The device side of audio: SDL2_mixer chunks on channels. Every call is a
// no-op while no device is open (the silent backend), so AudioSource keeps the
// same state either way.
#include "platform/Audio.h"

namespace MixerAudio {
bool Open();
void Close();
void ReleaseAtExit();
bool IsOpen();
// Channels reserved for sources' main clips; one-shots use the rest.
int AcquireChannel();
void ReleaseChannel(int channel);
void PlayOn(int channel, AudioClip& clip, bool loop, float volume);
void Pause(int channel);
void Resume(int channel);
void Halt(int channel);
void SetVolume(int channel, float volume);
// Music (a looping Ogg Vorbis clip) is decoded on a thread of its own and starts on its
// channel between frames once it is ready; a pause, halt or new play meanwhile holds.
void BetweenFrames();
// Whether the device is sounding the channel right now.
bool Sounding(int channel);
void PlayOneShot(AudioClip& clip, float volume);
} // namespace MixerAudio
