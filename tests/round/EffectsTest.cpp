// Face animation parameters, the idle timer, and the particle effects.
#include "RoundHarness.h"
#include "round/EmojVideoCtrl.h"
#include "round/ObjectTeleporter.h"
#include "round/ParticleCtrl.h"

#include <gtest/gtest.h>

using round_test::Game;

namespace {

// The face kind is one number shared by the startEmojAnim parameter and the Face and Move states.
// The parameter is checked first for all six bodies; the state is read only after two more frames.
TEST(EmojAnimation, FaceKindFollowsTheTag) {
    Game g(15);
    const std::pair<const char*, int> faces[] = {{"EmojDull", 0}, {"EmojSmile", 1}, {"EmojAngry", 2},
                                                 {"EmojCry", 3},  {"EmojBoy", 4},   {"EmojGirl", 5}};
    for (auto [name, kind] : faces) {
        GameObject* o = g.Body(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ(o->GetComponent<Animator>()->GetInteger("startEmojAnim"), kind) << name;
    }
    // The state machine shows the face of the kind, also after a change of mood.
    g.Frames(2);
    GameObject* dull = g.Body("EmojDull");
    auto* anim = dull->GetComponent<Animator>();
    EXPECT_EQ(anim->CurrentState(), "Face0");
    dull->SetTag("EmojSmile");
    // The new tag travels as the message's argument. The parameter is already 1 when the call
    // returns, before a frame has run.
    dull->SendMessage("ChangeEmojAnimatorClipsWhileTagChanged", std::string("EmojSmile"));
    EXPECT_EQ(anim->GetInteger("startEmojAnim"), 1);
    g.Frames(2);
    EXPECT_EQ(anim->CurrentState(), "Face1");
    EXPECT_EQ(dull->GetComponent<SpriteRenderer>()->sprite->path, "Sprites/Emoj/EmojSmile");
    // A tag outside the table keeps the face.
    dull->GetComponent<EmojVideoCtrl>()->ChangeEmojAnimatorClipsWhileTagChanged("Untagged");
    // The 1 is left from the smile above, so an unknown tag does not fall back to kind 0.
    EXPECT_EQ(anim->GetInteger("startEmojAnim"), 1);
    // Moving shows the moving clip.
    dull->GetComponent<EmojVideoCtrl>()->ChangeVideoToMoving(true);
    g.Frames(2);
    // The moving state keeps the kind: 1 is still the smile, so Face1 gives way to Move1.
    EXPECT_EQ(anim->CurrentState(), "Move1");
}

// The flag goes up after about 10 s, stays up for about a tenth of a second, and the next wait
// begins after that. So it is seen up at 10.05, 20.15 and 30.25, each cycle a tenth later than a
// plain 10 s beat.
TEST(EmojAnimation, IdleTimer) {
    Game g(10);
    auto* anim = g.Body("EmojBoy")->GetComponent<Animator>();
    const double start = Time::Now(); // the first frame (Start) ran at the end of the constructor's frame
    auto at = [&](double t) {
        // Runs only what is left until t seconds after start, so the calls must come with rising
        // times. From 9.95 to 10.05 that is about six frames.
        g.Seconds(t - (Time::Now() - start));
        return anim->GetBool("longStaying");
    };
    EXPECT_FALSE(at(9.95));
    EXPECT_TRUE(at(10.05));
    EXPECT_FALSE(at(10.15));
    EXPECT_FALSE(at(20.05));
    EXPECT_TRUE(at(20.15));
    EXPECT_FALSE(at(20.25));
    // Two fingers do not restart the timer; one finger alone does.
    g.Seconds(5);
    // Both fingers go down before the frame runs. A frame between the two calls would show one
    // finger alone, which restarts the timer.
    Input::FingerDown(0, {100, 100});
    Input::FingerDown(1, {200, 100});
    g.Frames(1);
    Input::FingerUp(0);
    Input::FingerUp(1);
    g.Frames(1);
    const double twoFingers = Time::Now();
    // The touch came at about 25.3 s. Had it restarted the timer, the flag would not be due before
    // about 35.3 s.
    g.Seconds(30.25 - (twoFingers - start)); // at 30.25: the untouched timer has fired again
    EXPECT_TRUE(anim->GetBool("longStaying"));
    g.Seconds(0.2);
    Input::FingerDown(0, {100, 100});
    g.Frames(1);
    Input::FingerUp(0);
    const double touched = Time::Now();
    g.Seconds(9.9);
    EXPECT_FALSE(anim->GetBool("longStaying"));
    g.Seconds(0.15);
    EXPECT_TRUE(anim->GetBool("longStaying"));
    EXPECT_NEAR(Time::Now() - touched, 10.05, 0.02);
}

// Each effect becomes a child of the controller's object, named "created" plus the running count
// i, and disappears after the length given in the log line.
TEST(Particles, EffectsAreNamedCountedAndRemovedAfterTheirTime) {
    Game g(13);
    ParticleCtrl* fx = ParticleCtrl::Instance();
    GameObject* holder = fx->gameObject;
    fx->PlayParticle(int(ResourceCtrl::EparticleThings::DestroySex), {1, 2});
    fx->PlayParticle(int(ResourceCtrl::EparticleThings::ChangeToAngry), {-1, 0});
    ASSERT_NE(holder->FindChild("created1"), nullptr);
    ASSERT_NE(holder->FindChild("created2"), nullptr);
    EXPECT_FLOAT_EQ(holder->FindChild("created1")->Position().x, 1);
    EXPECT_FLOAT_EQ(holder->FindChild("created1")->Position().y, 2);
    EXPECT_NE(holder->FindChild("created1")->GetComponent<ParticleSystem>(), nullptr);
    EXPECT_TRUE(Log::Contains("i= 1 length= 1.5 Obj= created1"));
    EXPECT_TRUE(Log::Contains("i= 2 length= 1 Obj= created2"));
    // Unknown kinds make nothing and do not count.
    fx->PlayParticle(7, {0, 0});
    fx->PlayParticle(-1, {0, 0});
    EXPECT_EQ(fx->i, 2);
    EXPECT_EQ(fx->particlePrefab, nullptr);
    // 1.1 s is past the second effect's length of 1 but short of the first one's 1.5; the further
    // 0.5 s below passes that too.
    g.Seconds(1.1);
    EXPECT_NE(holder->FindChild("created1"), nullptr);
    EXPECT_EQ(holder->FindChild("created2"), nullptr);
    g.Seconds(0.5);
    EXPECT_EQ(holder->FindChild("created1"), nullptr);
    // A level rebuild leaves effects alone.
    fx->PlayParticle(int(ResourceCtrl::EparticleThings::DestroyCry), {0, 0});
    XMLFileCtrl::Instance()->LoadLevelDataXml(1);
    g.Frames(1);
    // The number 3 also shows that the two unknown kinds used up no name.
    EXPECT_NE(holder->FindChild("created3"), nullptr);
}

TEST(Teleport, AChannelWithoutExitLeavesTheBodyWhereItIs) {
    Game g(16); // channel C only
    GameObject* boy = g.GetScene().Instantiate(*Resources::LoadTemplate("Prefab/EmojBoy"), g.Root(),
                                               {0, 0, 0}, Quat::Identity());
    ObjectTeleporter::Teleport(boy, ResourceCtrl::EtransitionTag::D);
    EXPECT_TRUE(Log::Contains("No entrance was found with the D tag."));
    EXPECT_EQ(boy->Position(), Vec3(0, 0, 0));
    ObjectTeleporter::Teleport(boy, ResourceCtrl::EtransitionTag::C);
    EXPECT_EQ(boy->Position(), Vec3(2, 0, 0));
    // This overload takes the target and an offset and adds them: 1 + 0.5 gives x = 1.5, whatever
    // the position before.
    ObjectTeleporter::Teleport(boy, Vec3{1, 1, 0}, Vec3{0.5f, 0, 0});
    EXPECT_EQ(boy->Position(), Vec3(1.5f, 1, 0));
    EXPECT_FALSE(ObjectTeleporter::Instance()->transitioning);
}

} // namespace
