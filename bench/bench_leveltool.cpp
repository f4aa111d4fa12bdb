// The solver's speed: judged candidate rounds per second in one process, on the
// shipped level 4 (boy, girl, angry face and a bar).
#include "LevelTools.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SolverRoundsOnA4BodyLevel(benchmark::State& state) {
    leveltool::LevelSession session(TWINKISS_ASSETS_DIR "/LevelDataDoc.xml");
    if (!session.Ok()) {
        state.SkipWithError("the shipped level file did not load");
        return;
    }
    leveltool::SolveOptions o;
    o.level = 4;
    o.seconds = 0.5;
    long rounds = 0;
    for (auto _ : state) {
        auto r = leveltool::SolveHere(session, o);
        rounds += r.tried;
        ++o.seed;
    }
    state.counters["rounds_per_s"] = benchmark::Counter(double(rounds), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolverRoundsOnA4BodyLevel)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
