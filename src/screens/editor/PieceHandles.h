#pragma once
// The handles a mouse turns and scales the selected piece with (a touch screen has
// two fingers for it, and the handles work there too): a round one above the piece
// that turns it about its centre, a square one at its lower right corner that scales
// it. Positions are world units.
#include "levels/LevelCode.h"
#include "platform/Math.h"

namespace PieceHandles {

enum class Kind { None, Turn, Scale };

constexpr float REACH = 0.22f; // world units from a handle's centre that still take it

// The heights between which a handle can be seen and taken (world units): above the
// palette, below the top bar's band.
struct Stage {
    float floor, ceiling;
};

// Where the handles of a piece drawn `size` units large (at scale 1) stand. The turn
// handle goes below the piece when above it would leave the stage.
bool TurnBelow(const LevelCode::Piece& piece, Vec2 size, const Stage& stage);
Vec2 TurnPoint(const LevelCode::Piece& piece, Vec2 size, bool below);
// The scale handle takes the opposite corner when its own would leave the stage.
Vec2 ScalePoint(const LevelCode::Piece& piece, Vec2 size, const Stage& stage);
// The handle under `at`, if any.
Kind At(const LevelCode::Piece& piece, Vec2 size, const Stage& stage, Vec2 at);

// The piece's angle with the turn handle (above it, or below) dragged to `at`
// (snapped to `snapDegrees` when not 0), in (-180, 180].
int TurnedTo(const LevelCode::Piece& piece, Vec2 at, bool below, int snapDegrees);
// The piece's scale factors with the scale handle dragged from `from` to `at`,
// starting from `start`'s scale: both sides grow by the change of distance from the centre.
void ScaledTo(LevelCode::Piece& piece, const LevelCode::Piece& start, Vec2 from, Vec2 at);

} // namespace PieceHandles
