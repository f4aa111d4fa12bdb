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

namespace {
// The reason as a sentence: its first letter a capital, for the Latin and Cyrillic
// letters the catalogs start a reason with (Japanese and Chinese have no case).
std::string Capitalized(std::string text) {
    auto* b = reinterpret_cast<unsigned char*>(text.data());
    if (text.empty()) return text;
    if (b[0] < 0x80) {
        b[0] = static_cast<unsigned char>(std::toupper(b[0]));
    } else if (text.size() >= 2 && b[0] == 0xD0 && b[1] >= 0xB0 && b[1] <= 0xBF) { // а..п
        b[1] = static_cast<unsigned char>(b[1] - 0x20);
    } else if (text.size() >= 2 && b[0] == 0xD1 && b[1] >= 0x80 && b[1] <= 0x8F) { // р..я
        b[0] = 0xD0, b[1] = static_cast<unsigned char>(b[1] + 0x20);
    }
    return text;
}
} // namespace

void LevelCodeCard::Show(const std::string& title, const std::string& reason) {
    using namespace ServiceOverlay;
    if (GameObject* old = Scene::Current().Find(CARD_NAME)) Scene::Current().Destroy(old);
    const std::string text = Fill(Tr("{reason}."), "reason", Capitalized(reason));
    nlohmann::json card = {
        {"name", "Card"},
        {"components", {Box(0, 0, 1300, 640), {{"type", "Image"}, {"sprite", "Sprites/UI/Panel"}}}},
        {"children",
         {Label("Title", title, 0, 200, 1150, 100, 60, true, "#2b2d42"),
          Label("Reason", text, 0, 20, 1150, 240, 38, false, "#5c607a"),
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
