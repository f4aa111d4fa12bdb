// The sound and music sources the build turns into sounds: any text is parsed;
// a song that parses is rendered when it is short, and must come out finite.
#define SFXGEN_LIBRARY
#include "../tools/sfxgen/sfxgen.cpp"

#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Song song;
    try {
        song = Parse(in);
    } catch (const ParseError&) {
        return 0;
    }
    // Rendering is linear in the output's length: only a few seconds per input.
    double seconds = song.loop ? song.bars * song.beatsPerBar * 60 / song.tempo : song.length;
    if (!song.loop && seconds <= 0)
        for (const Note& n : song.notes)
            seconds = std::max(seconds, (n.startBeat + n.beats) * 60 / song.tempo + n.inst->release);
    if (!(seconds < 4) || song.rate > 48000) return 0;
    try {
        for (double v : Render(song))
            if (!std::isfinite(v) || std::abs(v) > 1.0001) std::abort();
    } catch (const ParseError&) {
    }
    return 0;
}
