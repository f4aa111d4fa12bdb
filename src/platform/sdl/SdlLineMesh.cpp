// Line meshes: a polyline with widths turned into triangles (drawn, composed and held alike).
#include "platform/sdl/SdlRenderImpl.h"

using namespace SdlFrame;

namespace {
// A fan of triangles from `fanFrom` along the arc of radius r about `centre`, from
// `from` (at angle a0) through `sweep`, a step at most an eighth of a half turn.
void Arc(std::vector<Vec2>& tris, Vec2 centre, Vec2 fanFrom, Vec2 from, float r, float a0, float sweep) {
    int steps = std::max(1, int(std::ceil(std::fabs(sweep) / (PI / 8))));
    Vec2 prev = from;
    for (int k = 1; k <= steps; ++k) {
        float a = a0 + sweep * float(k) / float(steps);
        Vec2 q{centre.x + std::cos(a) * r, centre.y + std::sin(a) * r};
        tris.push_back(fanFrom), tris.push_back(prev), tris.push_back(q);
        prev = q;
    }
}

// The polyline's segments: their directions, normals and where their edges start
// and end (left is along +normal).
struct Segments {
    std::vector<Vec2> dir, nor, ls, rs, le, re;
};

// The corner at point i between segments i - 1 and i: the edges meet at a mitre on
// the inside (no longer than the shorter segment allows) and a round fan outside,
// which goes to `joins`.
void JoinCorner(size_t i, const std::vector<Vec2>& p, const std::vector<float>& cum, float h, Segments& s,
                std::vector<Vec2>& joins) {
    size_t a = i - 1, b = i;
    const auto &dir = s.dir, &nor = s.nor;
    float cross = dir[a].x * dir[b].y - dir[a].y * dir[b].x;
    float dot = dir[a].x * dir[b].x + dir[a].y * dir[b].y;
    Vec2 m = nor[a] + nor[b];
    float ml = m.Length();
    if (std::fabs(cross) < 1e-4f && dot > 0) {
        Vec2 mm = ml > 1e-6f ? m * (1 / ml) : nor[a];
        s.le[a] = s.ls[b] = p[i] + mm * h, s.re[a] = s.rs[b] = p[i] - mm * h;
        return;
    }
    Vec2 mm = ml > 1e-6f ? m * (1 / ml) : dir[a] * -1.0f;
    float cosHalf = mm.x * nor[a].x + mm.y * nor[a].y;
    float len = h / std::max(std::fabs(cosHalf), 1e-3f);
    float limit = h + std::min(cum[i] - cum[i - 1], cum[i + 1] - cum[i]);
    len = std::min(len, limit);
    float sweep = std::atan2(cross, dot);
    if (cross >= 0) { // left turn: inner corner on the left
        Vec2 inner = p[i] + mm * len;
        s.le[a] = s.ls[b] = inner;
        s.re[a] = p[i] - nor[a] * h, s.rs[b] = p[i] - nor[b] * h;
        Arc(joins, p[i], inner, s.re[a], h, std::atan2(-nor[a].y, -nor[a].x), sweep);
    } else {
        Vec2 inner = p[i] - mm * len;
        s.re[a] = s.rs[b] = inner;
        s.le[a] = p[i] + nor[a] * h, s.ls[b] = p[i] + nor[b] * h;
        Arc(joins, p[i], inner, s.le[a], h, std::atan2(nor[a].y, nor[a].x), sweep);
    }
}
} // namespace

namespace SdlFrame {
// Triangles of a polyline with interpolated width, mitred inner corners, round
// outer corners and round caps; no triangle overlaps another on an ordinary line,
// so translucent lines blend evenly.
void BuildLineMesh(const std::vector<Vec3>& input, float startWidth, float endWidth,
                   std::vector<Vec2>& tris) {
    tris.clear();
    std::vector<Vec2> p;
    for (auto& v : input)
        if (p.empty() || (v.XY() - p.back()).SqrLength() > 1e-12f) p.push_back(v.XY());
    if (p.empty()) return;
    size_t n = p.size();
    std::vector<float> cum(n, 0);
    for (size_t i = 1; i < n; ++i)
        cum[i] = cum[i - 1] + Distance(p[i - 1], p[i]);
    float total = cum[n - 1];
    auto half = [&](size_t i) {
        float t = total > 0 ? cum[i] / total : 0;
        return std::max(0.0f, (startWidth + (endWidth - startWidth) * t) / 2);
    };
    if (n == 1) {
        float r = half(0);
        Arc(tris, p[0], p[0], {p[0].x + r, p[0].y}, r, 0, 2 * PI);
        return;
    }
    Segments s{std::vector<Vec2>(n - 1), std::vector<Vec2>(n - 1), std::vector<Vec2>(n - 1),
               std::vector<Vec2>(n - 1), std::vector<Vec2>(n - 1), std::vector<Vec2>(n - 1)};
    for (size_t j = 0; j + 1 < n; ++j) {
        Vec2 d = p[j + 1] - p[j];
        float len = d.Length();
        s.dir[j] = d * (1 / len);
        s.nor[j] = {-s.dir[j].y, s.dir[j].x};
    }
    float h0 = half(0), hn = half(n - 1);
    s.ls[0] = p[0] + s.nor[0] * h0, s.rs[0] = p[0] - s.nor[0] * h0;
    s.le[n - 2] = p[n - 1] + s.nor[n - 2] * hn, s.re[n - 2] = p[n - 1] - s.nor[n - 2] * hn;
    std::vector<Vec2> joins; // fans, emitted after the quads
    for (size_t i = 1; i + 1 < n; ++i)
        JoinCorner(i, p, cum, half(i), s, joins);
    for (size_t j = 0; j + 1 < n; ++j) {
        tris.push_back(s.ls[j]), tris.push_back(s.rs[j]), tris.push_back(s.re[j]);
        tris.push_back(s.ls[j]), tris.push_back(s.re[j]), tris.push_back(s.le[j]);
    }
    tris.insert(tris.end(), joins.begin(), joins.end());
    // Round caps: half discs behind the start and beyond the end.
    Arc(tris, p[0], p[0], s.ls[0], h0, std::atan2(s.nor[0].y, s.nor[0].x), PI);
    Arc(tris, p[n - 1], p[n - 1], s.re[n - 2], hn, std::atan2(-s.nor[n - 2].y, -s.nor[n - 2].x), PI);
}
} // namespace SdlFrame
