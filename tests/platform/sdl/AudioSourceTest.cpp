// Audio sources on game time: play, pause, loop, one-shots and volume, on the
// silent backend and (when SDL's dummy driver opens) on a real mixer device,
// which must report exactly the same state.
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// A mono 16-bit tone of the given length.
void WriteWav(const fs::path& file, double seconds, uint32_t rate = 8000) {
    uint32_t samples = uint32_t(seconds * rate), bytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (uint32_t i = 0; i < samples; ++i)
        u16(uint16_t(int16_t(3000 * std::sin(i * 0.2))));
}

bool LoggedLine(LogLevel level, const std::string& part) {
    for (auto& l : Log::Lines())
        if (l.level == level && l.text.find(part) != std::string::npos) return true;
    return false;
}

class AudioSources : public ::testing::TestWithParam<bool> {
  protected:
    fs::path root;
    std::unique_ptr<Engine> engine;
    AudioSource* src = nullptr;
    AudioClipRef half, click;

    void SetUp() override {
        root = fs::temp_directory_path() / ("twinkiss_audio_" + std::to_string(::getpid()));
        fs::create_directories(root / "Audio");
        WriteWav(root / "Audio" / "Half.wav", 0.5);
        WriteWav(root / "Audio" / "Click.wav", 0.1);
        std::ofstream(root / "Audio" / "Broken.wav") << "not a sound";
        Resources::SetRoot(root.string());
        if (GetParam()) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (!Audio::OpenDevice()) GTEST_SKIP() << "no SDL dummy audio driver here";
        } else {
            Audio::UseSilentBackend();
        }
        engine = std::make_unique<Engine>();
        Log::Clear();
        src = engine->GetScene().CreateObject("Sound")->AddComponent<AudioSource>();
        half = LoadClip("Audio/Half");
        click = LoadClip("Audio/Click");
        ASSERT_TRUE(half && click);
    }
    void TearDown() override {
        engine.reset();
        Audio::UseSilentBackend();
        fs::remove_all(root);
    }
    void Seconds(double s) { engine->RunSeconds(s, 1.0 / 60); }
};

TEST_P(AudioSources, ClipsLoadByPathWithTheirLength) {
    EXPECT_EQ(Audio::IsSilent(), !GetParam());
    EXPECT_EQ(half->path, "Audio/Half");
    EXPECT_NEAR(half->lengthSeconds, 0.5, 1e-3);
    EXPECT_EQ(LoadClip("Audio/Half"), half); // cached

    EXPECT_EQ(LoadClip("Audio/Missing"), nullptr);
    EXPECT_TRUE(LoggedLine(LogLevel::Error, "Audio/Missing"));
    EXPECT_EQ(LoadClip("Audio/Broken"), nullptr);
    EXPECT_TRUE(LoggedLine(LogLevel::Error, "Broken.wav is not a RIFF/WAVE file"));
}

// Music ships as Ogg Vorbis: its length comes from the stream, a broken or cut file
// is an error line and no clip, and with a device it decodes and plays.
TEST_P(AudioSources, OggClipsLoadWithTheirLengthAndBrokenOnesAreRefused) {
    const fs::path built = fs::path(TWINKISS_BUILD_ASSETS_DIR) / "Audio" / "BGM1.ogg";
    ASSERT_TRUE(fs::exists(built));
    fs::copy_file(built, root / "Audio" / "Music.ogg");
    std::ifstream in(built, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(root / "Audio" / "Cut.ogg", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(root / "Audio" / "Broken.ogg") << "OggS but not really";

    AudioClipRef music = LoadClip("Audio/Music");
    ASSERT_TRUE(music);
    EXPECT_NEAR(music->lengthSeconds, 19.2, 1e-6); // BGM1: 8 bars at 100 bpm, to the sample
    EXPECT_EQ(LoadClip("Audio/Cut"), nullptr);
    EXPECT_TRUE(LoggedLine(LogLevel::Error, "Cut.ogg is cut short"));
    EXPECT_EQ(LoadClip("Audio/Broken"), nullptr); // .ogg is looked for first
    EXPECT_TRUE(LoggedLine(LogLevel::Error, "Broken.ogg is not an Ogg"));

    src->clip = music;
    src->loop = true;
    src->Play();
    Seconds(0.1);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FALSE(LoggedLine(LogLevel::Warning, "does not"));
    EXPECT_FALSE(LoggedLine(LogLevel::Error, "does not decode"));
}

// Music decodes on a thread of its own: Play returns at once with the game-time state
// playing, and the device sounds it between frames once decoded. A pause or a stop
// meanwhile holds, and closing the device mid-decode is clean (the ASan run checks).
TEST_P(AudioSources, MusicDecodesAsideAndSoundsOnceReady) {
    for (const char* piece : {"BGM0", "BGM1", "BGM2"})
        fs::copy_file(fs::path(TWINKISS_BUILD_ASSETS_DIR) / "Audio" / (std::string(piece) + ".ogg"),
                      root / "Audio" / (std::string(piece) + ".ogg"));
    // Frames with real time between them, as a window runs; bounded for a slow sanitized run.
    auto audibleWithin = [&](int frames) {
        for (int i = 0; i < frames && !src->IsAudible(); ++i) {
            engine->RunFrames(1, 1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return src->IsAudible();
    };
    src->loop = true;
    src->clip = LoadClip("Audio/BGM0");
    ASSERT_TRUE(src->clip);
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FALSE(src->IsAudible()); // not decoded inside Play
    EXPECT_EQ(audibleWithin(GetParam() ? 1000 : 3), GetParam());
    if (!GetParam()) return;

    src->clip = LoadClip("Audio/BGM1");
    src->Play();
    src->Pause();
    EXPECT_FALSE(audibleWithin(15)); // decoded meanwhile, still paused
    EXPECT_TRUE(src->IsPaused());
    src->Play();
    EXPECT_TRUE(audibleWithin(1000));

    src->clip = LoadClip("Audio/BGM2");
    src->Play();
    src->Stop();
    EXPECT_FALSE(audibleWithin(15));
    src->Play(); // decoded by now or soon: it plays
    EXPECT_TRUE(audibleWithin(1000));

    src->clip = LoadClip("Audio/BGM0"); // let go when BGM2 started: decodes again
    src->Play();
    Audio::UseSilentBackend(); // a quick quit
    EXPECT_FALSE(src->IsAudible());
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FALSE(LoggedLine(LogLevel::Warning, "does not"));
}

TEST_P(AudioSources, PlayRunsForTheClipLengthOnGameTime) {
    src->clip = half;
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    Seconds(0.4);
    EXPECT_TRUE(src->IsPlaying());
    Seconds(0.2);
    EXPECT_FALSE(src->IsPlaying()); // ran out

    src->loop = true;
    src->Play();
    Seconds(2);
    EXPECT_TRUE(src->IsPlaying());
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
}

TEST_P(AudioSources, PauseHoldsThePlaceAndPlayResumes) {
    src->clip = half;
    src->Play();
    Seconds(0.2);
    src->Pause();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_TRUE(src->IsPaused());
    Seconds(5); // paused time does not count
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    Seconds(0.25);
    EXPECT_TRUE(src->IsPlaying());
    Seconds(0.1); // 0.2 + 0.35 > 0.5
    EXPECT_FALSE(src->IsPlaying());
    // Play while playing starts over.
    src->Play();
    Seconds(0.3);
    src->Play();
    Seconds(0.3);
    EXPECT_TRUE(src->IsPlaying());
    // A pause after the clip ran out leaves it stopped, not paused.
    Seconds(1);
    src->Pause();
    EXPECT_FALSE(src->IsPaused());
}

TEST_P(AudioSources, OneShotsOverlapAndLeaveTheMainClipAlone) {
    src->clip = half;
    src->loop = true;
    src->Play();
    src->SetVolume(0.8f);
    src->PlayOneShot(click);
    src->PlayOneShot(click);
    src->PlayOneShot(half);
    EXPECT_EQ(src->OneShotsFired(), 3);
    EXPECT_EQ(src->OneShotsPlaying(), 3);
    EXPECT_EQ(src->LastOneShot(), "Audio/Half");
    EXPECT_TRUE(src->IsPlaying());
    Seconds(0.2);
    EXPECT_EQ(src->OneShotsPlaying(), 1); // the clicks are over
    Seconds(0.4);
    EXPECT_EQ(src->OneShotsPlaying(), 0);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->Volume(), 0.8f);
}

TEST_P(AudioSources, VolumeIsClampedAndNothingToPlayIsAWarning) {
    struct Case {
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {1.5f, 1}, {-0.2f, 0}, {std::nanf(""), 0}, {1, 1}, {0, 0}};
    for (auto c : cases) {
        src->SetVolume(c.in);
        EXPECT_EQ(src->Volume(), c.out) << c.in;
    }
    src->clip = nullptr;
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_TRUE(LoggedLine(LogLevel::Warning, "/Sound AudioSource: Play with no clip"));
    src->PlayOneShot(nullptr);
    EXPECT_EQ(src->OneShotsFired(), 0);
    EXPECT_TRUE(LoggedLine(LogLevel::Warning, "PlayOneShot with no clip"));
}

TEST_P(AudioSources, SettingsFromTemplateDataAndHiding) {
    Template tpl{"Prefab/SandboxMusic", nlohmann::json::parse(R"({"name": "Music", "components": [
        {"type": "AudioSource", "clip": "Audio/Half", "volume": 3, "loop": true, "playOnAwake": true}]})")};
    GameObject* o = engine->GetScene().Instantiate(tpl);
    ASSERT_NE(o, nullptr);
    auto* music = o->GetComponent<AudioSource>();
    EXPECT_EQ(music->clip, half);
    EXPECT_EQ(music->Volume(), 1);
    EXPECT_TRUE(music->IsPlaying());
    nlohmann::json dump;
    music->Dump(dump);
    EXPECT_EQ(dump["clip"], "Audio/Half");
    EXPECT_EQ(dump["isPlaying"], true);
    o->SetActive(false); // a hidden source falls silent
    EXPECT_FALSE(music->IsPlaying());

    Log::Clear();
    Template bad{"Prefab/SandboxBad", nlohmann::json::parse(R"({"name": "Bad", "components": [
        {"type": "AudioSource", "clip": "Audio/Nope", "volume": "loud", "loop": 1}]})")};
    GameObject* b = engine->GetScene().Instantiate(bad);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetComponent<AudioSource>()->clip, nullptr);
    EXPECT_TRUE(LoggedLine(LogLevel::Error, "Audio/Nope"));
    EXPECT_TRUE(LoggedLine(LogLevel::Error, "'volume' should be a number"));
    EXPECT_TRUE(LoggedLine(LogLevel::Error, "'loop' should be true or false"));
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioSources, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MixerDevice" : "Silent"; });

} // namespace
