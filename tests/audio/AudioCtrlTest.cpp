// Music by page with fades, ducking under the jingles, the two switches and the
// silence check, on the silent backend of the real scene.
#include "../screens/GameFixture.h"

#include "audio/AudioCtrl.h"
#include "levels/SetLevelCtrl.h"
#include "platform/Audio.h"

namespace {
// Looked up anew on each call, so a test that ends the app and launches it again reaches the new
// run's controller and sources, not those of the run before.
AudioCtrl& Ctrl() { return *AudioCtrl::Instance(); }
AudioSource& Music() { return *Ctrl().BGMAudio; }
AudioSource& Sound() { return *Ctrl().SoundAudio; }
// The fallback keeps a source without a clip from being dereferenced: the comparison fails and
// prints "none" instead.
std::string Piece() { return Music().clip ? Music().clip->path : "none"; }

class AudioFixture : public GameFixture {
  protected:
    // What the level switcher does for every build.
    void Build(int level) {
        // Each build raises the stored maximum to 85, which replaces a lower one set earlier, such
        // as the 45 in the resume test.
        PlayerData::SetLevelMax(85);
        SetLevelCtrl::Instance()->ShowLevelChosed(level);
    }
};
} // namespace

TEST_F(AudioFixture, StartUpPlaysPieceZeroWithoutAFade) {
    ASSERT_NE(Ctrl().BGMAudio, nullptr);
    ASSERT_NE(Ctrl().SoundAudio, nullptr);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(Piece(), "Audio/BGM0");
    EXPECT_FLOAT_EQ(Music().Volume(), 0.6f);
    EXPECT_FALSE(Sound().loop);
    EXPECT_FALSE(Ctrl().initBGMStarting);
    Script(R"(
        expect state musicPlaying true
        expect state musicPiece 0
        expect image BGMButton UI_Icon_MusicOn
    )");
}

TEST_F(AudioFixture, ResumingOnALaterPageStillStartsWithPieceZeroThenFades) {
    PlayerData::SetLevelMax(45);
    app.reset(); // quit: the store is written
    Launch();
    EXPECT_EQ(PlayerData::LevelNowPlay(), 45);
    EXPECT_EQ(Piece(), "Audio/BGM0");
    // Start-up left piece 0 on a level whose page has piece 1, so even a rebuild of the same level
    // starts the fade; 1.05 s is just past the swap.
    Build(45); // the same level again
    Wait(1.05);
    EXPECT_EQ(Piece(), "Audio/BGM1");
}

TEST_F(AudioFixture, ChangingPageFadesOutSwapsAtOneSecondAndFadesBackIn) {
    Build(30);
    EXPECT_FLOAT_EQ(Music().Volume(), 0.6f) << "same page: untouched";
    // Levels 30 and 31 lie on either side of a page border. The volumes below fit steps of 0.05
    // every 0.1 s: 0.55 at once, 0.05 at 1.0 s where the piece swaps, then eleven steps up to 0.6
    // at 2.1 s.
    Build(31);
    EXPECT_NEAR(Music().Volume(), 0.55f, 1e-4) << "the first step is at once";
    Wait(0.95);
    EXPECT_EQ(Piece(), "Audio/BGM0");
    Wait(0.1);
    EXPECT_EQ(Piece(), "Audio/BGM1");
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_NEAR(Music().Volume(), 0.05f, 1e-4);
    Wait(1.0); // 2.05 s
    EXPECT_LT(Music().Volume(), 0.6f - 1e-4);
    Wait(0.1); // 2.15 s
    EXPECT_FLOAT_EQ(Music().Volume(), 0.6f);
    EXPECT_FALSE(Ctrl().IsRoutineRunning("AudioVolumeGradullyChange"));
    Script("expect state musicPiece 1");

    // Level 45 shares its page with 31, so neither build may restart the fade; level 61 is on the
    // next page.
    Build(45); // same page
    Build(45); // replay
    EXPECT_FLOAT_EQ(Music().Volume(), 0.6f);
    EXPECT_FALSE(Ctrl().IsRoutineRunning("AudioVolumeGradullyChange"));
    Build(61);
    Wait(2.2);
    EXPECT_EQ(Piece(), "Audio/BGM2");
}

TEST_F(AudioFixture, MusicSwitchedOffChangesNothingUntilItIsBackOn) {
    Ctrl().BGMPlayingChange();
    EXPECT_FALSE(PlayerData::IsBGMOpen());
    EXPECT_FALSE(Music().IsPlaying());
    Script("expect image BGMButton UI_Icon_MusicOff\nexpect pref isBGMOpen false");
    Build(40);
    Wait(2.5);
    EXPECT_EQ(Piece(), "Audio/BGM0");
    EXPECT_FALSE(Music().IsPlaying());
    Ctrl().BGMPlayingChange();
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(Piece(), "Audio/BGM0") << "switching on plays the current piece";
    // The build made while music was off is not caught up on, so it takes another build after
    // switching on to move to the page's piece.
    Build(40);
    Wait(2.2);
    EXPECT_EQ(Piece(), "Audio/BGM1");
}

TEST_F(AudioFixture, SwitchingMusicOffMidFadeFreezesTheVolume) {
    Build(31);
    Wait(0.32);
    Ctrl().BGMPlayingChange();
    float frozen = Music().Volume();
    EXPECT_LT(frozen, 0.6f);
    // Long enough to pass the one-second swap, so the unchanged piece shows that the fade stopped
    // and did not just go on unheard.
    Wait(1.5);
    EXPECT_FLOAT_EQ(Music().Volume(), frozen);
    EXPECT_EQ(Piece(), "Audio/BGM0");
}

TEST_F(AudioFixture, JinglesDuckTheMusicForOneAndAHalfSeconds) {
    struct Case {
        int clip;
        float soundVolume;
        const char* last;
    } cases[] = {{3, 0.8f, "Audio/LevelSuccess"}, {4, 1.0f, "Audio/Fail"}};
    // The order matters: the first jingle leaves the sound at 0.8, so the 1.0 expected next shows
    // that clip 4 sets its own volume.
    for (auto c : cases) {
        Ctrl().PlayClipOnce(c.clip);
        EXPECT_FLOAT_EQ(Music().Volume(), 0.3f);
        EXPECT_FLOAT_EQ(Sound().Volume(), c.soundVolume);
        EXPECT_EQ(Sound().LastOneShot(), c.last);
        // 1.45 s and then 1.55 s enclose the moment the music returns.
        Wait(1.45);
        EXPECT_FLOAT_EQ(Music().Volume(), 0.3f);
        Wait(0.1);
        EXPECT_FLOAT_EQ(Music().Volume(), 0.6f);
        // Later clicks keep the jingle's volume.
        Ctrl().PlayClipOnce(1);
        EXPECT_EQ(Sound().LastOneShot(), "Audio/UIClick");
        EXPECT_FLOAT_EQ(Sound().Volume(), c.soundVolume);
    }
    int fired = Sound().OneShotsFired();
    Ctrl().PlayClipOnce(2);
    EXPECT_EQ(Sound().LastOneShot(), "Audio/Bubble");
    Ctrl().PlayClipOnce(0);
    Ctrl().PlayClipOnce(5);
    // Only clip 2 adds to the count; 0 and 5 lie outside the playable numbers 1 to 4 and are
    // ignored.
    EXPECT_EQ(Sound().OneShotsFired(), fired + 1);
}

TEST_F(AudioFixture, SoundSwitchedOffDropsEffectsAndDucking) {
    Ctrl().UIClipPlayingChange();
    EXPECT_FLOAT_EQ(Sound().Volume(), 0);
    Script("expect image SoundButton UI_Icon_SoundOff\nexpect pref isSoundOpen false");
    int fired = Sound().OneShotsFired();
    // Clips 3 and 4 are included because they would otherwise lower the music to 0.3.
    for (int clip = 1; clip <= 4; ++clip)
        Ctrl().PlayClipOnce(clip);
    EXPECT_EQ(Sound().OneShotsFired(), fired);
    EXPECT_FLOAT_EQ(Music().Volume(), 0.6f);
    Ctrl().UIClipPlayingChange();
    EXPECT_FLOAT_EQ(Sound().Volume(), 1.0f);
    Script("expect image SoundButton UI_Icon_SoundOn");
}

TEST_F(AudioFixture, SilenceNeedsMusicOffAndSoundSwitchedOffInThisRun) {
    EXPECT_FALSE(Ctrl().IsAllAudioInSilence()) << "music plays";
    Ctrl().BGMPlayingChange();
    EXPECT_FALSE(Ctrl().IsAllAudioInSilence()) << "sound is on";
    Ctrl().UIClipPlayingChange();
    EXPECT_TRUE(Ctrl().IsAllAudioInSilence());
    // Both switches stored off: the next run starts with the sound volume as the scene set it.
    app.reset();
    Launch();
    EXPECT_FALSE(PlayerData::IsSoundOpen());
    EXPECT_FALSE(Music().IsPlaying());
    // The stored switch alone does not count as silence: the sound source still has a volume above
    // zero until it is switched off in this run.
    EXPECT_FALSE(Ctrl().IsAllAudioInSilence());
    // The settings panel shows the stored switches.
    Script("click StartSetButton\nexpect image BGMButton UI_Icon_MusicOff\nexpect image SoundButton "
           "UI_Icon_SoundOff");
}
