// Shared main for every test program: quiet log, fixed seed.
#include "platform/Log.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Log::SetEcho(false);
    Random::Seed(12345);
    return RUN_ALL_TESTS();
}
