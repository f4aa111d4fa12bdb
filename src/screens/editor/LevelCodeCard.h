#pragma once
// Says on a card why a level code could not be opened (a damaged link, a level the
// checker refuses); the game goes on with the player's own level beneath it.
#include "platform/Behaviour.h"

#include <string>

class LevelCodeCard : public Behaviour {
  public:
    const char* TypeName() const override { return "LevelCodeCard"; }
    void Awake() override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    static constexpr const char* CARD_NAME = "LevelCodeCard";
    // Opens the card with a title and the reason; "OK" closes it.
    static void Show(const std::string& title, const std::string& reason);
};
