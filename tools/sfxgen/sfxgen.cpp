// sfxgen: synthesizes the game's sound effects and music loops into 16-bit PCM WAV files,
// or Ogg Vorbis files when the output's name ends in .ogg (the music ships compressed).
//
//   sfxgen SOURCE OUTPUT.wav|OUTPUT.ogg
//
// SOURCE is a small text file (assets/Audio/*.sfx and *.tune). One statement a line; '#' at the
// start of a line or after a space starts a comment (inside a word it is a sharp, as in F#4);
// blank lines are ignored.
//
//   rate 44100           sample rate (default 44100)
//   tempo 120            beats per minute (default 60, so a beat is a second: handy for effects)
//   beats 4              beats per bar (default 4)
//   bars 12              loop length in bars; with "loop 1" the file is exactly this long
//   loop 1               render as a seamless loop: the file is exactly bars * beats beats long,
//                        which must be a whole number of samples (pick the tempo so), no note may
//                        start past the end, and notes that ring past the end wrap around into
//                        the start, so the last sample flows into the first
//   peak -3              peak level in dBFS after normalising (default -3)
//   length 0.2           effects only: file length in seconds (default: last note end + tail)
//   tail 0.05            effects only: silence kept after the last note ends (default 0.02)
//   echo 0.75 0.3        echo: delay in beats, feedback 0..0.9
//
//   inst NAME key=value ...   defines an instrument. Keys:
//       wave     sine | triangle | square | saw | noise | marimba   (default sine)
//       duty     pulse width of square, 0.05..0.95 (default 0.5)
//       attack   seconds to full level (default 0.005)
//       decay    time constant in seconds of the fall towards the sustain level (default 0.2)
//       sustain  level held while the note is down, 0..1 (default 0.7)
//       release  seconds from the note's end to silence (default 0.05)
//       vol      instrument volume (default 0.5)
//       lp       one-pole low-pass cut-off in Hz (default off)
//       slide    pitch glide in semitones per second, + rises (default 0)
//       vib      vibrato depth in semitones (default 0);  vibrate  vibrato speed in Hz (default 5)
//
//   track INST          starts a voice played by INST; the note lines that follow belong to it.
//                       Every track starts at beat 0.
//   NOTE:BEATS ...      a note line: tokens played one after another. NOTE is a pitch such as
//                       C4 (middle C), F#5, Bb3, a chord of pitches joined by '+' (C4+E4+G4), or
//                       'r' for a rest. BEATS is a decimal length in beats; left out, the last
//                       length is used. "@0.6" after the length scales that note's loudness.
//   rep N TOKENS...     plays the tokens of that line N times.
//
// Errors name the file and line and leave no output file behind.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace {

constexpr double PI = 3.14159265358979323846;

struct Instrument {
    std::string wave = "sine";
    double duty = 0.5, attack = 0.005, decay = 0.2, sustain = 0.7, release = 0.05, vol = 0.5;
    double lp = 0, slide = 0, vib = 0, vibRate = 5;
};

struct Note {
    const Instrument* inst;
    double startBeat, beats, midi, velocity;
    int line;
};

struct Song {
    double rate = 44100, tempo = 60, beatsPerBar = 4, bars = 0, peakDb = -3, length = 0, tail = 0.02;
    double echoBeats = 0, echoFeedback = 0;
    bool loop = false;
    std::map<std::string, Instrument> instruments;
    std::vector<Note> notes;
};

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

double ToNumber(const std::string& text, const std::string& what) {
    try {
        size_t used = 0;
        double v = std::stod(text, &used);
        if (used == text.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {
    }
    throw ParseError("bad number '" + text + "' for " + what);
}

// "C4" -> 60, "F#5" -> 78, "Bb3" -> 58.
double Pitch(const std::string& name) {
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') throw ParseError("bad pitch '" + name + "'");
    int semis = steps[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && (name[i] == '#' || name[i] == 'b')) semis += name[i++] == '#' ? 1 : -1;
    if (i >= name.size()) throw ParseError("pitch '" + name + "' lacks an octave");
    int octave = 0;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') throw ParseError("bad pitch '" + name + "'");
        octave = octave * 10 + (name[i] - '0');
        if (octave > 9) throw ParseError("octave out of range in '" + name + "'"); // before it overflows
    }
    return 12.0 * (octave + 1) + semis;
}

void SetInstrumentKey(Instrument& inst, const std::string& key, const std::string& value) {
    if (key == "wave") {
        static const char* waves[] = {"sine", "triangle", "square", "saw", "noise", "marimba"};
        if (std::find(std::begin(waves), std::end(waves), value) == std::end(waves))
            throw ParseError("unknown wave '" + value + "'");
        inst.wave = value;
        return;
    }
    double v = ToNumber(value, key);
    auto inRange = [&](double lo, double hi) {
        if (v < lo || v > hi)
            throw ParseError(key + " must be within " + std::to_string(lo) + ".." + std::to_string(hi));
        return v;
    };
    if (key == "duty")
        inst.duty = inRange(0.05, 0.95);
    else if (key == "attack")
        inst.attack = inRange(0, 10);
    else if (key == "decay")
        inst.decay = inRange(0, 100);
    else if (key == "sustain")
        inst.sustain = inRange(0, 1);
    else if (key == "release")
        inst.release = inRange(0, 10);
    else if (key == "vol")
        inst.vol = inRange(0, 4);
    else if (key == "lp")
        inst.lp = inRange(0, 20000);
    else if (key == "slide")
        inst.slide = inRange(-1000, 1000);
    else if (key == "vib")
        inst.vib = inRange(0, 12);
    else if (key == "vibrate")
        inst.vibRate = inRange(0, 50);
    else
        throw ParseError("unknown instrument key '" + key + "'");
}

// Where a note starts and how many samples it rings, release included; kept as
// doubles, since a note may start or ring far beyond any whole number of samples.
double NoteStart(const Song& song, const Note& n) {
    return std::round(n.startBeat * 60.0 / song.tempo * song.rate);
}
double NoteSamples(const Song& song, const Note& n) {
    return std::ceil((n.beats * 60.0 / song.tempo + std::max(n.inst->release, 0.002)) * song.rate);
}

Song Parse(std::istream& in) {
    Song song;
    const Instrument* current = nullptr;
    double cursor = 0, lastBeats = 1;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        try {
            // '#' opens a comment at the start of a line or after a space; inside a word it is a sharp.
            for (size_t i = 0; i < line.size(); ++i)
                if (line[i] == '#' && (i == 0 || std::isspace((unsigned char)line[i - 1]))) {
                    line.erase(i);
                    break;
                }
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string s; words >> s;)
                w.push_back(s);
            if (w.empty()) continue;
            const std::string& cmd = w[0];
            auto arg = [&](size_t i) {
                if (i >= w.size()) throw ParseError("'" + cmd + "' needs a value");
                return ToNumber(w[i], cmd);
            };
            if (cmd == "rate")
                song.rate = arg(1);
            else if (cmd == "tempo")
                song.tempo = arg(1);
            else if (cmd == "beats")
                song.beatsPerBar = arg(1);
            else if (cmd == "bars")
                song.bars = arg(1);
            else if (cmd == "loop")
                song.loop = arg(1) != 0;
            else if (cmd == "peak")
                song.peakDb = arg(1);
            else if (cmd == "length")
                song.length = arg(1);
            else if (cmd == "tail")
                song.tail = arg(1);
            else if (cmd == "echo") {
                song.echoBeats = arg(1);
                song.echoFeedback = arg(2);
                if (song.echoBeats <= 0 || song.echoFeedback < 0 || song.echoFeedback > 0.9)
                    throw ParseError("echo wants a delay above 0 and a feedback of 0..0.9");
            } else if (cmd == "inst") {
                if (w.size() < 2) throw ParseError("inst needs a name");
                Instrument inst;
                for (size_t i = 2; i < w.size(); ++i) {
                    auto eq = w[i].find('=');
                    if (eq == std::string::npos) throw ParseError("expected key=value, got '" + w[i] + "'");
                    SetInstrumentKey(inst, w[i].substr(0, eq), w[i].substr(eq + 1));
                }
                song.instruments[w[1]] = inst;
            } else if (cmd == "track") {
                if (w.size() != 2) throw ParseError("track needs one instrument name");
                auto it = song.instruments.find(w[1]);
                if (it == song.instruments.end()) throw ParseError("unknown instrument '" + w[1] + "'");
                current = &it->second;
                cursor = 0;
                lastBeats = 1;
            } else {
                if (!current) throw ParseError("note line before any track: '" + cmd + "'");
                size_t first = 0;
                int repeats = 1;
                if (cmd == "rep") {
                    double n = arg(1);
                    if (n < 1 || n > 1000 || n != std::floor(n))
                        throw ParseError("rep wants a whole count 1..1000");
                    repeats = int(n);
                    first = 2;
                }
                for (int r = 0; r < repeats; ++r) {
                    for (size_t i = first; i < w.size(); ++i) {
                        std::string tok = w[i], pitches = tok;
                        double velocity = 1;
                        if (auto at = tok.find('@'); at != std::string::npos) {
                            velocity = ToNumber(tok.substr(at + 1), "loudness");
                            tok.erase(at);
                        }
                        if (auto colon = tok.find(':'); colon != std::string::npos) {
                            lastBeats = ToNumber(tok.substr(colon + 1), "note length");
                            pitches = tok.substr(0, colon);
                        } else {
                            pitches = tok;
                        }
                        if (lastBeats <= 0) throw ParseError("note length must be above 0 in '" + w[i] + "'");
                        if (pitches != "r") {
                            std::istringstream chord(pitches);
                            for (std::string p; std::getline(chord, p, '+');)
                                song.notes.push_back(
                                    {current, cursor, lastBeats, Pitch(p), velocity, lineNo});
                        }
                        cursor += lastBeats;
                    }
                }
            }
        } catch (const ParseError& e) {
            throw ParseError("line " + std::to_string(lineNo) + ": " + e.what());
        }
    }
    if (song.rate < 8000 || song.rate > 192000) throw ParseError("rate must be within 8000..192000");
    if (song.tempo < 10 || song.tempo > 600) throw ParseError("tempo must be within 10..600");
    // Above 0 dB the samples would clip when written.
    if (song.peakDb < -60 || song.peakDb > 0) throw ParseError("peak must be within -60..0 dB");
    if (song.loop && (song.bars <= 0 || song.beatsPerBar <= 0))
        throw ParseError("a loop needs bars and beats");
    if (song.notes.empty()) throw ParseError("no notes");
    if (song.loop) {
        // The seam only stays silent if the loop is a whole number of samples long.
        const double beats = song.bars * song.beatsPerBar, frames = beats * 60.0 / song.tempo * song.rate;
        if (std::abs(frames - std::round(frames)) > 1e-6)
            throw ParseError("a loop of " + std::to_string(beats) +
                             " beats at this tempo and rate is not a whole number of samples");
        for (const Note& n : song.notes) {
            if (n.startBeat >= beats - 1e-9)
                throw ParseError("line " + std::to_string(n.line) + ": note starts past the loop's end");
            // Round a loop it would ring on and on; a file is never longer than ten minutes.
            if (NoteSamples(song, n) > song.rate * 600)
                throw ParseError("line " + std::to_string(n.line) + ": note rings longer than ten minutes");
        }
    }
    return song;
}

double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Renders one note into out. With wrap, indices beyond the buffer fold into its start.
void RenderNote(const Song& song, const Note& n, std::vector<double>& out, bool wrap, uint32_t& noise) {
    const Instrument& in = *n.inst;
    const double rate = song.rate, secPerBeat = 60.0 / song.tempo;
    const double gate = n.beats * secPerBeat;
    const double attack = std::max(in.attack, 0.0005), release = std::max(in.release, 0.002);
    const double startAt = NoteStart(song, n), count = NoteSamples(song, n);
    const int64_t size = int64_t(out.size());
    if (!wrap && startAt >= double(size)) return; // starts after the end
    const auto start = int64_t(startAt);
    const double baseHz = 440.0 * std::pow(2.0, (n.midi - 69) / 12.0);
    const double lpA = in.lp > 0 ? 1 - std::exp(-2 * PI * in.lp / rate) : 1;
    auto level = [&](double t) {
        if (t < attack) return t / attack;
        if (in.decay <= 0) return in.sustain;
        return in.sustain + (1 - in.sustain) * std::exp(-(t - attack) / in.decay);
    };
    const double gateLevel = level(gate);
    // The wave is chosen once per note, not compared as text at every sample.
    enum { SINE, TRIANGLE, SAW, SQUARE, NOISE, MARIMBA } wave = MARIMBA;
    if (in.wave == "sine")
        wave = SINE;
    else if (in.wave == "triangle")
        wave = TRIANGLE;
    else if (in.wave == "saw")
        wave = SAW;
    else if (in.wave == "square")
        wave = SQUARE;
    else if (in.wave == "noise")
        wave = NOISE;
    const bool bends = in.slide != 0 || in.vib != 0;
    double phase = 0, lpState = 0;
    for (int64_t k = 0; k < count; ++k) {
        const double t = k / rate;
        const double env = t < gate ? level(t) : gateLevel * std::max(0.0, 1 - (t - gate) / release);
        double hz = baseHz;
        if (bends) hz *= std::pow(2.0, (in.slide * t + in.vib * std::sin(2 * PI * in.vibRate * t)) / 12.0);
        hz = std::min(hz, rate * 0.45);
        const double dt = hz / rate;
        const double frac = phase - std::floor(phase);
        double s = 0;
        if (wave == SINE) {
            s = std::sin(2 * PI * phase);
        } else if (wave == TRIANGLE) {
            s = 4 * std::abs(frac - 0.5) - 1;
        } else if (wave == SAW) {
            s = 2 * frac - 1 - PolyBlep(frac, dt);
        } else if (wave == SQUARE) {
            double second = frac + 1 - in.duty;
            second -= std::floor(second);
            s = (frac < in.duty ? 1 : -1) + PolyBlep(frac, dt) - PolyBlep(second, dt);
            s -= 2 * in.duty - 1; // remove the pulse's own DC
        } else if (wave == NOISE) {
            noise = noise * 1664525u + 1013904223u;
            s = (noise >> 8) / double(1 << 23) - 1;
        } else { // marimba: a bar's inharmonic partials, the upper ones dying first
            s = std::sin(2 * PI * phase) + 0.3 * std::exp(-t * 18) * std::sin(2 * PI * phase * 3.93) +
                0.08 * std::exp(-t * 40) * std::sin(2 * PI * phase * 9.2);
        }
        lpState += lpA * (s - lpState);
        const double v = lpState * env * in.vol * n.velocity;
        int64_t idx = start + k;
        if (wrap)
            idx %= size;
        else if (idx >= size)
            break;
        out[size_t(idx)] += v;
        phase += dt;
    }
}

// One-pole high-pass that keeps the mean at zero. On a loop it runs twice round the
// buffer so the filter state at the start equals the state at the end: no seam.
void DcBlock(std::vector<double>& x, double rate, bool circular) {
    const double r = std::exp(-2 * PI * 15 / rate);
    double prevIn = circular ? x.back() : 0, prevOut = 0;
    std::vector<double> y(x.size());
    for (int pass = 0; pass < (circular ? 2 : 1); ++pass) {
        for (size_t i = 0; i < x.size(); ++i) {
            y[i] = x[i] - prevIn + r * prevOut;
            prevIn = x[i];
            prevOut = y[i];
        }
    }
    x.swap(y);
}

void Echo(std::vector<double>& x, size_t delay, double feedback, bool circular) {
    if (delay == 0 || delay >= x.size() || feedback <= 0) return;
    if (circular) {
        // y[i] = x[i] + fb * y[i - d] around the loop: iterate until the feedback has died away.
        std::vector<double> y = x;
        for (int pass = 0; pass < 8; ++pass)
            for (size_t i = 0; i < x.size(); ++i)
                y[i] = x[i] + feedback * y[(i + x.size() - delay) % x.size()];
        x.swap(y);
    } else {
        for (size_t i = delay; i < x.size(); ++i)
            x[i] += feedback * x[i - delay];
    }
}

// The output's length in samples.
double OutputFrames(const Song& song) {
    const double secPerBeat = 60.0 / song.tempo;
    if (song.loop) return double(std::llround(song.bars * song.beatsPerBar * secPerBeat * song.rate));
    if (song.length > 0) return double(std::llround(song.length * song.rate));
    double end = 0;
    for (const Note& n : song.notes)
        end = std::max(end, (n.startBeat + n.beats) * secPerBeat + std::max(n.inst->release, 0.002));
    return std::ceil((end + song.tail) * song.rate);
}

std::vector<double> Render(const Song& song) {
    const double secPerBeat = 60.0 / song.tempo;
    const double length = OutputFrames(song);
    if (!(length >= 16 && length <= song.rate * 600)) throw ParseError("output length out of range");
    const auto frames = size_t(length);
    std::vector<double> mix(frames, 0.0);
    uint32_t noise = 12345;
    for (const Note& n : song.notes)
        RenderNote(song, n, mix, song.loop, noise);
    Echo(mix, size_t(std::llround(song.echoBeats * secPerBeat * song.rate)), song.echoFeedback, song.loop);
    DcBlock(mix, song.rate, song.loop);
    if (!song.loop) { // effects end on silence
        const size_t fade = std::min(frames, size_t(song.rate * 0.005));
        for (size_t i = 0; i < fade; ++i)
            mix[frames - 1 - i] *= double(i) / fade;
    }
    double peak = 0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    if (peak <= 0) throw ParseError("the notes render to silence");
    const double gain = std::pow(10.0, song.peakDb / 20) / peak;
    for (double& v : mix)
        v *= gain;
    return mix;
}

void Put(std::ofstream& f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        f.put(char((v >> (8 * i)) & 0xff));
}

bool WriteWav(const std::string& path, const std::vector<double>& samples, uint32_t rate) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    Put(f, 36 + dataBytes, 4);
    f.write("WAVEfmt ", 8);
    Put(f, 16, 4);
    Put(f, 1, 2); // PCM
    Put(f, 1, 2); // mono
    Put(f, rate, 4);
    Put(f, rate * 2, 4);
    Put(f, 2, 2);
    Put(f, 16, 2);
    f.write("data", 4);
    Put(f, dataBytes, 4);
    for (double v : samples) {
        const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767);
        Put(f, uint32_t(int16_t(s)) & 0xffff, 2);
    }
    return bool(f.flush());
}

// Ogg Vorbis, mono, quality VORBIS_QUALITY. The stream's last granule position is the
// exact sample count, so a loop keeps its length to the sample.
constexpr float VORBIS_QUALITY = 0.2f;
bool WriteOgg(const std::string& path, const std::vector<double>& samples, uint32_t rate) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, long(rate), VORBIS_QUALITY) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "sfxgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1); // a fixed serial: the same source gives the same file
    auto write = [&](const ogg_page& og) {
        f.write(reinterpret_cast<const char*>(og.header), og.header_len);
        f.write(reinterpret_cast<const char*>(og.body), og.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    while (ogg_stream_flush(&os, &og))
        write(og);
    const size_t CHUNK = 4096;
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min(CHUNK, samples.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0); // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                buffer[0][i] = float(std::clamp(samples[at + i], -1.0, 1.0));
            vorbis_analysis_wrote(&vd, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og)) {
                    write(og);
                    eos = ogg_page_eos(&og);
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return bool(f.flush());
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

} // namespace

#ifndef SFXGEN_LIBRARY // the fuzz harness takes the reader and the renderer without main
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sfxgen SOURCE OUTPUT.wav|OUTPUT.ogg\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "sfxgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<double> samples;
    Song song;
    try {
        song = Parse(in);
        samples = Render(song);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sfxgen: %s: %s\n", argv[1], e.what());
        return 1;
    }
    // Write beside the target and rename, so a failed run never leaves a half file behind.
    const std::string tmp = std::string(argv[2]) + ".part";
    const bool ogg = EndsWith(argv[2], ".ogg");
    const bool written =
        ogg ? WriteOgg(tmp, samples, uint32_t(song.rate)) : WriteWav(tmp, samples, uint32_t(song.rate));
    if (!written || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "sfxgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
#endif
