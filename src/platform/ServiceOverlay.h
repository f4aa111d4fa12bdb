#pragma once
// Where the desktop services draw: a full-screen canvas above every canvas of
// the game, built with our own interface toolkit and art. Its dimmed backdrop
// takes every touch, so the game beneath cannot be played while a card is up.
#include "platform/Scene.h"

#include <string>

namespace ServiceOverlay {
constexpr int SORTING_ORDER = 1000;

// Helpers for the card's template nodes (layout units of a 1920x1080 canvas).
nlohmann::json Box(float x, float y, float w, float h);
nlohmann::json Label(const std::string& name, const std::string& text, float x, float y, float w, float h,
                     int size, bool bold, const char* colour);
nlohmann::json Picture(const std::string& name, const std::string& sprite, float x, float y, float w,
                       float h);
// A pill button with a label child ("<name>Text"): green for the answer a card
// offers, light for the others.
nlohmann::json PillButton(const std::string& name, const std::string& text, float x, float y, float w,
                          float h, bool primary = true);

// Opens the canvas named `name` with `children` (template nodes) on it.
GameObject* Open(const std::string& name, nlohmann::json children);
} // namespace ServiceOverlay
