// The scene service and the frame loop: lifecycle order, deferred destruction,
// handles, lookups, messages, named calls, routines and single instances.
#include "core/Singleton.h"
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

namespace {
// The tests build objects in a fresh engine's scene, from JSON templates or by hand, step frames
// themselves and check the outcome. Recorder writes its lifecycle calls, ticks and routine steps
// to one shared log, so order can be compared as a list; other behaviours just count calls. The
// log outlives each engine, so the fixture empties it before every test, and tests clear it again
// to look at later frames alone. Destroy takes effect at the end of a frame, so a test must run
// one before it expects an object to be gone.
std::vector<std::string> events;

class Recorder : public Behaviour {
  public:
    const char* TypeName() const override { return "Recorder"; }
    std::string label;
    int received = 0;
    std::string lastArg;
    // A missing label gives an empty one, but a label of another type makes the JSON library
    // throw. The bad template test relies on that with "label":5.
    void Load(const nlohmann::json& data, LoadContext&) override { label = data.value("label", ""); }
    void Awake() override { events.push_back("awake " + label); }
    void Start() override { events.push_back("start " + label); }
    void Update() override { events.push_back("update " + label); }
    void OnDestroy() override { events.push_back("destroy " + label); }
    void Ping() { ++received; }
    void Take(std::string s) {
        lastArg = s;
        ++received;
    }
    // The frame number in the line lets tests tell in which frame a delayed call ran, not just
    // that it ran.
    void Tick() { events.push_back("tick " + label + " " + std::to_string(Time::FrameCount())); }
    // Every line is written straight after a wait ends, so the log shows where the routine stands.
    // The last wait has no frame number because it ends in the same frame as the seconds.
    Routine Waits() {
        events.push_back("routine begins");
        co_await NextFrame();
        events.push_back("after frame " + std::to_string(Time::FrameCount()));
        co_await WaitSeconds(0.5f);
        events.push_back("after seconds " + std::to_string(Time::FrameCount()));
        co_await EndOfFrame();
        events.push_back("end of frame");
    }
    // Tests reach these methods by text through SendMessage, Invoke and StartRoutine, so a method
    // left out of this table would not be found by its name.
    TWINKISS_METHODS(Recorder, "Ping", &Recorder::Ping, "Take", &Recorder::Take, "Tick", &Recorder::Tick,
                     "Waits", &Recorder::Waits)
};
TWINKISS_COMPONENT(Recorder);

class Other : public Behaviour {
  public:
    const char* TypeName() const override { return "Other"; }
    int pings = 0;
    void Ping() { ++pings; }
    TWINKISS_METHODS(Other, "Ping", &Other::Ping)
};

class Controller : public Singleton<Controller> {
  public:
    TWINKISS_SINGLETON_NAME(Controller)
    static inline int awakes = 0;
    // In a duplicate, SingleModeWhenAwake asks for the object's destruction but does not stop this
    // method, so the count covers duplicates too. The count is static, and tests that read it set
    // it to 0 first.
    void Awake() override {
        SingleModeWhenAwake();
        ++awakes; // the rest of the creation work runs even in a duplicate
    }
};
TWINKISS_COMPONENT(Controller);

struct SceneTest : ::testing::Test {
    // The engine must stay declared before the reference, because members are initialised in order
    // and scene is taken from it.
    Engine engine;
    Scene& scene = engine.GetScene();
    void SetUp() override {
        events.clear();
        Log::Clear();
    }
    Template Tpl(const char* json) { return Template{"test", nlohmann::json::parse(json)}; }
};
} // namespace

TEST_F(SceneTest, LoadingRunsEveryCreationBeforeAnyFirstFrame) {
    scene.Load(Tpl(R"({"objects":[
        {"name":"A","components":[{"type":"Recorder","label":"a"}],
         "children":[{"name":"B","components":[{"type":"Recorder","label":"b"}]}]},
        {"name":"C","components":[{"type":"Recorder","label":"c"}]}]})"));
    // Creation has already run inside Load, parent before child and child before the next sibling.
    // The frame then runs every Start before the first Update.
    engine.Frame(1.0 / 60);
    std::vector<std::string> want{"awake a", "awake b",  "awake c",  "start a", "start b",
                                  "start c", "update a", "update b", "update c"};
    EXPECT_EQ(events, want);
}

TEST_F(SceneTest, InstantiateRunsCreationInsideTheCallAtTheGivenPose) {
    GameObject* parent = scene.CreateObject("Parent");
    parent->SetPosition({1, 0, 0});
    // The pose is in world space: with the parent at x = 1, a world x of 3 becomes a local x of 2.
    // No frame is run, so the awake line must come from the call itself.
    GameObject* copy =
        scene.Instantiate(Tpl(R"({"name":"X","components":[{"type":"Recorder","label":"x"}]})"), parent,
                          {3, 2, 0}, Quat::FromAngleZ(1.0f));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"awake x"});
    EXPECT_EQ(copy->Parent(), parent);
    EXPECT_EQ(parent->Child(parent->ChildCount() - 1), copy);
    EXPECT_NEAR(copy->Position().x, 3, 1e-5);
    EXPECT_NEAR(copy->LocalPosition().x, 2, 1e-5);
    EXPECT_NEAR(copy->Rotation().AngleZ(), 1.0f, 1e-5);
}

TEST_F(SceneTest, WorldTransformGoesThroughParents) {
    GameObject* p = scene.CreateObject("P");
    GameObject* c = scene.CreateObject("C", p);
    p->SetPosition({1, 1, 0});
    p->SetRotation(Quat::FromAngleZ(3.14159265f / 2));
    p->SetLocalScale({2, 2, 1});
    c->SetLocalPosition({1, 0, 0});
    // The local point (1,0) is scaled by 2 to (2,0), turned a quarter to (0,2) and moved by (1,1)
    // to (1,3). Another order of steps would give another point.
    EXPECT_NEAR(c->Position().x, 1, 1e-5);
    EXPECT_NEAR(c->Position().y, 3, 1e-5);
    c->SetRotation(Quat::Identity()); // "no rotation" in the world whatever the parent does
    EXPECT_NEAR(c->Rotation().AngleZ(), 0, 1e-5);
    // Setting a world position has to undo the parent's move, turn and scale to find the local
    // one, hence the looser tolerance.
    c->SetPosition({5, 5, 0});
    EXPECT_NEAR(c->Position().x, 5, 1e-4);
    EXPECT_NEAR(c->Position().y, 5, 1e-4);
    EXPECT_NEAR(c->LossyScale().x, 2, 1e-6);
}

TEST_F(SceneTest, DestructionWaitsForTheEndOfTheFrameThenHandlesReadNone) {
    GameObject* a = scene.CreateObject("A");
    GameObject* child = scene.CreateObject("Kid", a);
    a->AddComponent<Recorder>()->label = "a";
    ObjectRef ra(a), rc(child);
    Ref<Recorder> rec(a->GetComponent<Recorder>());
    // Destroy only marks the object. Handles and lookups go on finding it until the frame ends, so
    // code later in the same frame may still use it.
    scene.Destroy(a);
    EXPECT_EQ(ra.Get(), a) << "still there until the end of the frame";
    EXPECT_EQ(scene.Find("A"), a);
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rc) << "children go with their parent";
    EXPECT_FALSE(rec);
    EXPECT_EQ(scene.Find("A"), nullptr);
    EXPECT_NE(std::find(events.begin(), events.end(), "destroy a"), events.end());
    // A new object reusing the slot never revives an old handle.
    scene.CreateObject("New");
    EXPECT_FALSE(ra);
}

TEST_F(SceneTest, LookupsByNameTagTypeAndChild) {
    GameObject* a = scene.CreateObject("Same");
    GameObject* b = scene.CreateObject("Same");
    GameObject* kid = scene.CreateObject("Kid", b);
    a->SetTag("T");
    b->SetTag("T");
    kid->SetTag("T");
    b->AddComponent<Recorder>();
    // Two active objects share the name, and the one created first is found.
    EXPECT_EQ(scene.Find("Same"), a);
    a->SetActive(false);
    EXPECT_EQ(scene.Find("Same"), b) << "only active objects are found by name";
    EXPECT_EQ(scene.Find("Same/Kid"), kid);
    EXPECT_EQ(scene.FindGameObjectsWithTag("T"), (std::vector<GameObject*>{b, kid}));
    a->SetActive(true);
    EXPECT_EQ(scene.FindGameObjectsWithTag("T"), (std::vector<GameObject*>{a, b, kid})) << "creation order";
    // The kid is retagged before a, yet a comes first in the result, so the list follows creation
    // and not the time of tagging.
    kid->SetTag("U");
    a->SetTag("U");
    EXPECT_EQ(scene.FindGameObjectsWithTag("U"), (std::vector<GameObject*>{a, kid}))
        << "retagging keeps the order";
    EXPECT_EQ(scene.FindObjectOfType<Recorder>(), b->GetComponent<Recorder>());
    EXPECT_EQ(b->FindChild("Kid"), kid);
    EXPECT_EQ(b->Child(0), kid);
    EXPECT_EQ(b->Child(1), nullptr);
    // Hiding the parent leaves the kid's own flag set, so the kid would show again along with its
    // parent.
    b->SetActive(false);
    EXPECT_FALSE(kid->ActiveInHierarchy());
    EXPECT_TRUE(kid->ActiveSelf());
}

TEST_F(SceneTest, MessagesReachEveryBehaviourOfTheObjectOnly) {
    GameObject* o = scene.CreateObject("O");
    auto* r1 = o->AddComponent<Recorder>();
    auto* r2 = o->AddComponent<Recorder>();
    auto* other = o->AddComponent<Other>();
    auto* elsewhere = scene.CreateObject("E")->AddComponent<Recorder>();
    // The result counts the behaviours that had the method: two Recorders and one Other. Other has
    // no Take, so the next message reaches 2.
    EXPECT_EQ(o->SendMessage("Ping"), 3);
    EXPECT_EQ(r1->received, 1);
    EXPECT_EQ(r2->received, 1);
    EXPECT_EQ(other->pings, 1);
    EXPECT_EQ(elsewhere->received, 0);
    EXPECT_EQ(o->SendMessage("Take", std::string("Home")), 2);
    EXPECT_EQ(r1->lastArg, "Home");
    EXPECT_EQ(o->SendMessage("Nothing"), 0);
}

TEST_F(SceneTest, DelayedAndRepeatingCallsOnGameTimeWithCancel) {
    GameObject* o = scene.CreateObject("O");
    auto* r = o->AddComponent<Recorder>();
    r->label = "r";
    const double dt = 0.1;
    // The delays fall right on frame times: Ping is due in frame 2 and Tick from frame 3 on. Each
    // must run in the frame that reaches its time, despite float rounding.
    r->InvokeRepeating("Tick", 0.3f, 0.1f);
    r->Invoke("Ping", 0.2f);
    EXPECT_TRUE(r->IsInvoking("Tick"));
    engine.RunFrames(2, dt); // t = 0.2
    EXPECT_EQ(r->received, 1);
    EXPECT_FALSE(r->IsInvoking("Ping"));
    events.clear();
    engine.RunFrames(3, dt); // t = 0.3, 0.4, 0.5
    std::vector<std::string> ticks;
    for (auto& e : events)
        if (e.rfind("tick", 0) == 0) ticks.push_back(e);
    EXPECT_EQ(ticks, (std::vector<std::string>{"tick r 3", "tick r 4", "tick r 5"}));
    r->CancelInvoke("Tick");
    EXPECT_FALSE(r->IsInvoking("Tick"));
    events.clear();
    engine.RunFrames(3, dt);
    for (auto& e : events)
        EXPECT_NE(e.rfind("tick", 0), 0u) << e;
}

TEST_F(SceneTest, DueCallsRunInDueTimeOrder) {
    GameObject* o = scene.CreateObject("O");
    auto* a = o->AddComponent<Recorder>();
    a->label = "late";
    auto* b = scene.CreateObject("P")->AddComponent<Recorder>();
    b->label = "early";
    // The later call is queued first and on the object created first, and one frame of 0.5 covers
    // both. Only sorting by due time can put "early" in front.
    a->Invoke("Tick", 0.25f);
    b->Invoke("Tick", 0.2f);
    events.clear();
    engine.RunFrames(1, 0.5);
    std::vector<std::string> ticks;
    for (auto& e : events)
        if (e.rfind("tick", 0) == 0) ticks.push_back(e);
    EXPECT_EQ(ticks, (std::vector<std::string>{"tick early 1", "tick late 1"}));
}

TEST_F(SceneTest, RoutinesWaitFramesSecondsAndEndOfFrameAndStopWithTheirObject) {
    GameObject* o = scene.CreateObject("O");
    auto* r = o->AddComponent<Recorder>();
    // Recorder also logs its start and every update, so the newest line is seldom the routine's.
    // This skips those lines to find it.
    auto last = [] {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->rfind("update", 0) != 0 && it->rfind("start", 0) != 0) return *it;
        return std::string();
    };
    r->StartRoutine("Waits");
    EXPECT_EQ(last(), "routine begins") << "the body runs at once up to its first wait";
    engine.Frame(0.1); // frame 1
    EXPECT_EQ(last(), "after frame 1");
    engine.RunFrames(4, 0.1); // frames 2..5, t = 0.5: not yet (waited from t = 0.1)
    EXPECT_EQ(last(), "after frame 1");
    engine.Frame(0.1); // frame 6, t = 0.6
    EXPECT_EQ(last(), "end of frame") << "seconds, then the end of the same frame";
    EXPECT_FALSE(r->IsRoutineRunning("Waits"));

    events.clear();
    // The first line is written inside StartRoutine, before the stop. Two more frames add nothing,
    // so the wait for the next frame was dropped.
    r->StartRoutine("Waits");
    r->StopRoutine("Waits");
    engine.RunFrames(2, 0.1);
    EXPECT_EQ(last(), "routine begins");

    r->StartRoutine("Waits");
    scene.Destroy(o);
    engine.Frame(0.1); // the object lives to the end of this frame
    events.clear();
    // These 0.8 seconds outlast the routine's half-second wait, so a routine that survived its
    // object would write a line here.
    engine.RunFrames(8, 0.1);
    EXPECT_TRUE(events.empty()) << events.front();
}

TEST_F(SceneTest, SingleInstanceIsFoundOrCreatedAndNeverStale) {
    // The counter is static and keeps its value from earlier tests.
    Controller::awakes = 0;
    Controller* c = Controller::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject->Name(), "Controller");
    EXPECT_EQ(Controller::Instance(), c);
    scene.Destroy(c->gameObject);
    engine.Frame(1.0 / 60);
    Controller* again = Controller::Instance();
    ASSERT_NE(again, nullptr);
    // A new object may get the old one's address, so comparing it with c would prove nothing. The
    // check is that its handle is not the empty one.
    EXPECT_NE(ObjectRef(again->gameObject), ObjectRef());
    EXPECT_EQ(again->gameObject->Name(), "Controller");
}

TEST_F(SceneTest, DuplicateDestroysItselfAtTheEndOfTheFrameAfterItsCreationWork) {
    Controller::awakes = 0;
    scene.Load(Tpl(R"({"objects":[{"name":"One","components":[{"type":"Controller"}]},
                                  {"name":"Two","components":[{"type":"Controller"}]}]})"));
    // Both creations ran inside Load, and the second object is still found because its destruction
    // waits for the end of the frame. The first one created is the one that stays.
    EXPECT_EQ(Controller::awakes, 2);
    EXPECT_EQ(scene.FindObjectsOfType<Controller>().size(), 2u);
    engine.Frame(1.0 / 60);
    auto left = scene.FindObjectsOfType<Controller>();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(Controller::Instance(), left[0]);
    EXPECT_EQ(left[0]->gameObject->Name(), "One");
}

TEST_F(SceneTest, BadTemplateDataGivesAnErrorLineAndNoCrash) {
    GameObject* o = scene.Instantiate(
        Tpl(R"({"name":"X","components":[{"type":"NoSuchThing"},{"type":"Recorder","label":5}]})"));
    // An unknown component or bad settings cost a log line, not the object. A missing prefab or a
    // template that is no JSON object gives null instead.
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(Log::Contains("unknown component type \"NoSuchThing\""));
    EXPECT_TRUE(Log::Contains("bad settings for Recorder"));
    EXPECT_EQ(scene.Instantiate(Tpl(R"({"prefab":"Prefab/DoesNotExist"})")), nullptr);
    EXPECT_TRUE(Log::Contains("Prefab/DoesNotExist"));
    EXPECT_EQ(scene.Instantiate(Tpl(R"([1,2])")), nullptr);
}

TEST_F(SceneTest, WholeNumbersBeyondAnIntAreHeldAtItsEnds) {
    // Found by fuzzing the templates: a particle count of 8.9e81 was converted to an int as it stood.
    GameObject* o = scene.Instantiate(Tpl(R"({"name":"Big","components":[
        {"type":"ParticleSystem","count":8.9e81,"sortingOrder":-1e40},
        {"type":"Text","fontSize":18446744073709551615}]})"));
    ASSERT_NE(o, nullptr);
    // The count is bounded twice: to the range of an int and then to the particle system's own
    // limit. The font size, 2^64 - 1, stops at the largest int.
    EXPECT_EQ(o->GetComponent<ParticleSystem>()->count, 5000); // its own upper bound
    EXPECT_EQ(o->GetComponent<ParticleSystem>()->sortingOrder, std::numeric_limits<int>::min());
    EXPECT_EQ(o->GetComponent<Text>()->fontSize, std::numeric_limits<int>::max());
    // The fraction is cut towards zero; rounding down would give -8.
    EXPECT_EQ(Json::ToInt(nlohmann::json(-7.9)), -7); // in range: as a plain conversion
    EXPECT_EQ(Json::ToInt(nlohmann::json(true)), 1);
}

TEST_F(SceneTest, InactiveObjectsAwakeWhenFirstShown) {
    scene.Load(
        Tpl(R"({"objects":[{"name":"H","active":false,"components":[{"type":"Recorder","label":"h"}]}]})"));
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(events.empty());
    // Find sees active objects only, so a hidden one needs this lookup.
    GameObject* h = scene.FindIncludingInactive("H");
    ASSERT_NE(h, nullptr);
    h->SetActive(true);
    // Awake runs inside SetActive, while Start and Update wait for the next frame.
    EXPECT_EQ(events, std::vector<std::string>{"awake h"});
    engine.Frame(1.0 / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"awake h", "start h", "update h"}));
}
