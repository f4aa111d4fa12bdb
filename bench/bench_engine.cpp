// One frame of the engine core and scene lookups in a mid-sized scene.
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

namespace {
// Times one engine frame and three kinds of scene lookup on the same made-up scene. Each benchmark
// builds its own World before its timed loop, so set-up is not measured and no benchmark meets
// objects changed by another. Spinner gives the engine three kinds of per-frame work: Update,
// calls by name and a routine.
class Spinner : public Behaviour {
  public:
    const char* TypeName() const override { return "Spinner"; }
    float angle = 0;
    int calls = 0;
    void Update() override { angle += 0.01f; }
    void Called() { ++calls; }
    Routine Loop() {
        // The loop has no exit, so a started routine stays running for as long as the World
        // exists.
        for (;;)
            co_await NextFrame();
    }
    TWINKISS_METHODS(Spinner, "Called", &Spinner::Called)
};

// 500 objects in a few trees, 100 behaviours with Update, 50 named calls
// pending (far in the future and repeating every frame), 50 running routines.
struct World {
    Engine engine;
    std::vector<Spinner*> spinners;
    World() {
        Log::SetEcho(false);
        Scene& s = engine.GetScene();
        for (int root = 0; root < 10; ++root) {
            GameObject* r = s.CreateObject("Root" + std::to_string(root));
            r->SetTag("Root");
            for (int i = 0; i < 49; ++i) {
                // Numbers run on across the roots: the Obj321 that BM_FindByName looks for is root
                // 6, i = 27, as 6 * 49 + 27 = 321.
                GameObject* o = s.CreateObject("Obj" + std::to_string(root * 49 + i), r);
                o->SetTag(i % 2 ? "EmojSmile" : "Wall");
                o->SetLocalPosition({float(i), float(root), 0});
                if (i % 5 == 0) spinners.push_back(o->AddComponent<Spinner>()); // 10 per root
            }
        }
        // The first 50 spinners get named calls and the last 50 get routines, which relies on the
        // 100 collected above.
        for (int i = 0; i < 50; ++i) {
            if (i % 2)
                spinners[i]->Invoke("Called", 1e6f);
            else
                spinners[i]->InvokeRepeating("Called", 0.0f, 1.0f / 60.0f);
            spinners[50 + i]->StartRoutine("Loop", spinners[50 + i]->Loop());
        }
        // The first frame runs here, so its one-time work stays out of the timings.
        engine.Frame(1.0 / 60);
    }
};
} // namespace

static void BM_EngineFrame(benchmark::State& state) {
    World w;
    for (auto _ : state)
        w.engine.Frame(1.0 / 60);
    state.counters["objects"] = double(w.engine.GetScene().ObjectCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

static void BM_FindByName(benchmark::State& state) {
    World w;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.engine.GetScene().Find("Obj321"));
}
BENCHMARK(BM_FindByName);

static void BM_FindByTag(benchmark::State& state) {
    World w;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.engine.GetScene().FindWithTag("EmojSmile"));
}
BENCHMARK(BM_FindByTag);

static void BM_FindAllWithTag(benchmark::State& state) {
    World w;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.engine.GetScene().FindGameObjectsWithTag("Root"));
}
BENCHMARK(BM_FindAllWithTag);

BENCHMARK_MAIN();
