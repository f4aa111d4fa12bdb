#pragma once
// Music by level page with fades, the four sound effects with ducking, and the
// music and sound switches.
#include "core/Singleton.h"
#include "platform/Audio.h"
#include "platform/UI.h"

#include <array>

class AudioCtrl : public Singleton<AudioCtrl> {
  public:
    TWINKISS_SINGLETON_NAME(AudioCtrl)

    static constexpr float QUIET_VOLUME = 0;
    static constexpr float LOSE_BGM_TIME = 1.5f;
    // One fade step, taken every 0.1 seconds; also the volume at which the pieces are swapped.
    static constexpr float VOLUME_ADD = 0.05f;
    static constexpr int BGM_AMOUNT = 3;

    float soundLoudVolume = 1.0f;
    float soundSoftlyVolume = 0.8f;
    float BGMNormalVolume = 0.6f;
    // Must stay below BGMNormalVolume: LoseBGMVolume lowers the music only when it is above this
    // value, and otherwise sets the normal volume.
    float BGMLowVolume = 0.3f;
    // True while the first piece is still to be set; Start replaces it with the stored music
    // switch unless bgmSetUp is already true.
    bool initBGMStarting = true;
    AudioSource* BGMAudio = nullptr;
    AudioSource* SoundAudio = nullptr;
    GameObject* BGMBtnObj = nullptr;
    GameObject* SoundBtnObj = nullptr;
    Image* BGMButtonImage = nullptr;
    Image* SoundButtonImage = nullptr;
    SpriteRef BGMStartSprite, BGMStopSprite, soundStartSprite, soundStopSprite;
    AudioClipRef UIClickClip, clearClip, successClip, failClip;
    std::array<AudioClipRef, BGM_AMOUNT> BGMClips{};
    // Index into BGMClips; during a fade it already names the incoming piece.
    int32_t playingBGMRanking = 0;
    bool bgmSetUp = false; // the first piece has been given to the music source

    // Music piece for a level: one per page of thirty.
    static int PieceForLevel(int level);

    void Awake() override;
    void Start() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;

    void PlayClipOnce(int choseClip);
    // A piece's own sound (a bouncer's boing, breaking glass), under the sound switch.
    void PlayEffect(const AudioClipRef& clip);
    void ChangeBGM();
    void BGMPlayingChange();
    void UIClipPlayingChange();
    void ChangeBGMSoundUISpriteWhenOpenSet();
    bool IsAllAudioInSilence();

    // The .cpp passes some of these strings to Invoke, StartRoutine and StopRoutine, so a rename
    // has to change both places.
    TWINKISS_METHODS(AudioCtrl, "PlayClipOnce", &AudioCtrl::PlayClipOnce, "ChangeBGM", &AudioCtrl::ChangeBGM,
                     "BGMPlayingChange", &AudioCtrl::BGMPlayingChange, "UIClipPlayingChange",
                     &AudioCtrl::UIClipPlayingChange, "ChangeBGMSoundUISpriteWhenOpenSet",
                     &AudioCtrl::ChangeBGMSoundUISpriteWhenOpenSet, "LoseBGMVolume",
                     &AudioCtrl::LoseBGMVolume, "AudioVolumeGradullyChange",
                     &AudioCtrl::AudioVolumeGradullyChange)

  private:
    void LoseBGMVolume();
    void ChangeSoundVolumeByFail(bool fail);
    Routine AudioVolumeGradullyChange(int clip);
    void InitBGMModel();
};
