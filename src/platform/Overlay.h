#pragma once
// Modal cards and short notices over the game, on the desktop services' overlay
// canvas: the stand-ins for the phone's native dialogs. An open card swallows
// every touch beneath it; the back action closes the topmost one.
#include "platform/Scene.h"

#include <functional>
#include <string>
#include <vector>

class Button;

namespace Overlay {
struct Choice {
    std::string label;
    std::function<void()> chosen;
};

// Opens a card with a title, a text and one button per choice ("Choice0", ...). A
// choice closes the card, then runs its action; the back action closes it and runs
// `dismissed`.
GameObject* ShowModal(const std::string& name, const std::string& title, const std::string& text,
                      std::vector<Choice> choices, std::function<void()> dismissed = {});
// A line of text near the bottom edge that goes away after `seconds` of game time;
// it takes no touches.
GameObject* ShowNotice(const std::string& text, float seconds = 5);

// A card of any desktop service is up (the game beneath must not be played).
bool AnyOpen();
// The back action on the topmost card: true when a card is up, closed or not (one
// that cannot close yet, like an ad counting down, keeps the press).
bool CloseTopmost();

// The close control the player sees on top inside an object: the last active,
// interactable button named "...Close..." in drawing order.
Button* TopmostCloseButton(GameObject* root);
} // namespace Overlay
