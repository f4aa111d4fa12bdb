// Polyline collider. Box2D 2.4 chains collide on one side only, so every
// segment is its own two-sided edge carrying the edge radius.
#include "platform/box2d/PhysicsInternal.h"

TWINKISS_COMPONENT(EdgeCollider2D);

namespace {
bool AllFinite(const std::vector<Vec2>& pts) {
    for (Vec2 p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}
} // namespace

void EdgeCollider2D::Load(const nlohmann::json& data, LoadContext& ctx) {
    Collider2D::Load(data, ctx);
    const std::string where = ctx.source + " EdgeCollider2D";
    float r = edgeRadius;
    if (PhysicsBackend::ReadFloat(data, "edgeRadius", r, where)) {
        if (r >= 0)
            edgeRadius = r;
        else
            Log::Error(where + ": edgeRadius must be 0 or more, got " + std::to_string(r));
    }
    std::vector<Vec2> pts;
    if (PhysicsBackend::ReadPoints(data, "points", pts, where)) {
        SetPoints(std::move(pts));
        return;
    }
    if (impl->body) Rebuild();
}

void EdgeCollider2D::Dump(nlohmann::json& out) const {
    Collider2D::Dump(out);
    out["pointCount"] = points.size();
    out["edgeRadius"] = edgeRadius;
}

void EdgeCollider2D::SetPoints(std::vector<Vec2> pts) {
    if (!AllFinite(pts)) {
        Log::Error(PhysicsBackend::Describe(*this) +
                   ": edge points must be numbers; the points were not changed");
        return;
    }
    if (pts.size() < 2)
        Log::Error(PhysicsBackend::Describe(*this) + ": an edge needs at least 2 points, got " +
                   std::to_string(pts.size()) + "; the collider has no shape");
    points = std::move(pts);
    if (impl->body || (impl->awoken && impl->active)) Rebuild();
}

void EdgeCollider2D::SetEdgeRadius(float r) {
    if (!(r >= 0) || !std::isfinite(r)) {
        Log::Error(PhysicsBackend::Describe(*this) + ": edgeRadius must be 0 or more, got " +
                   std::to_string(r));
        return;
    }
    edgeRadius = r;
    if (impl->body) Rebuild();
}

void EdgeCollider2D::Reset() {
    points = {{-0.5f, 0}, {0.5f, 0}};
    edgeRadius = 0;
    if (impl->body || (impl->awoken && impl->active)) Rebuild();
}

void EdgeCollider2D::BuildShapes(ShapeBuilder& sb) const {
    if (points.size() < 2) return; // reported when the points were set
    // Drawn lines repeat points; segments shorter than Box2D's slop are merged away.
    std::vector<b2Vec2> v;
    v.reserve(points.size());
    for (Vec2 p : points) {
        b2Vec2 q = sb.Point(offset + p);
        if (v.empty() || b2DistanceSquared(q, v.back()) >= b2_linearSlop * b2_linearSlop) v.push_back(q);
    }
    if (v.size() < 2) {
        Log::Error(PhysicsBackend::Describe(*this) + ": all " + std::to_string(points.size()) +
                   " edge points lie on one spot; the collider has no shape");
        return;
    }
    for (size_t i = 1; i < v.size(); ++i) {
        b2EdgeShape e;
        e.SetTwoSided(v[i - 1], v[i]);
        e.m_radius = edgeRadius;
        // Two-sided edges ignore these; the world's contact listener reads them to
        // smooth the joints (a vertex equal to its own end means "no neighbour").
        e.m_vertex0 = i > 1 ? v[i - 2] : v[i - 1];
        e.m_vertex3 = i + 1 < v.size() ? v[i + 1] : v[i];
        sb.Add(e);
    }
}
