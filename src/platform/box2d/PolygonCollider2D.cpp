// Convex polygon of 3 to 8 points. Box2D only asserts on bad polygons, so every
// shape is checked here first and a bad one is an error line with no shape.
#include "platform/box2d/PhysicsInternal.h"

TWINKISS_COMPONENT(PolygonCollider2D);

namespace PhysicsBackend {
// Takes points in either winding and stops at the first fault, which it words in why. The count is
// tested before p is read, so an n above the limit is refused without touching the array.
bool CheckPolygon(const b2Vec2* p, int n, std::string& why) {
    if (n < 3 || n > b2_maxPolygonVertices) {
        why = "needs 3 to " + std::to_string(b2_maxPolygonVertices) + " points, got " + std::to_string(n);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) {
            why = "point " + std::to_string(i) + " is not a number";
            return false;
        }
        for (int j = 0; j < i; ++j)
            if (b2DistanceSquared(p[i], p[j]) < b2_linearSlop * b2_linearSlop) {
                why = "points " + std::to_string(j) + " and " + std::to_string(i) + " coincide";
                return false;
            }
    }
    // area is the shoelace sum, positive for counter-clockwise points. extent is the largest
    // squared distance from the first point, so the limits grow with the shape: a unit square has
    // area 1 and extent 2, and needs more than 0.0002.
    float area = 0, extent = 0;
    for (int i = 0; i < n; ++i) {
        area += b2Cross(p[i], p[(i + 1) % n]);
        extent = std::max(extent, b2DistanceSquared(p[i], p[0]));
    }
    area *= 0.5f;
    if (std::fabs(area) <= 1e-4f * extent || std::fabs(area) < 1e-6f) {
        why = "the points enclose no area";
        return false;
    }
    float sign = area > 0 ? 1.0f : -1.0f;
    for (int i = 0; i < n; ++i) {
        // Each corner must turn the same way as the outline; the small tolerance admits points
        // along a straight edge. A clockwise unit square has sign -1 and turns of -1, giving 1.
        b2Vec2 e1 = p[(i + 1) % n] - p[i], e2 = p[(i + 2) % n] - p[(i + 1) % n];
        if (sign * b2Cross(e1, e2) < -1e-6f * extent) {
            why = "not convex at point " + std::to_string((i + 1) % n);
            return false;
        }
    }
    return true;
}
} // namespace PhysicsBackend

void PolygonCollider2D::Load(const nlohmann::json& data, LoadContext& ctx) {
    Collider2D::Load(data, ctx);
    std::vector<Vec2> pts;
    if (PhysicsBackend::ReadPoints(data, "points", pts, ctx.source + " PolygonCollider2D")) {
        SetPoints(std::move(pts));
        return;
    }
    // No new points, but a live collider still has to pick up what Collider2D::Load read.
    if (impl->body) Rebuild();
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> pts) {
    points = std::move(pts);
    if (impl->awoken && impl->active && PhysicsBackend::World()) {
        Rebuild(); // reports a bad shape itself
        return;
    }
    // Nothing is built yet, so a bad list is reported now. It stays stored, and BuildShapes checks
    // it again with the offset applied.
    std::vector<b2Vec2> raw;
    for (Vec2 p : points)
        raw.push_back(PhysicsBackend::ToB2(p));
    std::string why;
    if (!PhysicsBackend::CheckPolygon(raw.data(), int(raw.size()), why))
        Log::Error(PhysicsBackend::Describe(*this) + ": bad polygon (" + why +
                   "); the collider has no shape");
}

void PolygonCollider2D::BuildShapes(ShapeBuilder& sb) const {
    b2Vec2 pts[b2_maxPolygonVertices];
    int n = int(points.size());
    // The copy stops at the array's end while n keeps the true count, so nine points are refused
    // by CheckPolygon, not cut to eight.
    for (int i = 0; i < n && i < b2_maxPolygonVertices; ++i)
        pts[i] = sb.Point(offset + points[i]);
    std::string why;
    if (!PhysicsBackend::CheckPolygon(pts, n, why)) {
        Log::Error(PhysicsBackend::Describe(*this) + ": bad polygon (" + why +
                   "); the collider has no shape");
        return;
    }
    b2PolygonShape s;
    s.Set(pts, n);
    sb.Add(s);
}
