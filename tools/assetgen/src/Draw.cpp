/*
 * Paints shapes onto an Image in two ways. The shaded shapes hand PaintShape a bounding box and a
 * test that accepts a pixel centre and sets its local normal, which ShadeAt turns into a tone; the
 * flat ones blend a single colour straight into the image. Nothing is kept between calls, so the
 * order of calls is the order of layers. Coordinates are in pixels with y growing downward.
 */
#include "Draw.h"

#include <algorithm>

namespace qv::assetgen {

Style S(const Ramp& r, bool outline) {
    Style s;
    s.ramp = r;
    s.outline = outline;
    return s;
}

// The flat flag makes PaintShape take ramp.base without asking ShadeAt.
Style Flat(Rgba c) {
    Style s;
    s.ramp = {c, c, c, c, c};
    s.outline = false;
    s.flat = true;
    return s;
}

// Rebuilds the height w of a unit dome from (u, v) and compares its angle to the light with the
// band thresholds. With the default style the centre (0, 0) gives 0.78 and is light, the side (1,
// 0) gives 0 and is base, and the bottom (0, 1) gives -0.62 and is shadow. Outside the disc w
// stays 0.
Rgba ShadeAt(const Style& st, float u, float v) {
    float d = u * u + v * v;
    float w = d < 1 ? std::sqrt(1 - d) : 0.0f;
    float lx = st.lx, ly = st.ly, lz = 0.78f;
    float ln = std::sqrt(lx * lx + ly * ly + lz * lz);
    float lit = (u * lx + v * ly + w * lz) / ln;
    if (st.shine && lit > 0.955f) return st.ramp.shine;
    if (lit > st.t2) return st.ramp.light;
    if (lit > st.t1) return st.ramp.base;
    return st.ramp.shadow;
}

void Ellipse(Image& img, float cx, float cy, float rx, float ry, const Style& st) {
    if (rx <= 0 || ry <= 0) return;
    PaintShape(
        img, int(std::floor(cx - rx)), int(std::floor(cy - ry)), int(std::ceil(cx + rx)), int(std::ceil(cy + ry)),
        [&](float x, float y, float& u, float& v) {
            u = (x - cx) / rx;
            v = (y - cy) / ry;
            return u * u + v * v <= 1.0f;
        },
        st);
}

void Circle(Image& img, float cx, float cy, float r, const Style& st) { Ellipse(img, cx, cy, r, r, st); }

void Capsule(Image& img, float x0, float y0, float x1, float y1, float r0, float r1, const Style& st) {
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    float rm = std::max(r0, r1);
    PaintShape(
        img, int(std::floor(std::min(x0, x1) - rm)), int(std::floor(std::min(y0, y1) - rm)),
        int(std::ceil(std::max(x0, x1) + rm)), int(std::ceil(std::max(y0, y1) + rm)),
        [&](float x, float y, float& u, float& v) {
            // Nearest point on the axis, held between the ends so that the caps are round. When
            // both ends coincide t is 0 and a circle of radius r0 remains.
            float t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
            float px = x0 + dx * t, py = y0 + dy * t, r = r0 + (r1 - r0) * t;
            float ox = x - px, oy = y - py;
            float dd = std::sqrt(ox * ox + oy * oy);
            if (dd > r || r <= 0) return false;
            u = ox / r;
            v = oy / r;
            return true;
        },
        st);
}

void RoundRect(Image& img, float x, float y, float w, float h, float r, const Style& st) {
    // Keeps the corners from overlapping: a 30 by 8 box asked for radius 10 gets 4.
    r = std::min({r, w / 2, h / 2});
    float cx = x + w / 2, cy = y + h / 2;
    PaintShape(
        img, int(std::floor(x)), int(std::floor(y)), int(std::ceil(x + w)), int(std::ceil(y + h)),
        [&](float px, float py, float& u, float& v) {
            if (px < x || px > x + w || py < y || py > y + h) return false;
            // How far the pixel lies beyond the straight core; both are positive only in a corner,
            // where the circle test applies.
            float qx = std::max(std::fabs(px - cx) - (w / 2 - r), 0.0f);
            float qy = std::max(std::fabs(py - cy) - (h / 2 - r), 0.0f);
            if (r > 0 && qx * qx + qy * qy > r * r) return false;
            // A box normal: flat in the middle, rounding toward the edges.
            float ex = (px - cx) / (w / 2), ey = (py - cy) / (h / 2);
            // Squares the offset but keeps its sign: halfway out gives 0.21, the edge 0.85.
            u = ex * std::fabs(ex) * 0.85f;
            v = ey * std::fabs(ey) * 0.85f;
            return true;
        },
        st);
}

// Even-odd test: counts the edges crossed by a ray going right from the point. The one-sided
// comparison counts a shared vertex consistently and skips horizontal edges, so the division never
// sees zero height. An empty list skips the loop.
bool InPolygon(const std::vector<P2>& p, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    }
    return in;
}

void Polygon(Image& img, const std::vector<P2>& pts, const Style& st) {
    if (pts.size() < 3) return;
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (auto& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    // The floor of 0.5 keeps a polygon with no width or height from dividing by zero.
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = std::max(0.5f, (x1 - x0) / 2), hh = std::max(0.5f, (y1 - y0) / 2);
    PaintShape(
        img, int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1)),
        [&](float x, float y, float& u, float& v) {
            if (!InPolygon(pts, x, y)) return false;
            u = (x - cx) / hw * 0.8f;
            v = (y - cy) / hh * 0.8f;
            return true;
        },
        st);
}

// A quadratic Bezier in which b pulls the path without normally lying on it: the midpoint is (a +
// 2b + c) / 4.
void Curve(Image& img, P2 a, P2 b, P2 c, float r0, float r1, const Style& st) {
    // Sampled as a chain of short capsules merged into one mask, so the edge
    // line runs only around the whole.
    const int n = 16;
    std::vector<P2> pts;
    for (int i = 0; i <= n; ++i) {
        float t = float(i) / n, s = 1 - t;
        pts.push_back({s * s * a.x + 2 * s * t * b.x + t * t * c.x, s * s * a.y + 2 * s * t * b.y + t * t * c.y});
    }
    float rm = std::max(r0, r1);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (auto& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    PaintShape(
        img, int(std::floor(x0 - rm)), int(std::floor(y0 - rm)), int(std::ceil(x1 + rm)), int(std::ceil(y1 + rm)),
        [&](float x, float y, float& u, float& v) {
            float best = 1e9f, bu = 0, bv = 0;
            bool hit = false;
            for (int i = 0; i < n; ++i) {
                float dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y, l2 = dx * dx + dy * dy;
                float t = l2 > 0 ? std::clamp(((x - pts[i].x) * dx + (y - pts[i].y) * dy) / l2, 0.0f, 1.0f) : 0;
                float px = pts[i].x + dx * t, py = pts[i].y + dy * t;
                // The taper runs over the whole path, so the radius agrees where two segments
                // meet.
                float r = r0 + (r1 - r0) * ((i + t) / n);
                float ox = x - px, oy = y - py, d = std::sqrt(ox * ox + oy * oy);
                // Compares depth relative to the radius, so overlapping segments yield the normal
                // of the one whose axis is relatively nearest. A zero radius never hits.
                if (d <= r && d / r < best) {
                    best = d / r;
                    bu = ox / r, bv = oy / r;
                    hit = true;
                }
            }
            u = bu, v = bv;
            return hit;
        },
        st);
}

void Dot(Image& img, int x, int y, Rgba c) { img.Blend(x, y, c); }

// Bresenham's integer walk. Both steps may fire in one round, which gives a diagonal move; both
// end points are drawn, and equal ends give one pixel.
void Line(Image& img, int x0, int y0, int x1, int y1, Rgba c) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1, dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1, e = dx + dy;
    for (;;) {
        img.Blend(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * e;
        if (e2 >= dy) e += dy, x0 += sx;
        if (e2 <= dx) e += dx, y0 += sy;
    }
}

void EllipseFlat(Image& img, float cx, float cy, float rx, float ry, Rgba c) {
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
            float u = (x + 0.5f - cx) / rx, v = (y + 0.5f - cy) / ry;
            if (u * u + v * v <= 1.0f) img.Blend(x, y, c);
        }
}

void DiscFlat(Image& img, float cx, float cy, float r, Rgba c) { EllipseFlat(img, cx, cy, r, r, c); }

void PolyFlat(Image& img, const std::vector<P2>& pts, Rgba c) {
    // With no points the box stays inverted and the loops do not run.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (auto& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    for (int y = int(std::floor(y0)); y <= int(std::ceil(y1)); ++y)
        for (int x = int(std::floor(x0)); x <= int(std::ceil(x1)); ++x)
            if (InPolygon(pts, x + 0.5f, y + 0.5f)) img.Blend(x, y, c);
}

void Glow(Image& img, float cx, float cy, float r, Rgba c, float strength, int bands) {
    for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
        for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            if (d >= 1) continue;
            // Stepped falloff keeps the glow in a few flat rings, like pixel art.
            float q = std::ceil((1 - d) * bands) / bands;
            // Rounding up leaves the outermost ring at 1/bands rather than zero: with 4 bands, d =
            // 0.6 gives 0.5. The clamp covers a strength above 1, whose result would not fit the
            // byte.
            img.Blend(x, y, WithAlpha(c, uint8_t(std::clamp(q * strength * c.a, 0.0f, 255.0f))));
        }
}

}  // namespace qv::assetgen
