// Circle: the radius grows with the larger of the object's x and y scale.
#include "platform/box2d/PhysicsInternal.h"

// Reads a circle's radius from JSON and supplies the collider base with one scaled circle fixture
// on each rebuild.
TWINKISS_COMPONENT(CircleCollider2D);

void CircleCollider2D::Load(const nlohmann::json& data, LoadContext& ctx) {
    Collider2D::Load(data, ctx);
    PhysicsBackend::ReadFloat(data, "radius", radius, ctx.source + " CircleCollider2D");
    if (impl->body) Rebuild();
}

void CircleCollider2D::BuildShapes(ShapeBuilder& sb) const {
    float r = radius * sb.RadiusScale();
    // Radius 0.5 at scale (2, -3) gives 1.5. Writing !(r > 0) also catches NaN, which fails every
    // comparison.
    if (!(r > 0) || !std::isfinite(r)) {
        Log::Error(PhysicsBackend::Describe(*this) + ": radius must be above 0 (radius " +
                   std::to_string(radius) + " at this scale); the collider has no shape");
        return;
    }
    b2CircleShape s;
    s.m_p = sb.Point(offset);
    s.m_radius = r;
    sb.Add(s);
}
