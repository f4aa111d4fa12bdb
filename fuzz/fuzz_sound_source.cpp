// The sound and music sources the build turns into sounds: any text is parsed; a
// song that parses is rendered when rendering it is cheap, and must come out
// finite and within full scale.
//
// Rendering costs a few operations per sample of each note and per sample of the
// output for each pass over it, so the harness renders only when that work stays
// within WORK_LIMIT samples (a quarter of a second of an effect at 44.1 kHz). Shorter songs
// reach the same code: every wave, envelope, echo and loop seam is a matter of the
// values, not of the length.
#define SFXGEN_LIBRARY
#include "../tools/sfxgen/sfxgen.cpp"

#include <cstdlib>
#include <sstream>

namespace {
constexpr double WORK_LIMIT = 50000;

double RenderWork(const Song& song) {
    const double frames = OutputFrames(song);
    if (!(frames >= 0)) return 0; // refused before any work
    // Over the output: the echo (eight passes round a loop), the DC filter (two round a loop), the gain.
    double work = frames * (song.loop ? 11 : 3);
    for (const Note& n : song.notes) {
        // A note stops at the end of the output, unless a loop wraps it into the start.
        double samples = double(NoteSamples(song, n));
        if (!song.loop) samples = std::min(samples, std::max(0.0, frames - double(NoteStart(song, n))));
        work += samples;
        if (work > WORK_LIMIT) break;
    }
    return work;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Song song;
    try {
        song = Parse(in);
    } catch (const ParseError&) {
        return 0;
    }
    if (RenderWork(song) > WORK_LIMIT) return 0;
    try {
        for (double v : Render(song))
            if (!std::isfinite(v) || std::abs(v) > 1.0001) std::abort();
    } catch (const ParseError&) {
    }
    return 0;
}
