// Box: four corners through the object's transform, so scale and a parent's
// rotation come along; edgeRadius rounds the corners.
#include "platform/box2d/PhysicsInternal.h"

// Reads a box's size and corner radius from JSON and gives the collider base one four-cornered
// polygon fixture whenever it rebuilds.
TWINKISS_COMPONENT(BoxCollider2D);

void BoxCollider2D::Load(const nlohmann::json& data, LoadContext& ctx) {
    Collider2D::Load(data, ctx);
    if (data.contains("size")) size = Json::ToVec2(data["size"], size);
    PhysicsBackend::ReadFloat(data, "edgeRadius", edgeRadius, ctx.source + " BoxCollider2D");
    // Without a body nothing is built yet, and the first Rebuild will read the new values anyway.
    if (impl->body) Rebuild();
}

void BoxCollider2D::BuildShapes(ShapeBuilder& sb) const {
    float hx = size.x / 2, hy = size.y / 2;
    b2Vec2 pts[4] = {sb.Point(offset + Vec2(-hx, -hy)), sb.Point(offset + Vec2(hx, -hy)),
                     sb.Point(offset + Vec2(hx, hy)), sb.Point(offset + Vec2(-hx, hy))};
    std::string why;
    if (!PhysicsBackend::CheckPolygon(pts, 4, why)) {
        Log::Error(PhysicsBackend::Describe(*this) + ": size " + std::to_string(size.x) + " x " +
                   std::to_string(size.y) + " at this scale is no box (" + why +
                   "); the collider has no shape");
        return;
    }
    b2PolygonShape s;
    s.Set(pts, 4);
    // The radius is used as given, without the object's scale; at 0 the shape keeps the small skin
    // radius Box2D gives polygons.
    if (edgeRadius > 0) s.m_radius = edgeRadius;
    sb.Add(s);
}
