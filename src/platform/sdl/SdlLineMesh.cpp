// Line meshes: a polyline with widths turned into triangles (drawn, composed and held alike).
#include "platform/sdl/SdlRenderImpl.h"

using namespace SdlFrame;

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
    auto arc = [&](Vec2 centre, Vec2 fanFrom, Vec2 from, float r, float a0, float sweep) {
        int steps = std::max(1, int(std::ceil(std::fabs(sweep) / (PI / 8))));
        Vec2 prev = from;
        for (int k = 1; k <= steps; ++k) {
            float a = a0 + sweep * float(k) / float(steps);
            Vec2 q{centre.x + std::cos(a) * r, centre.y + std::sin(a) * r};
            tris.push_back(fanFrom), tris.push_back(prev), tris.push_back(q);
            prev = q;
        }
    };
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
        arc(p[0], p[0], {p[0].x + r, p[0].y}, r, 0, 2 * PI);
        return;
    }
    std::vector<Vec2> dir(n - 1), nor(n - 1);
    for (size_t j = 0; j + 1 < n; ++j) {
        Vec2 d = p[j + 1] - p[j];
        float len = d.Length();
        dir[j] = d * (1 / len);
        nor[j] = {-dir[j].y, dir[j].x};
    }
    // Left (+normal) and right edge points where each segment starts and ends.
    std::vector<Vec2> ls(n - 1), rs(n - 1), le(n - 1), re(n - 1);
    float h0 = half(0), hn = half(n - 1);
    ls[0] = p[0] + nor[0] * h0, rs[0] = p[0] - nor[0] * h0;
    le[n - 2] = p[n - 1] + nor[n - 2] * hn, re[n - 2] = p[n - 1] - nor[n - 2] * hn;
    std::vector<Vec2> joins; // fans, emitted after the quads
    for (size_t i = 1; i + 1 < n; ++i) {
        size_t a = i - 1, b = i;
        float h = half(i);
        float cross = dir[a].x * dir[b].y - dir[a].y * dir[b].x;
        float dot = dir[a].x * dir[b].x + dir[a].y * dir[b].y;
        Vec2 m = nor[a] + nor[b];
        float ml = m.Length();
        if (std::fabs(cross) < 1e-4f && dot > 0) {
            Vec2 mm = ml > 1e-6f ? m * (1 / ml) : nor[a];
            le[a] = ls[b] = p[i] + mm * h, re[a] = rs[b] = p[i] - mm * h;
            continue;
        }
        Vec2 mm = ml > 1e-6f ? m * (1 / ml) : dir[a] * -1.0f;
        float cosHalf = mm.x * nor[a].x + mm.y * nor[a].y;
        float len = h / std::max(std::fabs(cosHalf), 1e-3f);
        float limit = h + std::min(cum[i] - cum[i - 1], cum[i + 1] - cum[i]);
        len = std::min(len, limit);
        float sweep = std::atan2(cross, dot);
        size_t before = tris.size();
        if (cross >= 0) { // left turn: inner corner on the left
            Vec2 inner = p[i] + mm * len;
            le[a] = ls[b] = inner;
            re[a] = p[i] - nor[a] * h, rs[b] = p[i] - nor[b] * h;
            arc(p[i], inner, re[a], h, std::atan2(-nor[a].y, -nor[a].x), sweep);
        } else {
            Vec2 inner = p[i] - mm * len;
            re[a] = rs[b] = inner;
            le[a] = p[i] + nor[a] * h, ls[b] = p[i] + nor[b] * h;
            arc(p[i], inner, le[a], h, std::atan2(nor[a].y, nor[a].x), sweep);
        }
        joins.insert(joins.end(), tris.begin() + long(before), tris.end());
        tris.resize(before);
    }
    for (size_t j = 0; j + 1 < n; ++j) {
        tris.push_back(ls[j]), tris.push_back(rs[j]), tris.push_back(re[j]);
        tris.push_back(ls[j]), tris.push_back(re[j]), tris.push_back(le[j]);
    }
    tris.insert(tris.end(), joins.begin(), joins.end());
    // Round caps: half discs behind the start and beyond the end.
    arc(p[0], p[0], ls[0], h0, std::atan2(nor[0].y, nor[0].x), PI);
    arc(p[n - 1], p[n - 1], re[n - 2], hn, std::atan2(-nor[n - 2].y, -nor[n - 2].x), PI);
}
} // namespace SdlFrame
