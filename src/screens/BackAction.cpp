// The back action of UIController: Escape on the desktop, the back key on a phone.
#include "platform/Input.h"
#include "platform/Overlay.h"
#include "screens/UIController.h"
#include "screens/editor/LevelEditor.h"

void UIController::Update() {
    if (Input::BackPressed()) BackAction();
}

void UIController::BackAction() {
    // Topmost first: each press closes one thing, the one the player sees on top.
    if (Overlay::CloseTopmost()) return;
    if (auto* editor = LevelEditor::Existing(); editor && editor->Back()) return;
    // Mid-transition the screen is changing anyway; the terms must be accepted, not dismissed.
    if (OverlayShown() || PolicyPanelShown()) return;
    GameObject* canvas = startGamePanel ? startGamePanel->Parent() : nullptr;
    if (canvas) {
        const auto& panels = canvas->Children();
        for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
            GameObject* panel = *it;
            if (panel == menuPanel) {
                if (MenuHeadingShown()) return MenuPanelActiveControll(false);
                if (panel->ActiveSelf()) return; // still sliding away: nothing more to close
                continue;
            }
            if (!panel->ActiveSelf()) continue;
            if (panel == startGamePanel) return; // nothing lies behind the start panel
            if (panel == scorePanel) return ClickButton("Home");
            if (Button* close = Overlay::TopmostCloseButton(panel)) return close->Click();
        }
    }
    // Nothing open during a level: back to the start panel.
    ClickButton("Home");
}
