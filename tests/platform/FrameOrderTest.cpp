// The frame loop runs its phases in the documented order.
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

namespace {
// Two tests step a real engine by hand and compare a shared log of phase names with the expected
// sequence. A probe system and a behaviour append a word from each hook they get, so the order of
// the log is the order of the engine's calls. The log is global and outlives a test, so both tests
// clear it before the frames they measure.
std::vector<std::string> order;

struct Probe : EngineSystem {
    void BeginFrame() override { order.push_back("input"); }
    void FixedStep(float) override { order.push_back("physics"); }
    void Update(float) override { order.push_back("systems update"); }
    void Visibility() override { order.push_back("visibility"); }
    void Render() override { order.push_back("render"); }
    void EndFrame() override { order.push_back("end"); }
};

class Phases : public Behaviour {
  public:
    const char* TypeName() const override { return "Phases"; }
    bool once = true;
    void Start() override { order.push_back("start"); }
    void FixedUpdate() override { order.push_back("fixed"); }
    void Update() override {
        order.push_back("update");
        // Without this flag the second frame would log another named call and start another
        // routine, and the expected list would no longer hold.
        if (once) {
            once = false;
            Invoke("Called", 0);
            StartRoutine("Routine", Waiting());
        }
    }
    void OnDestroy() override { order.push_back("destroyed"); }
    void Called() { order.push_back("named call"); }
    Routine Waiting() {
        co_await NextFrame();
        order.push_back("routine");
        co_await EndOfFrame();
        order.push_back("end of frame routine");
        gameObject->GetScene().Destroy(gameObject);
    }
    TWINKISS_METHODS(Phases, "Called", &Phases::Called)
};
} // namespace

TEST(FrameOrder, PhasesRunInTheDocumentedOrder) {
    Engine engine;
    Probe probe;
    engine.AddSystem(&probe);
    engine.GetScene().CreateObject("O")->AddComponent<Phases>();
    Services::Install(Services::Mode::Scripted);
    order.clear();
    Services::Post([] { order.push_back("service notice"); });
    engine.Frame(1.0 / 60);
    EXPECT_EQ(order,
              (std::vector<std::string>{"service notice", "input", "fixed", "physics", "start", "update",
                                        "systems update", "named call", "visibility", "render", "end"}));
    // The routine begun in the first frame resumes here. It destroys its object after rendering,
    // and the destruction lands before the systems' EndFrame.
    order.clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(order,
              (std::vector<std::string>{"input", "fixed", "physics", "update", "systems update", "routine",
                                        "visibility", "render", "end of frame routine", "destroyed", "end"}));
    // The engine holds the address of a local that is destroyed before it, so the probe is taken
    // out first.
    engine.RemoveSystem(&probe);
}

TEST(FrameOrder, FixedStepsFollowOwedTime) {
    Engine engine;
    Probe probe;
    engine.AddSystem(&probe);
    order.clear();
    engine.Frame(1.0 / 20); // three 1/60 steps owed
    EXPECT_EQ(std::count(order.begin(), order.end(), "physics"), 3);
    order.clear();
    // Neither frame alone owes a 1/60 step, but together they owe one, so unspent time must carry
    // over.
    engine.Frame(1.0 / 120);
    engine.Frame(1.0 / 120);
    EXPECT_EQ(std::count(order.begin(), order.end(), "physics"), 1);
    engine.RemoveSystem(&probe);
}
