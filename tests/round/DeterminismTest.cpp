// The same round played twice gives bit-identical bodies at fixed steps.
#include "RoundHarness.h"

#include <gtest/gtest.h>

#include <cstring>

using round_test::Game;

namespace {

uint64_t Mix(uint64_t h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ull; // FNV-1a step
}

// Hash of every body's position and velocity every 10 frames of a 5 second round.
uint64_t PlayRound() {
    Game g(20);
    g.Draw({{-3.5f, -0.4f}, {-3.5f, -0.5f}, {-1.5f, -0.7f}, {0.5f, -0.5f}, {2.0f, -0.3f}});
    g.StartRound();
    uint64_t h = 1469598103934665603ull;
    for (int step = 0; step < 30; ++step) {
        g.Frames(10);
        for (auto* c : g.Root()->Children()) {
            Vec3 p = c->Position();
            h = Mix(Mix(h, p.x), p.y);
            if (auto* rb = c->GetComponent<Rigidbody2D>())
                h = Mix(Mix(h, rb->Velocity().x), rb->Velocity().y);
        }
    }
    return h;
}

TEST(Determinism, TheSameScriptGivesTheSameBodies) {
    uint64_t first = PlayRound();
    uint64_t second = PlayRound();
    EXPECT_EQ(first, second);
}

} // namespace
