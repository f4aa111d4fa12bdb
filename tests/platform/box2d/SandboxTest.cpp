// The sandbox scene: pushed bodies land on the drawn line, the wall holds them,
// the trigger area notices who passes and the angry one leaves the view.
#include "PhysicsTestKit.h"

#include "platform/Resources.h"

namespace {

using Sandbox = PhysicsFixture;

TEST_F(Sandbox, BodiesLandOnTheLineAndOneLeavesTheView) {
    world.SetGravity({0, -9.81f});
    auto text = Resources::ReadText(std::string(TWINKISS_ASSETS_DIR) + "/Sandbox.json");
    ASSERT_TRUE(text);
    ASSERT_TRUE(S().Load(Template{"Sandbox", nlohmann::json::parse(*text)}));
    for (auto& l : Log::Lines()) // only unknown component types (other facilities) may be reported
        EXPECT_TRUE(l.level != LogLevel::Error || l.text.find("Collider") == std::string::npos) << l.text;
    GameObject* area = S().Find("TriggerArea");
    ASSERT_NE(area, nullptr);
    Recorder* r = Listen(area);
    Frames(240);
    EXPECT_LT(S().Find("EmojAngry")->Position().x, -4.5f);
    for (const char* name : {"EmojBoy", "EmojGirl", "EmojSmile"}) {
        GameObject* o = S().Find(name);
        EXPECT_GT(o->Position().y, -1.7f) << name; // on the line, not through it
        EXPECT_LT(o->Position().x, 3.25f) << name; // held by the wall
        EXPECT_GE(o->Position().x, -3.6f) << name;
    }
    // The smiling one rolls through the trigger area on its way to the wall.
    ASSERT_EQ(r->entered.size(), 1u);
    EXPECT_EQ(r->entered[0]->gameObject->Name(), "EmojSmile");
    EXPECT_FALSE(r->stayed.empty());
}

} // namespace
