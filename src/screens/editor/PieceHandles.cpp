/*
 * Places the two handles around a piece and turns a drag into an angle or a scale. Both points
 * start as offsets for an unturned piece and are then rotated by its angle. At tests a touch
 * against these same points, so drawing and hit testing agree if given the same size and stage.
 */
#include "screens/editor/PieceHandles.h"

#include <algorithm>
#include <cmath>

namespace PieceHandles {

namespace {
constexpr float PI = 3.14159265f;
constexpr float GAP = 0.3f; // world units between the piece's edge and a handle

Vec2 Turned(Vec2 v, int degrees) {
    const float a = float(degrees) * PI / 180.0f;
    return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}

// Absolute values, so a negative scale still gives a positive half size.
Vec2 Half(const LevelCode::Piece& p, Vec2 size) {
    return {std::fabs(size.x * p.sx) / 2, std::fabs(size.y * p.sy) / 2};
}
} // namespace

Vec2 TurnPoint(const LevelCode::Piece& p, Vec2 size, bool below) {
    const float reach = Half(p, size).y + GAP;
    const Vec2 off = Turned({0, below ? -reach : reach}, p.angle);
    return {p.x + off.x, p.y + off.y};
}

bool TurnBelow(const LevelCode::Piece& p, Vec2 size, const Stage& stage) {
    return TurnPoint(p, size, false).y + REACH > stage.ceiling;
}

Vec2 ScalePoint(const LevelCode::Piece& p, Vec2 size, const Stage& stage) {
    const Vec2 h = Half(p, size);
    Vec2 off = Turned({h.x + GAP * 0.7f, -h.y - GAP * 0.7f}, p.angle);
    // Negating the rotated offset moves the handle to the opposite corner.
    if (p.y + off.y + REACH > stage.ceiling || p.y + off.y - REACH < stage.floor) off = {-off.x, -off.y};
    return {p.x + off.x, p.y + off.y};
}

// The turn handle is tested first and wins where the two overlap.
Kind At(const LevelCode::Piece& p, Vec2 size, const Stage& stage, Vec2 at) {
    if (Distance(TurnPoint(p, size, TurnBelow(p, size, stage)), at) <= REACH) return Kind::Turn;
    if (Distance(ScalePoint(p, size, stage), at) <= REACH) return Kind::Scale;
    return Kind::None;
}

int TurnedTo(const LevelCode::Piece& p, Vec2 at, bool below, int snapDegrees) {
    // At angle 0 the handle stands straight above the centre (or below it).
    float degrees = std::atan2(at.y - p.y, at.x - p.x) * 180.0f / PI - (below ? -90.0f : 90.0f);
    int turned = int(std::lround(degrees));
    if (snapDegrees > 0) turned = int(std::lround(float(turned) / float(snapDegrees))) * snapDegrees;
    // Wraps into [-180, 180): -190 becomes 350, then 170. The next line makes -180 into 180.
    turned = ((turned % 360) + 540) % 360 - 180;
    return turned == -180 ? 180 : turned;
}

void ScaledTo(LevelCode::Piece& p, const LevelCode::Piece& start, Vec2 from, Vec2 at) {
    const Vec2 centre{start.x, start.y};
    // The floor of 0.05 prevents division by zero when the drag starts at the centre.
    const float k = Distance(at, centre) / std::max(0.05f, Distance(from, centre));
    auto scaled = [k](float s) {
        // Scales from the start, so rounding does not pile up over a drag: 0.8 dragged from
        // distance 1 to 1.5 gives 1.2.
        return std::clamp(std::round(s * k * 100) / 100, LevelCode::SCALE_MIN, LevelCode::SCALE_MAX);
    };
    p.sx = scaled(start.sx);
    p.sy = scaled(start.sy);
}

} // namespace PieceHandles
