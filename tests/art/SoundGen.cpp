// The synthesizer's output: valid WAV files at sane levels, music that loops without a click,
// and clear errors for broken sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace fs = std::filesystem;

namespace {

// Runs the sound generator as a separate process and judges what it leaves behind: exit status,
// stderr text and the sound file. Generate makes the file, ReadWav or ReadOgg decodes it into a
// Wav, and the level and format helpers then check that one structure whichever container it came
// from. Expected music lengths are worked out from the tune's own header lines. Scratch files
// share one folder per process, where later runs overwrite files of the same name. The final test
// runs no generator and reads the build's assets instead.
struct Wav {
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

// Builds a little-endian number from its highest byte down, so 44 AC 00 00 becomes 0xAC44, or
// 44100. The uint8_t cast stops a char above 0x7F from sign-extending over the other bits.
uint32_t Le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(s[at + i]);
    return v;
}

// Walks the RIFF chunks; false for anything that is not a complete PCM WAV.
bool ReadWav(const fs::path& path, Wav& wav, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0)
        return why = "no RIFF/WAVE", false;
    // The RIFF size leaves out the file's first 8 bytes: 176400 bytes of sound behind a 44-byte
    // header make a file of 176444 and a field of 176436. A file cut short stops here.
    if (Le(s, 4, 4) + 8 != s.size()) return why = "RIFF size does not match the file", false;
    bool haveFmt = false;
    for (size_t at = 12; at + 8 <= s.size();) {
        const std::string id = s.substr(at, 4);
        const uint32_t size = Le(s, at + 4, 4);
        if (at + 8 + size > s.size()) return why = "chunk " + id + " runs past the end", false;
        if (id == "fmt ") {
            wav.format = int(Le(s, at + 8, 2));
            wav.channels = int(Le(s, at + 10, 2));
            wav.rate = Le(s, at + 12, 4);
            wav.bits = int(Le(s, at + 22, 2));
            haveFmt = true;
        } else if (id == "data") {
            if (!haveFmt) return why = "data before fmt", false;
            wav.samples.resize(size / 2);
            for (size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = int16_t(Le(s, at + 8 + 2 * i, 2));
            return true;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte it doesn't count:
        // a 5-byte chunk moves at by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return why = "no data chunk", false;
}

struct ToolRun {
    int status;
    std::string err;
};

// The static is set on the first call and then reused. The process id in the name keeps test
// processes that run side by side out of each other's files.
const fs::path& TempDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("twinkiss_sfx_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The redirect truncates stderr.txt on each run, so err holds this run's messages alone. status is
// what std::system returned, not a decoded exit code, so compare it with zero and nothing else.
ToolRun Generate(const fs::path& source, const fs::path& out) {
    const fs::path errFile = TempDir() / "stderr.txt";
    const std::string cmd = "\"" TWINKISS_SFXGEN "\" \"" + source.string() + "\" \"" + out.string() +
                            "\" 2>\"" + errFile.string() + "\"";
    const int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream err;
    err << in.rdbuf();
    return {status, err.str()};
}

fs::path WriteSource(const std::string& name, const std::string& text) {
    const fs::path p = TempDir() / name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the generator opens the file.
    std::ofstream(p) << text;
    return p;
}

double Header(const fs::path& tune, const std::string& key, double fallback) {
    std::ifstream in(tune);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string k;
        double v;
        if (words >> k && k == key && words >> v) return v;
    }
    return fallback;
}

double PeakDb(const Wav& w) {
    int peak = 0;
    for (int16_t s : w.samples)
        peak = std::max(peak, std::abs(int(s)));
    // Full scale is 0 dB, so a peak of about 23198 reads as -3 dB. Raising the peak to at least 1
    // keeps silence at about -90 dB instead of taking the logarithm of zero.
    return 20 * std::log10(std::max(peak, 1) / 32768.0);
}

double Mean(const Wav& w) {
    double sum = 0;
    for (int16_t s : w.samples)
        sum += s;
    return sum / double(w.samples.size());
}

void ExpectSaneLevels(const Wav& w, const std::string& name) {
    EXPECT_NEAR(PeakDb(w), -3.0, 1.0) << name;
    for (int16_t s : w.samples) {
        if (s == 32767 || s == -32768 || s == -32767) {
            ADD_FAILURE() << name << " clips";
            break;
        }
    }
    EXPECT_LT(std::abs(Mean(w)), 0.002 * 32768) << name << " has a DC offset";
}

// Format 1 is plain PCM. ReadOgg fills in format and bits itself, so for Ogg files the channel
// count and the rate are the real checks here.
void ExpectGameFormat(const Wav& w, const std::string& name) {
    EXPECT_EQ(w.format, 1) << name;
    EXPECT_EQ(w.channels, 1) << name;
    EXPECT_EQ(w.bits, 16) << name;
    EXPECT_EQ(w.rate, 44100u) << name;
}

// Decodes an Ogg Vorbis file to 16-bit samples the way a player would.
bool ReadOgg(const fs::path& path, Wav& wav, std::string& why) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return why = "not an Ogg Vorbis file", false;
    const vorbis_info* vi = ov_info(&vf, -1);
    wav.format = 1, wav.bits = 16, wav.channels = vi->channels, wav.rate = uint32_t(vi->rate);
    wav.samples.clear();
    char buf[8192];
    int section = 0;
    long n;
    // The arguments ask for little-endian, 2-byte, signed samples. n counts bytes, hence n / 2
    // samples; it is 0 at the end of the stream and negative on an error.
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) {
        const auto* p = reinterpret_cast<const int16_t*>(buf);
        wav.samples.insert(wav.samples.end(), p, p + n / 2);
    }
    // Frees the decoder and closes the file before n is examined, so the failing path releases
    // them as well. vi belongs to vf and must not be used after this.
    ov_clear(&vf);
    if (n < 0) return why = "decoding failed", false;
    return true;
}

const fs::path SOURCES = TWINKISS_AUDIO_SOURCES;

} // namespace

class MusicLoop : public testing::TestWithParam<const char*> {};

TEST_P(MusicLoop, IsExactlyItsBarsLongAndLoopsWithoutAClick) {
    const fs::path tune = SOURCES / (std::string(GetParam()) + ".tune");
    const fs::path out = TempDir() / (std::string(GetParam()) + ".wav");
    const ToolRun run = Generate(tune, out);
    ASSERT_EQ(run.status, 0) << run.err;
    Wav w;
    std::string why;
    ASSERT_TRUE(ReadWav(out, w, why)) << why;
    ExpectGameFormat(w, GetParam());

    const double beats = Header(tune, "bars", 0) * Header(tune, "beats", 4);
    // Eight bars of 4 beats at tempo 100 are 32 * 0.6 = 19.2 s, or 846720 samples. A tune without
    // a bars line counts as 0 beats and fails the length checks below.
    const double exact = beats * 60.0 / Header(tune, "tempo", 60) * 44100;
    EXPECT_EQ(exact, std::floor(exact)) << "the loop is not a whole number of samples";
    ASSERT_EQ(w.samples.size(), size_t(exact));
    const double seconds = exact / 44100;
    EXPECT_GE(seconds, 16);
    EXPECT_LE(seconds, 30);
    ExpectSaneLevels(w, GetParam());

    // The jump from the last sample back to the first must look like any other step there.
    const auto& s = w.samples;
    const size_t n = s.size();
    std::vector<int> steps(n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
        steps[i] = std::abs(s[i + 1] - s[i]);
    int nearSeam = 0;
    // Takes the largest of the 64 steps at each end; steps[n - 2] is the one between the last two
    // samples.
    for (size_t i = 0; i < 64; ++i)
        nearSeam = std::max({nearSeam, steps[i], steps[n - 2 - i]});
    const int seam = std::abs(s.front() - s.back());
    std::vector<int> sorted = steps;
    // Puts the 99.9th percentile step at its own index without sorting the rest, so no other index
    // of sorted may be relied on. For 846719 steps that index is 845872.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() * 999 / 1000, sorted.end());
    // The added 4 leaves a little room where the music is almost silent at the seam and nearSeam
    // is 0.
    EXPECT_LE(seam, 2 * nearSeam + 4) << "click at the loop point";
    EXPECT_LE(seam, sorted[sorted.size() * 999 / 1000])
        << "loop step larger than nearly every step in the piece";
}

// Music ships as Ogg Vorbis: the same number of samples as the exact loop, and close
// to the PCM rendering (lossy, but no dropout, offset or level change).
TEST_P(MusicLoop, OggKeepsTheLengthAndTheSound) {
    const fs::path tune = SOURCES / (std::string(GetParam()) + ".tune");
    const fs::path wavOut = TempDir() / (std::string(GetParam()) + ".wav");
    const fs::path oggOut = TempDir() / (std::string(GetParam()) + ".ogg");
    ASSERT_EQ(Generate(tune, wavOut).status, 0);
    const ToolRun run = Generate(tune, oggOut);
    ASSERT_EQ(run.status, 0) << run.err;
    Wav pcm, ogg;
    std::string why;
    ASSERT_TRUE(ReadWav(wavOut, pcm, why)) << why;
    ASSERT_TRUE(ReadOgg(oggOut, ogg, why)) << why;
    ExpectGameFormat(ogg, GetParam());
    ASSERT_EQ(ogg.samples.size(), pcm.samples.size());
    double err = 0, sig = 0;
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        const double d = double(ogg.samples[i]) - pcm.samples[i];
        err += d * d, sig += double(pcm.samples[i]) * pcm.samples[i];
    }
    // Compares the error's energy with the music's: the difference may reach a fifth of the
    // signal's RMS. A dropout or a shift in time adds to err even when the peak stays right.
    EXPECT_LT(std::sqrt(err / sig), 0.2) << "the encoded music strays from the rendering";
    EXPECT_NEAR(PeakDb(ogg), -3.0, 1.5);
    EXPECT_LT(fs::file_size(oggOut) * 5, fs::file_size(wavOut)) << "hardly compressed";
}

INSTANTIATE_TEST_SUITE_P(Pieces, MusicLoop, testing::Values("BGM0", "BGM1", "BGM2"));

TEST(SoundGen, EffectsHaveTheirLengthAndStartAndEndOnSilence) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    } cases[] = {
        {"UIClick", 0.03, 0.1}, {"Bubble", 0.12, 0.3}, {"LevelSuccess", 0.9, 1.6}, {"Fail", 0.7, 1.4}};
    for (const auto& c : cases) {
        const fs::path out = TempDir() / (std::string(c.name) + ".wav");
        const ToolRun run = Generate(SOURCES / (std::string(c.name) + ".sfx"), out);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        Wav w;
        std::string why;
        ASSERT_TRUE(ReadWav(out, w, why)) << c.name << ": " << why;
        ExpectGameFormat(w, c.name);
        const double seconds = w.samples.size() / 44100.0;
        EXPECT_GE(seconds, c.minSeconds) << c.name;
        EXPECT_LE(seconds, c.maxSeconds) << c.name;
        ExpectSaneLevels(w, c.name);
        EXPECT_LT(std::abs(w.samples.front()), 64) << c.name << " starts with a click";
        EXPECT_LT(std::abs(w.samples.back()), 64) << c.name << " ends with a click";
    }
}

// A note that starts near the end of a loop keeps ringing at the start of the file.
TEST(SoundGen, LoopWrapsRingingNotesIntoTheStart) {
    // At tempo 60 a beat is a second, so the loop lasts 2 s and A4 sounds from 1.5 to 2.5 s. Its
    // last half second lands at 0 to 0.5 and the release fades out by 0.8, which leaves silence
    // until 1.5. The three windows below keep clear of those edges.
    const fs::path src =
        WriteSource("wrap.tune", "tempo 60\nbeats 2\nbars 1\nloop 1\n"
                                 "inst tone wave=sine attack=0.01 decay=0 sustain=1 release=0.3\n"
                                 "track tone\nr:1.5 A4:1\n");
    const fs::path out = TempDir() / "wrap.wav";
    const ToolRun run = Generate(src, out);
    ASSERT_EQ(run.status, 0) << run.err;
    Wav w;
    std::string why;
    ASSERT_TRUE(ReadWav(out, w, why)) << why;
    ASSERT_EQ(w.samples.size(), 2u * 44100);
    auto loudest = [&](double from, double to) {
        int peak = 0;
        for (size_t i = size_t(from * 44100); i < size_t(to * 44100); ++i)
            peak = std::max(peak, std::abs(int(w.samples[i])));
        return peak;
    };
    EXPECT_GT(loudest(0.0, 0.4), 10000); // the note's last half second, wrapped
    EXPECT_LT(loudest(0.9, 1.4), 200);   // nothing plays here
    EXPECT_GT(loudest(1.6, 2.0), 10000); // the note's start
}

TEST(SoundGen, BrokenSourcesFailWithTheLineAndWriteNothing) {
    struct Case {
        const char* what;
        const char* text;
        // Text that must appear in stderr; faults of the piece as a whole are matched by wording
        // instead of a line. Tempo 97, for one, gives 2646000 / 97 = 27278.35 samples a beat, so a
        // four-beat bar can't end on a whole sample.
        const char* line;
    } cases[] = {
        {"unknown instrument", "tempo 60\ntrack piano\nC4:1\n", "line 2"},
        {"bad pitch", "inst a wave=sine\ntrack a\nC4:1 H4:1\n", "line 3"},
        {"pitch without octave", "inst a\ntrack a\nC#:1\n", "line 3"},
        {"unknown wave", "inst a wave=banjo\n", "line 1"},
        {"bad number", "tempo fast\n", "line 1"},
        {"note before track", "inst a\nC4:1\n", "line 2"},
        {"zero length", "inst a\ntrack a\nC4:0\n", "line 3"},
        {"no notes", "inst a\ntrack a\n", "no notes"},
        {"loop without bars", "loop 1\ninst a\ntrack a\nC4:1\n", "bars"},
        {"loop not whole samples", "tempo 97\nbars 1\nloop 1\ninst a\ntrack a\nC4:1\n", "whole number"},
        {"track longer than loop", "tempo 60\nbars 1\nloop 1\ninst a\ntrack a\nC4:2 D4:2 E4:1\n", "line 6"},
        // Found by fuzzing: an octave of many digits overflowed; a note far past an effect's end
        // was written before the buffer; a note ringing for hours round a loop never finished.
        {"octave of many digits", "inst a\ntrack a\nC4:1 C1111111111:1\n", "line 3: octave"},
        {"note past the end", "length 0.2\ninst a\ntrack a\nr:1e300 C4:1\n", "silence"},
        {"note ringing for hours", "bars 1\nloop 1\ninst a\ntrack a\nC4:1e4\n", "line 5: note rings"},
    };
    for (const auto& c : cases) {
        const fs::path src = WriteSource("bad.sfx", c.text);
        const fs::path out = TempDir() / "bad.wav";
        // The cases share one output name, so a file left by an earlier case would spoil the check
        // that nothing was written.
        fs::remove(out);
        const ToolRun run = Generate(src, out);
        EXPECT_NE(run.status, 0) << c.what;
        EXPECT_NE(run.err.find(c.line), std::string::npos) << c.what << ": " << run.err;
        EXPECT_FALSE(fs::exists(out)) << c.what;
        EXPECT_FALSE(fs::exists(out.string() + ".part")) << c.what;
    }
}

// The build puts every clip the game loads beside the other generated assets.
TEST(SoundGen, BuildGeneratesEveryClipTheGameLoads) {
    for (const char* clip : {"UIClick", "Bubble", "LevelSuccess", "Fail", "BGM0", "BGM1", "BGM2"}) {
        // rfind from position 0 can match only at the very start, which makes it a prefix test:
        // BGM names are Ogg, the others WAV.
        const bool music = std::string(clip).rfind("BGM", 0) == 0;
        const fs::path path =
            fs::path(TWINKISS_BUILD_ASSETS_DIR) / "Audio" / (std::string(clip) + (music ? ".ogg" : ".wav"));
        Wav w;
        std::string why;
        ASSERT_TRUE(music ? ReadOgg(path, w, why) : ReadWav(path, w, why)) << path << ": " << why;
        ExpectGameFormat(w, clip);
        EXPECT_FALSE(w.samples.empty()) << clip;
    }
}
