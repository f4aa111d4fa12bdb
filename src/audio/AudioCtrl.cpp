/*
 * Drives two audio sources, one for music and one for short sounds, by the music and sound
 * switches stored in PlayerData. Awake loads the clips and finds the sources and button images,
 * and Start reads the music switch. With the music on, the first ChangeBGM then starts a piece at
 * once, while later calls change the piece through a fade routine. The success and fail sounds
 * lower the music and bring it back on a timer. These paths share initBGMStarting,
 * playingBGMRanking and the volume of the music source.
 */
#include "audio/AudioCtrl.h"

#include "platform/Inspect.h"
#include "platform/Log.h"
#include "progress/PlayerData.h"

#include <cmath>

TWINKISS_COMPONENT(AudioCtrl);

namespace {
// Volumes move in float steps of 0.05; compare with some slack so eleven steps
// from 0.6 really land on 0.05 and back on 0.6.
constexpr float VOLUME_SLACK = 1e-4f;

// Each value looks the controller up again when it is asked for, so nothing here holds a pointer
// to it; without a controller or its source the answer is null.
void RegisterInspection() {
    auto value = [](auto get) {
        return [get]() -> nlohmann::json {
            auto* a = AudioCtrl::Existing();
            return a ? get(*a) : nlohmann::json();
        };
    };
    Inspect::Register("musicPiece", value([](AudioCtrl& a) { return nlohmann::json(a.playingBGMRanking); }));
    Inspect::Register("bgmVolume", value([](AudioCtrl& a) {
                          return a.BGMAudio ? nlohmann::json(a.BGMAudio->Volume()) : nlohmann::json();
                      }));
    Inspect::Register("soundVolume", value([](AudioCtrl& a) {
                          return a.SoundAudio ? nlohmann::json(a.SoundAudio->Volume()) : nlohmann::json();
                      }));
    Inspect::Register("musicPlaying", value([](AudioCtrl& a) {
                          return nlohmann::json(a.BGMAudio && a.BGMAudio->IsPlaying());
                      }));
}

void ShowIcon(Image* image, const SpriteRef& sprite, const char* which) {
    if (!image) {
        Log::Error(std::string("AudioCtrl: no image on the ") + which + " button; its icon is not changed");
        return;
    }
    image->sprite = sprite;
}
} // namespace

void AudioCtrl::Awake() {
    SingleModeWhenAwake();
    soundStartSprite = LoadSprite("Sprites/UIPNG/128px/UI_Icon_SoundOn");
    soundStopSprite = LoadSprite("Sprites/UIPNG/128px/UI_Icon_SoundOff");
    BGMStartSprite = LoadSprite("Sprites/UIPNG/128px/UI_Icon_MusicOn");
    BGMStopSprite = LoadSprite("Sprites/UIPNG/128px/UI_Icon_MusicOff");
    UIClickClip = LoadClip("Audio/UIClick");
    clearClip = LoadClip("Audio/Bubble");
    successClip = LoadClip("Audio/LevelSuccess");
    failClip = LoadClip("Audio/Fail");

    auto sourceOf = [this](const char* child) -> AudioSource* {
        GameObject* o = gameObject->FindChild(child);
        AudioSource* s = o ? o->GetComponent<AudioSource>() : nullptr;
        if (!s)
            Log::Error(std::string("AudioCtrl: no AudioSource on the child \"") + child + "\" of " + Name());
        return s;
    };
    // A button not wired by the scene data is searched by name in the whole scene; a missing one
    // is logged and leaves the image null, which ShowIcon copes with.
    auto imageOf = [](GameObject* button, const char* name) -> Image* {
        if (!button) button = Scene::Current().Find(name);
        Image* img = button ? button->GetComponent<Image>() : nullptr;
        if (!img) Log::Error(std::string("AudioCtrl: no image found for the button \"") + name + "\"");
        return img;
    };
    // A source already wired by the scene data is kept; only an empty field is filled from the
    // child of that name.
    if (!BGMAudio) {
        BGMAudio = sourceOf("BGMAudio");
        BGMButtonImage = imageOf(BGMBtnObj, "BGMButton");
    }
    if (!SoundAudio) {
        SoundAudio = sourceOf("SoundAudio");
        SoundButtonImage = imageOf(SoundBtnObj, "SoundButton");
        if (SoundAudio) SoundAudio->loop = false;
    }
    InitBGMModel();
    RegisterInspection();
}

void AudioCtrl::Start() {
    // Only before the first piece is set up: should a level build have reached
    // us first, its set-up stands and must not run a second time.
    if (!bgmSetUp) initBGMStarting = PlayerData::IsBGMOpen();
}

// The current field is the default for each volume, so a key left out keeps the value from the
// header. An object key that is not a string is ignored.
void AudioCtrl::Load(const nlohmann::json& data, LoadContext& ctx) {
    soundLoudVolume = data.value("soundLoudVolume", soundLoudVolume);
    soundSoftlyVolume = data.value("soundSoftlyVolume", soundSoftlyVolume);
    BGMNormalVolume = data.value("BGMNormalVolume", BGMNormalVolume);
    BGMLowVolume = data.value("BGMLowVolume", BGMLowVolume);
    auto object = [&](const char* key, auto assign) {
        if (auto it = data.find(key); it != data.end() && it->is_string()) ctx.ResolveObject(*it, assign);
    };
    object("BGMAudio", [this](GameObject* o) { BGMAudio = o->GetComponent<AudioSource>(); });
    object("SoundAudio", [this](GameObject* o) { SoundAudio = o->GetComponent<AudioSource>(); });
    object("BGMBtnObj", [this](GameObject* o) { BGMBtnObj = o; });
    object("SoundBtnObj", [this](GameObject* o) { SoundBtnObj = o; });
}

void AudioCtrl::Dump(nlohmann::json& out) const {
    out["playingBGMRanking"] = playingBGMRanking;
    out["initBGMStarting"] = initBGMStarting;
    // Routines and delayed calls are tracked by name: this string must match the one given to
    // StartRoutine in ChangeBGM, and the next one the Invoke in PlayClipOnce.
    out["changingMusic"] = IsRoutineRunning("AudioVolumeGradullyChange");
    out["duckPending"] = IsInvoking("LoseBGMVolume");
    if (BGMAudio) out["bgmVolume"] = BGMAudio->Volume();
    if (SoundAudio) out["soundVolume"] = SoundAudio->Volume();
}

void AudioCtrl::InitBGMModel() {
    playingBGMRanking = 0;
    for (int i = 0; i < BGM_AMOUNT; ++i)
        BGMClips[size_t(i)] = LoadClip("Audio/BGM" + std::to_string(i));
}

// Levels 30 and below give piece 0, 31 to 60 piece 1, and 61 upwards piece 2, however high the
// level, so the result is a valid index into BGMClips.
int AudioCtrl::PieceForLevel(int level) { return level <= 30 ? 0 : level <= 60 ? 1 : 2; }

// Playing level 45 at start-up, the first call starts piece 0 and the next one fades to piece 1.
// The number is stored before the fade ends, so further calls for the same page leave a running
// fade alone. The old routine is stopped first, or two fades would move the volume at once.
void AudioCtrl::ChangeBGM() {
    int r = PieceForLevel(PlayerData::LevelNowPlay());
    if (PlayerData::IsBGMOpen() && r != playingBGMRanking && !initBGMStarting) {
        playingBGMRanking = r;
        StopRoutine("AudioVolumeGradullyChange");
        StartRoutine("AudioVolumeGradullyChange", AudioVolumeGradullyChange(playingBGMRanking));
    }
    if (initBGMStarting) {
        // The very first piece is the one chosen last (0 at start-up), not r.
        StopRoutine("AudioVolumeGradullyChange");
        StartRoutine("AudioVolumeGradullyChange", AudioVolumeGradullyChange(playingBGMRanking));
    }
}

// From 0.6 the fade down takes eleven steps with ten waits of 0.1 s between them, about 1.0 s, and
// the fade up eleven steps with a wait before each, about 1.1 s. A fade that begins at 0.1 or
// lower swaps the piece in its first pass.
Routine AudioCtrl::AudioVolumeGradullyChange(int clip) {
    if (clip < 0 || clip >= BGM_AMOUNT) {
        Log::Error("AudioCtrl: there is no music piece " + std::to_string(clip));
        co_return;
    }
    Ref<AudioSource> music(BGMAudio);
    if (!music) {
        Log::Error("AudioCtrl: no music source; the music is not changed");
        co_return;
    }
    // The first piece needs no fade, as nothing plays before it. Clearing the flag here sends
    // later ChangeBGM calls down the fading path, and bgmSetUp keeps Start from setting it again.
    if (initBGMStarting) {
        music->clip = BGMClips[size_t(clip)];
        initBGMStarting = false;
        bgmSetUp = true;
        if (PlayerData::IsBGMOpen()) music->Play();
        co_return;
    }
    // Fade out, swap the piece at the bottom, fade back in.
    for (;;) {
        music->SetVolume(music->Volume() - VOLUME_ADD);
        if (music->Volume() <= VOLUME_ADD + VOLUME_SLACK) {
            music->clip = BGMClips[size_t(clip)];
            music->Play();
            break;
        }
        co_await WaitSeconds(0.1f);
        // The source may be destroyed during the wait, so the reference is tested again before
        // each use.
        if (!music) co_return;
    }
    for (;;) {
        co_await WaitSeconds(0.1f);
        if (!music) co_return;
        float v = music->Volume() + VOLUME_ADD;
        // Snapping removes the rounding error of the float steps, so the fade ends on exactly the
        // normal volume and not one step above it.
        if (std::fabs(v - BGMNormalVolume) < VOLUME_SLACK) v = BGMNormalVolume;
        music->SetVolume(v);
        // A normal volume above 1 cannot be reached; stop at full volume.
        if (music->Volume() >= BGMNormalVolume || music->Volume() >= 1) break;
    }
}

// Takes 1 for a click, 2 for a clear, 3 for success and 4 for fail; other numbers are ignored
// without a log line. With the sound switched off it returns before the ducking too, so the music
// keeps its volume.
void AudioCtrl::PlayClipOnce(int choseClip) {
    if (!PlayerData::IsSoundOpen()) return;
    if (choseClip < 1 || choseClip > 4) return;
    if (!SoundAudio) {
        Log::Error("AudioCtrl: no sound source; sound " + std::to_string(choseClip) + " is not played");
        return;
    }
    switch (choseClip) {
    case 1:
        SoundAudio->PlayOneShot(UIClickClip);
        break;
    case 2:
        SoundAudio->PlayOneShot(clearClip);
        break;
    case 3:
    case 4:
        // Called now and again by name after 1.5 s: music at 0.6 drops to 0.3, and the second call
        // finds it no longer above 0.3 and sets 0.6. The source's volume is set before the clip
        // plays: 1.0 for fail, 0.8 for success by default.
        LoseBGMVolume();
        ChangeSoundVolumeByFail(choseClip == 4);
        SoundAudio->PlayOneShot(choseClip == 4 ? failClip : successClip);
        Invoke("LoseBGMVolume", LOSE_BGM_TIME);
        break;
    }
}

void AudioCtrl::PlayEffect(const AudioClipRef& clip) {
    if (!PlayerData::IsSoundOpen() || !SoundAudio || !clip) return;
    SoundAudio->PlayOneShot(clip);
}

// A toggle without memory: the present volume alone decides whether it lowers or restores. Music
// that is not playing is left as it is.
void AudioCtrl::LoseBGMVolume() {
    if (!BGMAudio || !BGMAudio->IsPlaying()) return;
    BGMAudio->SetVolume(BGMAudio->Volume() > BGMLowVolume ? BGMLowVolume : BGMNormalVolume);
}

void AudioCtrl::ChangeSoundVolumeByFail(bool fail) {
    if (SoundAudio) SoundAudio->SetVolume(fail ? soundLoudVolume : soundSoftlyVolume);
}

void AudioCtrl::BGMPlayingChange() {
    if (PlayerData::IsBGMOpen()) {
        PlayerData::SetIsBGMOpen(false);
        ShowIcon(BGMButtonImage, BGMStopSprite, "music");
        if (BGMAudio) BGMAudio->Pause();
        // A fade left running would reach its Play call and start the music again with the switch
        // off.
        StopRoutine("AudioVolumeGradullyChange");
    } else {
        PlayerData::SetIsBGMOpen(true);
        ShowIcon(BGMButtonImage, BGMStartSprite, "music");
        if (BGMAudio) BGMAudio->Play();
    }
    if (!BGMAudio) Log::Error("AudioCtrl: no music source to switch");
}

// Switching off also sets the source to exactly 0, the value IsAllAudioInSilence tests for.
void AudioCtrl::UIClipPlayingChange() {
    if (PlayerData::IsSoundOpen()) {
        PlayerData::SetIsSoundOpen(false);
        if (SoundAudio) SoundAudio->SetVolume(QUIET_VOLUME);
        ShowIcon(SoundButtonImage, soundStopSprite, "sound");
    } else {
        PlayerData::SetIsSoundOpen(true);
        if (SoundAudio) SoundAudio->SetVolume(soundLoudVolume);
        ShowIcon(SoundButtonImage, soundStartSprite, "sound");
    }
    if (!SoundAudio) Log::Error("AudioCtrl: no sound source to switch");
}

void AudioCtrl::ChangeBGMSoundUISpriteWhenOpenSet() {
    ShowIcon(BGMButtonImage, PlayerData::IsBGMOpen() ? BGMStartSprite : BGMStopSprite, "music");
    ShowIcon(SoundButtonImage, PlayerData::IsSoundOpen() ? soundStartSprite : soundStopSprite, "sound");
}

bool AudioCtrl::IsAllAudioInSilence() {
    // A missing source cannot make a sound.
    bool musicSilent = !BGMAudio || !BGMAudio->IsPlaying();
    bool soundSilent = !SoundAudio || SoundAudio->Volume() == 0;
    return musicSilent && soundSilent;
}
