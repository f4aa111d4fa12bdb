#include "screens/editor/LevelCodeCard.h"

#include "levels/SharedLevel.h"
#include "platform/Lang.h"
#include "platform/Inspect.h"
#include "platform/UI.h"
#include "platform/ServiceOverlay.h"
#include "screens/UIController.h"

TWINKISS_COMPONENT(LevelCodeCard);

void LevelCodeCard::Awake() {
    // For scripts: whether a shared level is what the game builds, and its scores.
    Inspect::Register("sharedLevel", [] {
        return nlohmann::json{{"active", SharedLevel::Active()},
                              {"authorBest", SharedLevel::Current().authorBest},
                              {"playerBest", SharedLevel::PlayerBest()}};
    });
}

void LevelCodeCard::Update() {
    std::string why = SharedLevel::TakeRefusal();
    if (why.empty()) return;
    Show(Tr("This level could not be opened"), why);
    if (auto* ui = UIController::Existing()) ui->ChangeLevelText(); // the player's own level is on

}

void LevelCodeCard::Dump(nlohmann::json& out) const {
    out["shown"] = Scene::Current().Find(CARD_NAME) != nullptr;
}

void LevelCodeCard::Show(const std::string& title, const std::string& reason) {
    using namespace ServiceOverlay;
    if (GameObject* old = Scene::Current().Find(CARD_NAME)) Scene::Current().Destroy(old);
    std::string text = reason;
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    nlohmann::json card = {
        {"name", "Card"},
        {"components", {Box(0, 0, 1300, 640), {{"type", "Image"}, {"sprite", "Sprites/UI/Panel"}}}},
        {"children",
         {Label("Title", title, 0, 200, 1150, 100, 60, true, "#2b2d42"),
          Label("Reason", text + ".", 0, 20, 1150, 240, 38, false, "#5c607a"),
          PillButton("Close", TrLater("OK"), 0, -210, 360, 120)}}};
    GameObject* root = Open(CARD_NAME, nlohmann::json::array({card}));
    if (!root) return;
    if (GameObject* close = root->FindChild("Card/Close"))
        if (auto* button = close->GetComponent<Button>()) {
            ObjectRef self(root);
            button->listeners.push_back([self] {
                if (GameObject* o = self.Get()) Scene::Current().Destroy(o);
            });
        }
}
