// The controllers' owner: made in its order before any creation work, destroyed in
// reverse at exit, and a clear stop when one is asked for outside that time.
#include "core/ControllerOwner.h"
#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> events; // creation work and destruction, in the order they ran

template <class T> struct Recorded : Singleton<T> {
    void Awake() override { events.push_back(std::string("awake ") + T::ClassName()); }
    void OnDestroy() override { events.push_back(std::string("destroy ") + T::ClassName()); }
};
struct FirstCtrl : Recorded<FirstCtrl> {
    TWINKISS_SINGLETON_NAME(FirstCtrl)
};
struct SecondCtrl : Recorded<SecondCtrl> {
    TWINKISS_SINGLETON_NAME(SecondCtrl)
    // Asks for the one made before it: still there, as the reverse order promises.
    void Awake() override {
        Recorded::Awake();
        seenFirst = FirstCtrl::Instance() != nullptr;
    }
    bool seenFirst = false;
};

Template Empty() { return Template{"empty", nlohmann::json::parse(R"({"objects":[]})")}; }
} // namespace

TEST(ControllerOwner, MakesInItsOrderBeforeCreationWorkAndDestroysInReverse) {
    events.clear();
    {
        Engine engine;
        ControllerOwner owner(engine);
        owner.Add<FirstCtrl>();
        owner.Add<SecondCtrl>();
        EXPECT_EQ(owner.Order(), (std::vector<std::string>{"FirstCtrl", "SecondCtrl"}));
        ASSERT_TRUE(owner.Load(Empty(), true));
        FirstCtrl* first = FirstCtrl::Instance();
        EXPECT_EQ(first->gameObject->Name(), "FirstCtrl");
        EXPECT_TRUE(SecondCtrl::Instance()->seenFirst);
        engine.Frame(1.0 / 60);
        EXPECT_EQ(FirstCtrl::Instance(), first) << "no second one is made mid-frame";
        engine.Shutdown();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"awake FirstCtrl", "awake SecondCtrl", "destroy SecondCtrl",
                                                "destroy FirstCtrl"}));
    // The owner is gone: a bare scene may make one on demand again.
    Engine engine;
    EXPECT_NE(FirstCtrl::Instance(), nullptr);
}

TEST(ControllerOwnerDeathTest, AskingOutsideTheOwnersTimeStopsWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Engine engine;
            ControllerOwner owner(engine);
            owner.Add<FirstCtrl>();
            FirstCtrl::Instance();
        },
        "FirstCtrl was asked for before its owner made it");
    EXPECT_DEATH(
        {
            Engine engine;
            ControllerOwner owner(engine);
            owner.Add<FirstCtrl>();
            owner.Load(Empty(), false); // a small scene that places none
            FirstCtrl::Instance();
        },
        "FirstCtrl is not in this scene, and its owner makes none");
    EXPECT_DEATH(
        {
            Engine engine;
            ControllerOwner owner(engine);
            owner.Add<FirstCtrl>();
            owner.Load(Empty(), true);
            engine.Shutdown();
            FirstCtrl::Instance();
        },
        "FirstCtrl was asked for after its owner destroyed it");
    // Existing() only looks: outside the owner's time it finds nothing and stops nothing.
    Engine engine;
    ControllerOwner owner(engine);
    owner.Add<FirstCtrl>();
    EXPECT_EQ(FirstCtrl::Existing(), nullptr);
}
