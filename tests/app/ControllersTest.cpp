// The game scene places every controller its owner lists, once and in the owner's
// order, so the game's objects are made in the order docs/architecture.md states.
#include "app/Controllers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

TEST(Controllers, TheGameScenePlacesEachOnceInTheOwnersOrder) {
    Engine engine;
    ControllerOwner owner(engine);
    OwnTheControllers(owner);
    const std::vector<std::string> order = owner.Order();
    std::ifstream in(TWINKISS_ASSETS_DIR "/Main.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    std::vector<std::string> placed;
    for (auto& object : scene["objects"])
        for (auto& component : object.value("components", nlohmann::json::array())) {
            std::string type = component.value("type", "");
            if (std::find(order.begin(), order.end(), type) != order.end()) placed.push_back(type);
        }
    EXPECT_EQ(placed, order);
}
