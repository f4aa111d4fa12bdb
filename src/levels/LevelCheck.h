#pragma once
// What makes a built level unplayable, though the loader builds it: a body that
// reaches out of the screen, two bodies inside each other, nothing that must do
// anything. The level tool reports it for the level file; the game refuses a
// shared level with it, and the editor marks the pieces.
#include "platform/Math.h"

#include <string>
#include <vector>

class GameObject;

namespace LevelCheck {

struct Fault {
    int entry = -1;  // the level object it is about (its place among the level's objects); -1: the level
    int other = -1;  // the second object of an overlap
    std::string text; // "reaches out of the screen (...)", "overlaps", ...
};

// The faults of a built level, whose objects are `objects` in entry order; `view` is
// the world rectangle of the reference screen.
std::vector<Fault> Check(const std::vector<GameObject*>& objects, const Rect& view);
// The world rectangle the main camera shows on the reference screen (1920x1080).
Rect ReferenceView();
// "entry 2 (Bar) overlaps entry 3 (Block)": a fault as one line.
std::string Describe(const Fault& fault, const std::vector<GameObject*>& objects);

} // namespace LevelCheck
