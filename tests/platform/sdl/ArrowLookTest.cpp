// The push direction reads at a glance: the arrow sits beyond the face's rim on
// the side it pushes to, in a colour of its own, and leaves the face clear.
#include "RenderFixture.h"

namespace {
const Color ARROW{1.0f, 0.353f, 0.212f, 1}; // #ff5a36

struct ArrowCase {
    const char* prefab;
    Vec2 direction;
    float halfSize; // of the body's picture
};
} // namespace

TEST_F(RenderFixture, ArrowsPointFromTheRimOfEveryFaceAndMachine) {
    const ArrowCase cases[] = {
        {"Prefab/EmojBoy", {0, -1}, 0.25f},           {"Prefab/EmojGirlUp", {0, 1}, 0.25f},
        {"Prefab/EmojSmileRight", {1, 0}, 0.25f},     {"Prefab/EmojDullLeft", {-1, 0}, 0.25f},
        {"Prefab/EmojCryUp", {0, 1}, 0.25f},          {"Prefab/EmojAngryRight", {1, 0}, 0.25f},
        {"Prefab/ForceMachineRIGHT", {1, 0}, 0.3f},   {"Prefab/ForceMachineDOWN", {0, -1}, 0.3f},
        {"Prefab/ForceMachineBallUP", {0, 1}, 0.25f}, {"Prefab/ForceMachineBallLEFT", {-1, 0}, 0.25f},
    };
    StartRenderer();
    Camera* cam = MakeCamera(2.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefab);
        const Template* t = Resources::LoadTemplate(c.prefab);
        ASSERT_NE(t, nullptr);
        GameObject* body = Scene::Current().Instantiate(*t);
        ASSERT_NE(body, nullptr);
        engine.RunFrames(1, 1.0 / 60);
        auto pic = render->Capture();
        auto at = [&](Vec2 world) {
            Vec3 s = cam->WorldToScreenPoint(Vec3(world));
            return PixelAt(pic, s.x, s.y);
        };
        Vec2 d = c.direction;
        // Just beyond the rim, on the push side: the arrow.
        EXPECT_THAT(at({d.x * (c.halfSize + 0.09f), d.y * (c.halfSize + 0.09f)}), NearColor(ARROW));
        // Not on the other sides, and not on the face.
        EXPECT_THAT(at({-d.x * (c.halfSize + 0.09f), -d.y * (c.halfSize + 0.09f)}),
                    NearColor(Color{1, 1, 1, 1}));
        EXPECT_THAT(at({d.y * (c.halfSize + 0.09f), d.x * (c.halfSize + 0.09f)}),
                    NearColor(Color{1, 1, 1, 1}));
        for (float k : {0.0f, 0.4f, 0.7f})
            EXPECT_THAT(at({d.x * c.halfSize * k, d.y * c.halfSize * k}), ::testing::Not(NearColor(ARROW)))
                << k;
        body->SetActive(false);
    }
}
