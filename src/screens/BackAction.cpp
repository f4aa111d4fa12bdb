// The back action of UIController: Escape on the desktop, the back key on a phone.
#include "platform/Input.h"
#include "screens/UIController.h"

void UIController::Update() {
    if (Input::BackPressed()) BackAction();
}

void UIController::BackAction() {
    // Topmost first: each press closes one thing, the one the player sees on top.
    if (MenuHeadingShown()) {
        MenuPanelActiveControll(false);
        return;
    }
    // The other panels and dialogs join above in their stacking order; with none
    // open, a level acts as "Home" and the start panel does nothing.
}
