/*
 * Builds modal cards and notices as JSON scene templates and closes cards on the back action.
 * ShowModal opens a card, wires its buttons and records its root with the dismissed callback in
 * one shared list. CloseTopmost finds the front card by canvas order and looks it up there: a
 * recorded card is destroyed and its callback run, while another card has its own close button
 * clicked. Notices stay out of that list and remove themselves.
 */
#include "platform/Overlay.h"

#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/ServiceOverlay.h"

namespace {
struct Modal {
    ObjectRef object;
    std::function<void()> dismissed;
};
std::vector<Modal>& Modals() {
    static std::vector<Modal> modals;
    return modals;
}

// Rejecting objects already marked for destruction makes a closed card stop counting at once, even
// while it is still among the scene's roots.
bool IsCard(GameObject* o) {
    if (!o || !o->ActiveSelf() || o->IsDestroyPending() || o->Parent()) return false;
    auto* canvas = o->GetComponent<Canvas>();
    return canvas && canvas->sortingOrder >= ServiceOverlay::SORTING_ORDER;
}

// The card drawn on top: the highest order, then the latest made.
GameObject* TopmostCard() {
    GameObject* top = nullptr;
    // Cards are roots: no walk over the whole scene (this runs every frame).
    for (GameObject* o : Scene::Current().Roots()) {
        if (!IsCard(o)) continue;
        auto* c = o->GetComponent<Canvas>();
        if (!top || c->sortingOrder > top->GetComponent<Canvas>()->sortingOrder ||
            (c->sortingOrder == top->GetComponent<Canvas>()->sortingOrder &&
             o->CreationOrder() > top->CreationOrder()))
            top = o;
    }
    return top;
}

// Counts down game time, then removes its object.
class OverlayNotice : public Behaviour {
  public:
    const char* TypeName() const override { return "OverlayNotice"; }
    float left = 5;
    void Update() override {
        left -= Time::DeltaTime();
        if (left <= 0) Scene::Current().Destroy(gameObject);
    }
};
} // namespace

namespace Overlay {
using namespace ServiceOverlay;

GameObject* ShowModal(const std::string& name, const std::string& title, const std::string& text,
                      std::vector<Choice> choices, std::function<void()> dismissed) {
    const float width = 320, gap = 40;
    nlohmann::json card = {
        {"name", "Card"},
        // As large as the game's own panels, so none of one peeks out behind a card.
        {"components", {Box(0, 0, 1240, 820), {{"type", "Image"}, {"sprite", "Sprites/UI/Panel"}}}},
        {"children",
         {Label("Title", title, 0, 270, 1040, 110, 62, true, "#2b2d42"),
          Label("Body", text, 0, 50, 1040, 300, 44, false, "#2b2d42")}}};
    // Centre of the first button, with the row centred on 0: two choices span 2 * 320 + 40 = 680,
    // so x starts at -340 + 160 = -180 and the second lands at 180.
    float x = -(float(choices.size()) * width + float(choices.size() - 1) * gap) / 2 + width / 2;
    for (size_t i = 0; i < choices.size(); ++i, x += width + gap)
        card["children"].push_back(
            // The first answer is the one the card offers; the others are the way out.
            PillButton("Choice" + std::to_string(i), choices[i].label, x, -250, width, 120, i == 0));
    GameObject* root = Open(name, nlohmann::json::array({card}));
    if (!root) return nullptr;
    ObjectRef ref(root);
    for (size_t i = 0; i < choices.size(); ++i) {
        // Relies on the names given to the buttons above and on the card being the root's first
        // child; changing either breaks this lookup.
        GameObject* b = root->Child(0)->FindChild("Choice" + std::to_string(i));
        b->GetComponent<Button>()->listeners.push_back([ref, action = choices[i].chosen] {
            GameObject* g = ref.Get();
            if (!g || g->IsDestroyPending()) return; // one choice per card
            // Destroy comes before the action, so an action that opens another card or asks
            // AnyOpen no longer finds this one.
            Scene::Current().Destroy(g);
            if (action) action();
        });
    }
    auto& modals = Modals();
    // A card closed by a choice leaves its entry behind; entries whose object is gone are swept
    // here, so the list does not keep growing.
    std::erase_if(modals, [](const Modal& m) { return !m.object.Get(); });
    modals.push_back({ref, std::move(dismissed)});
    return root;
}

GameObject* ShowNotice(const std::string& text, float seconds) {
    // Just below the cards' order: a notice never counts as an open card. It sits on
    // the bottom edge, clear of the corner buttons.
    Template tpl{
        "overlay:notice",
        {{"name", "OverlayNotice"},
         {"components",
          {{{"type", "Canvas"}, {"sortingOrder", SORTING_ORDER - 1}},
           {{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}}},
         {"children",
          {{{"name", "Strip"},
            {"components",
             {{{"type", "RectTransform"},
               {"anchorMin", {0.5, 0}},
               {"anchorMax", {0.5, 0}},
               {"anchoredPosition", {0, 36}},
               {"sizeDelta", {1100, 60}}},
              {{"type", "Image"}, {"color", {0.13, 0.14, 0.2, 0.85}}, {"raycastTarget", false}}}},
            {"children", {Label("Text", text, 0, 0, 1070, 56, 26, false, "#ffffff")}}}}}}};
    GameObject* root = Scene::Current().Instantiate(tpl);
    if (!root) return nullptr;
    root->AddComponent<OverlayNotice>()->left = seconds;
    return root;
}

bool AnyOpen() { return Scene::HasCurrent() && TopmostCard() != nullptr; }

bool CloseTopmost() {
    GameObject* top = Scene::HasCurrent() ? TopmostCard() : nullptr;
    if (!top) return false;
    auto& modals = Modals();
    for (auto it = modals.begin(); it != modals.end(); ++it) {
        if (it->object.Get() != top) continue;
        // The callback is moved out and its entry erased before it runs, since it may call
        // ShowModal, which changes this list.
        auto dismissed = std::move(it->dismissed);
        modals.erase(it);
        Scene::Current().Destroy(top);
        if (dismissed) dismissed();
        return true;
    }
    // Cards not opened by ShowModal close through their own button; without one the press is still
    // consumed.
    if (Button* close = TopmostCloseButton(top)) close->Click();
    return true;
}

// Later siblings overwrite earlier finds and a match inside a child overwrites the child itself,
// which follows drawing order. Inactive branches are skipped whole, and the root passed in is not
// tested itself.
Button* TopmostCloseButton(GameObject* root) {
    Button* found = nullptr;
    for (GameObject* child : root->Children()) {
        if (!child->ActiveSelf()) continue;
        if (auto* b = child->GetComponent<Button>();
            b && b->interactable && child->Name().find("Close") != std::string::npos)
            found = b;
        if (Button* inner = TopmostCloseButton(child)) found = inner;
    }
    return found;
}
} // namespace Overlay
