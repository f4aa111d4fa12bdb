#pragma once
// The game's controllers and the one order in which they are made (and destroyed in
// reverse at exit); the game, its tools, tests and benchmarks all own them this way.
#include "core/ControllerOwner.h"

// Lists every controller in `owner`, in the order of docs/architecture.md.
void OwnTheControllers(ControllerOwner& owner);
