// Animation controllers from data and burst particle effects.
#include "RenderFixture.h"

#include "platform/Animation.h"
#include "platform/Particles.h"
#include "platform/Random.h"

#include <filesystem>

namespace {
// Adds an AnimationSystem to the fixture's engine, so that RunFrames advances animators and
// particles by the given frame time. Log checks and scene building come from the base fixture.
class AnimationTest : public RenderFixture {
  protected:
    AnimationTest() {
        StartRenderer();
        engine.AddSystem(&animation);
    }
    // The animation member is destroyed before the base class and its engine, so it has to be
    // unregistered here, or the engine would keep a pointer to a dead system.
    ~AnimationTest() override { engine.RemoveSystem(&animation); }
    // Builds a new object showing the Red sprite with an Animator on the shared test controller.
    // Its name is not unique, so tests keep the returned pointer.
    GameObject* Face() {
        return Build({{"name", "Face"},
                      {"components",
                       {{{"type", "SpriteRenderer"}, {"sprite", "Sprites/Test/Red"}},
                        {{"type", "Animator"}, {"controller", "Anim/TestFace"}}}}});
    }
    AnimationSystem animation;
};

// One row of the table below: the two parameter values to set and the state the controller must
// end in.
struct ParamCase {
    int face;
    bool moving;
    const char* state;
};
} // namespace

class AnimatorStates : public AnimationTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(AnimatorStates, ParametersMoveTheControllerToTheirState) {
    auto [face, moving, state] = GetParam();
    GameObject* o = Face();
    ASSERT_NE(o, nullptr);
    auto* anim = o->GetComponent<Animator>();
    // The default state is already current after Build, before a frame has run.
    EXPECT_EQ(anim->CurrentState(), "Dull");
    anim->SetInteger("startEmojAnim", face);
    anim->SetBool("moving", moving);
    engine.RunFrames(2, 1.0 / 60);
    EXPECT_EQ(anim->CurrentState(), state);
    EXPECT_EQ(anim->GetInteger("startEmojAnim"), face);
    EXPECT_EQ(anim->GetBool("moving"), moving);
}

// Face 5 matches no transition and stays in Dull. In the last row both a face and moving are set,
// and Moving has to win over Smile.
INSTANTIATE_TEST_SUITE_P(Faces, AnimatorStates,
                         ::testing::Values(ParamCase{0, false, "Dull"}, ParamCase{1, false, "Smile"},
                                           ParamCase{2, false, "Angry"}, ParamCase{5, false, "Dull"},
                                           ParamCase{1, true, "Moving"}));

TEST_F(AnimationTest, ClipsDriveSpriteScaleAndRotationAndRestoreWhatTheyLeave) {
    GameObject* o = Face();
    auto* anim = o->GetComponent<Animator>();
    auto* sr = o->GetComponent<SpriteRenderer>();
    anim->SetInteger("startEmojAnim", 1);
    // A single frame is enough to take the transition and show the new state's sprite.
    engine.RunFrames(1, 0.1);
    EXPECT_EQ(sr->sprite->path, "Sprites/Test/Green");

    // Moving: scale 1 -> 2 over one second, not looping.
    anim->SetBool("moving", true);
    engine.RunFrames(1, 0.1); // enters at time 0
    EXPECT_NEAR(o->LocalScale().x, 1.0f, 1e-4);
    // Five frames of 0.1 make 0.5 s, halfway from 1 to 2, hence 1.5.
    engine.RunFrames(5, 0.1);
    EXPECT_NEAR(o->LocalScale().x, 1.5f, 1e-3);
    // The clip time would now be 1.5 s, past its 1 s end. As it doesn't loop, the scale holds at
    // the last value, 2.
    engine.RunFrames(10, 0.1);
    EXPECT_NEAR(o->LocalScale().x, 2.0f, 1e-4);

    // Back to Dull: the scale the clip animated goes back, the sprite follows Dull's clip.
    anim->SetBool("moving", false);
    anim->SetInteger("startEmojAnim", 0);
    engine.RunFrames(2, 0.1);
    EXPECT_EQ(anim->CurrentState(), "Dull");
    EXPECT_NEAR(o->LocalScale().x, 1.0f, 1e-4);
    EXPECT_EQ(sr->sprite->path, "Sprites/Test/Red");

    anim->SetInteger("startEmojAnim", 2);
    // The first frame only enters the state at time 0. The second advances its clip by 0.25 s,
    // where the rotation must be 45 degrees.
    engine.RunFrames(1, 0.1);
    engine.RunFrames(1, 0.25);
    EXPECT_NEAR(o->Rotation().AngleZ() * 180 / 3.14159265f, 45, 0.5);
}

TEST_F(AnimationTest, UnknownParametersLogOnceAndChangeNothing) {
    GameObject* o = Face();
    auto* anim = o->GetComponent<Animator>();
    // Set twice on purpose: the second call must not log again, since game code may set a
    // parameter every frame.
    anim->SetBool("longStaying", true);
    anim->SetBool("longStaying", true);
    EXPECT_FALSE(anim->GetBool("longStaying"));
    EXPECT_FALSE(anim->HasParameter("longStaying"));
    // The parameter exists as an int, so a bool write is refused and its value stays 0.
    anim->SetBool("startEmojAnim", true); // wrong kind
    EXPECT_EQ(anim->GetInteger("startEmojAnim"), 0);
    int lines = 0;
    // Counts error lines that hold the quoted name. The GetBool and HasParameter calls above must
    // not have added any either.
    for (auto& l : Log::Lines())
        if (l.level == LogLevel::Error && l.text.find("\"longStaying\"") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(Log::Contains("\"startEmojAnim\" is an int"));
    engine.RunFrames(2, 1.0 / 60);
    EXPECT_EQ(anim->CurrentState(), "Dull");
}

TEST_F(AnimationTest, InlineControllerWithExitTimeAndMissingControllerFile) {
    // The controller is written inside the component instead of loaded from a file. Open fades in
    // and is the starting state, "out" leads from any state to Close, and Close moves on to Gone
    // by itself when its clip has ended.
    GameObject* o = Build(
        {{"name", "Panel"},
         {"components",
          {{{"type", "SpriteRenderer"}, {"sprite", "Sprites/Test/Red"}},
           {{"type", "Animator"},
            {"parameters", {{{"name", "out"}, {"type", "bool"}, {"default", false}}}},
            {"states",
             {{{"name", "Open"},
               {"clip",
                {{"alpha", {{{"t", 0}, {"value", 0}}, {{"t", 0.5}, {"value", 1}}}}, {"loop", false}}}},
              {{"name", "Close"},
               {"clip", {{"alpha", {{{"t", 0}, {"value", 1}}, {{"t", 0.5}, {"value", 0}}}}, {"loop", false}}},
               {"transitions", {{{"to", "Gone"}, {"exitTime", true}}}}},
              {{"name", "Gone"}, {"clip", {{"length", 1}}}}}},
            {"anyState", {{{"to", "Close"}, {"conditions", {{{"param", "out"}, {"equals", true}}}}}}}}}}});
    ASSERT_NE(o, nullptr);
    auto* anim = o->GetComponent<Animator>();
    auto* sr = o->GetComponent<SpriteRenderer>();
    // The starting state advances on its first frame, unlike one entered by a transition: 0.25 s
    // of a 0.5 s fade gives alpha 0.5.
    engine.RunFrames(1, 0.25);
    EXPECT_NEAR(sr->color.a, 0.5f, 1e-3);
    anim->SetBool("out", true);
    // This frame enters Close at time 0, so its 0.25 s don't count towards the clip.
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(anim->CurrentState(), "Close");
    // Close reaches 0.5 s, the end of its clip, on the second frame. "out" is still true, so a
    // restart by the any-state transition would put the time back to 0 and Close would never end.
    engine.RunFrames(2, 0.25);
    EXPECT_EQ(anim->CurrentState(), "Close"); // an any-state transition does not restart its own state
    // The exit is taken on the frame after the clip reached its end.
    engine.RunFrames(1, 0.25);
    EXPECT_EQ(anim->CurrentState(), "Gone");

    // A controller that cannot be loaded must not stop the object from being built. Its Animator
    // stays usable but has no state: setting a parameter and running frames do nothing harmful,
    // and CurrentState is empty.
    GameObject* bad =
        Build({{"name", "bad"}, {"components", {{{"type", "Animator"}, {"controller", "Anim/Nope"}}}}});
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(Log::Contains("Anim/Nope"));
    bad->GetComponent<Animator>()->SetInteger("x", 1);
    engine.RunFrames(1, 0.1);
    EXPECT_EQ(bad->GetComponent<Animator>()->CurrentState(), "");
}

TEST_F(AnimationTest, ShownAgainRestartsAtTheDefaultStateWithItsParametersKept) {
    GameObject* o = Build(
        {{"name", "Panel"},
         {"components",
          {{{"type", "SpriteRenderer"}, {"sprite", "Sprites/Test/Red"}},
           {{"type", "Animator"},
            {"parameters", {{"score", 0}}},
            {"states",
             {{{"name", "PopIn"},
               {"clip", {{"scale", {{{"t", 0}, {"value", 0}}, {{"t", 0.5}, {"value", 1}}}}, {"loop", false}}},
               {"transitions", {{{"to", "Shown"}, {"exitTime", true}}}}},
              {{"name", "Shown"}, {"clip", {{"length", 1}}}}}}}}}});
    ASSERT_NE(o, nullptr);
    auto* anim = o->GetComponent<Animator>();
    // No frame has run yet. Build itself must apply the clip at time 0, or the panel would flash
    // at full size before popping in.
    EXPECT_NEAR(o->LocalScale().x, 0, 1e-4); // the first opening pops in
    // Two frames play the 0.5 s clip to its end and the third takes the exit to Shown.
    engine.RunFrames(3, 0.25);
    EXPECT_EQ(anim->CurrentState(), "Shown");
    EXPECT_NEAR(o->LocalScale().x, 1, 1e-4);
    anim->SetInteger("score", 3);

    o->SetActive(false);
    engine.RunFrames(1, 0.25);
    // The restart happens inside SetActive, so state and scale are checked before the next frame.
    o->SetActive(true);
    EXPECT_EQ(anim->CurrentState(), "PopIn");
    EXPECT_NEAR(o->LocalScale().x, 0, 1e-4); // the second opening pops in too
    // Only the state is reset. The parameter keeps the 3 set earlier and does not fall back to its
    // default 0.
    EXPECT_EQ(anim->GetInteger("score"), 3);
    // 0.25 s into the 0.5 s clip the scale is 0.5, so the clip really plays again from its start.
    engine.RunFrames(1, 0.25);
    EXPECT_NEAR(o->LocalScale().x, 0.5f, 1e-3);
    engine.RunFrames(2, 0.25);
    EXPECT_EQ(anim->CurrentState(), "Shown");
}

TEST_F(AnimationTest, AnimatorsSharingAControllerKeepTheirOwnValuesAndStates) {
    // Both objects name the same controller. Changing one must leave the other's parameters, state
    // and sprite alone.
    GameObject* a = Face();
    GameObject* b = Face();
    auto* aa = a->GetComponent<Animator>();
    auto* ab = b->GetComponent<Animator>();
    aa->SetInteger("startEmojAnim", 1);
    engine.RunFrames(2, 1.0 / 60);
    EXPECT_EQ(aa->CurrentState(), "Smile");
    EXPECT_EQ(ab->CurrentState(), "Dull");
    EXPECT_EQ(ab->GetInteger("startEmojAnim"), 0);
    EXPECT_EQ(a->GetComponent<SpriteRenderer>()->sprite->path, "Sprites/Test/Green");
    EXPECT_EQ(b->GetComponent<SpriteRenderer>()->sprite->path, "Sprites/Test/Red");
    // A third built later starts from the controller's defaults, not from the others' values.
    GameObject* c = Face();
    EXPECT_EQ(c->GetComponent<Animator>()->GetInteger("startEmojAnim"), 0);
}

TEST_F(AnimationTest, ParticleBurstFallsFadesAndDiesAndIsSeededByTheGameRandom) {
    auto burst = [&](uint64_t seed) {
        // Seeding has to come before Build, since the particles are created during it: the count
        // is 12 before a frame has run.
        Random::Seed(seed);
        GameObject* fx = Build({{"name", "fx"},
                                {"position", {1, 1, 0}},
                                {"components",
                                 {{{"type", "ParticleSystem"},
                                   {"count", 12},
                                   {"lifetime", 0.5},
                                   {"speed", 2},
                                   {"gravity", {0, -10}},
                                   {"colors", {{1, 0, 0, 1}, {0, 1, 0, 1}}}}}}});
        return fx->GetComponent<ParticleSystem>();
    };
    ParticleSystem* a = burst(7);
    ASSERT_EQ(a->Live().size(), 12u);
    EXPECT_EQ(a->Live()[0].pos, (Vec2{1, 1}));
    // Each particle starts in a random direction, so the vertical speeds are summed and only the
    // change of the sum is compared.
    float y0 = 0;
    for (auto& p : a->Live())
        y0 += p.vel.y;
    engine.RunFrames(1, 0.25);
    ASSERT_EQ(a->Live().size(), 12u);
    float y1 = 0;
    for (auto& p : a->Live()) {
        y1 += p.vel.y;
        // After 0.25 s of a 0.5 s lifetime, half the alpha is left.
        EXPECT_NEAR(p.color.a, 0.5f, 1e-3);
    }
    // Each particle gains -10 * 0.25 = -2.5 of vertical speed, so the sum of the 12 falls by 30.
    EXPECT_NEAR(y1 - y0, 12 * -2.5f, 1e-3); // gravity for a quarter second
    std::vector<Vec2> after;
    for (auto& p : a->Live())
        after.push_back(p.pos);
    // The same seed again, while the first burst is 0.25 s old. The next frame brings the first to
    // 0.5 s, where it ends, and the second to 0.25 s, the age at which the positions were saved.
    ParticleSystem* b = burst(7);
    engine.RunFrames(1, 0.25);
    EXPECT_TRUE(a->Live().empty()); // half a second: gone
    ASSERT_EQ(b->Live().size(), 12u);
    // Compared exactly: the same seed and the same frame time must give identical positions.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(b->Live()[i].pos, after[i]);
}

// The game's own controller and art: every state, clip and sprite they name must load.
TEST_F(AnimationTest, ShippedEmojiControllerAndSpritesLoadCleanly) {
    namespace fs = std::filesystem;
    int sprites = 0;
    for (auto& e : fs::recursive_directory_iterator(TWINKISS_ASSETS_DIR "/Sprites")) {
        auto ext = e.path().extension();
        if (ext != ".svg" && ext != ".png") continue;
        // LoadSprite takes a path relative to the assets folder without extension, in the form
        // "Sprites/Test/Red".
        auto rel = fs::relative(e.path(), TWINKISS_ASSETS_DIR).replace_extension().string();
        auto s = LoadSprite(rel);
        ASSERT_NE(s, nullptr) << rel;
        EXPECT_GT(s->width, 0) << rel;
        ++sprites;
        // Drawn once, so NanoSVG rasterizes it.
        GameObject* shown = Scene::Current().CreateObject(rel);
        auto* r = shown->AddComponent<SpriteRenderer>();
        r->sprite = s;
        r->size = {1, 1};
    }
    // The camera is needed before the frame below, which draws the sprites collected by the loop.
    MakeCamera(2.5f);
    engine.RunFrames(1, 1.0 / 60);
    // GTEST_SKIP returns from the test, so the log and count checks at the end run only when the
    // controller file exists.
    if (!fs::exists(TWINKISS_ASSETS_DIR "/Anim/Emoj.json")) GTEST_SKIP() << "no emoji controller yet";
    GameObject* o =
        Build({{"name", "Emoj"},
               {"components",
                {{{"type", "SpriteRenderer"}}, {{"type", "Animator"}, {"controller", "Anim/Emoj"}}}}});
    ASSERT_NE(o, nullptr);
    auto* anim = o->GetComponent<Animator>();
    for (const char* p : {"startEmojAnim", "moving", "longStaying"})
        EXPECT_TRUE(anim->HasParameter(p)) << p;
    // Six faces, each with moving off and on, give 12 combinations. Two frames each let a
    // transition be taken and the entered clip advance.
    for (int face = 0; face < 6; ++face) {
        anim->SetInteger("startEmojAnim", face);
        for (bool moving : {false, true}) {
            anim->SetBool("moving", moving);
            engine.RunFrames(2, 0.05);
        }
    }
    // Loading problems are reported through the log, so an error line from any step above fails
    // the test.
    for (auto& l : Log::Lines())
        EXPECT_NE(l.level, LogLevel::Error) << l.text;
    // Without this, an empty sprite folder would pass.
    EXPECT_GT(sprites, 0);
}
