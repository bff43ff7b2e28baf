#pragma once
// Shape painting for pixel art: every shape is filled with three tones from a
// ramp (shadow, base, light) by a fixed light from above, banded rather than
// smooth, and gets its own dark edge line so that parts read separately.
#include <cmath>
#include <vector>

#include "Core.h"

namespace qv::assetgen {

struct Style {
    Ramp ramp;
    bool outline = true;  // edge pixels in ramp.line
    bool shine = false;   // a small glossy spot at the brightest point
    bool flat = false;    // base tone only
    float lx = 0.0f, ly = -0.62f;  // light direction in picture space (up is -y)
    float t1 = -0.05f, t2 = 0.62f;  // band thresholds on the lit amount
};

Style S(const Ramp& r, bool outline = true);
Style Flat(Rgba c);  // one colour, no edge line

struct P2 {
    float x, y;
};

// Tone of a local normal (u, v) in the unit disc under the style's light.
Rgba ShadeAt(const Style& st, float u, float v);

// inside(x, y, u, v) is asked for pixel centres; it answers whether the
// pixel belongs to the shape and sets (u, v), the shape-local normal.
template <class F>
void PaintShape(Image& img, int x0, int y0, int x1, int y1, F inside, const Style& st) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, img.W() - 1), y1 = std::min(y1, img.H() - 1);
    if (x1 < x0 || y1 < y0) return;
    const int w = x1 - x0 + 3, h = y1 - y0 + 3;
    std::vector<uint8_t> mask(size_t(w) * h, 0);
    std::vector<Rgba> col(size_t(w) * h);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float u = 0, v = 0;
            if (!inside(x + 0.5f, y + 0.5f, u, v)) continue;
            size_t i = size_t(y - y0 + 1) * w + (x - x0 + 1);
            mask[i] = 1;
            col[i] = st.flat ? st.ramp.base : ShadeAt(st, u, v);
        }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            size_t i = size_t(y - y0 + 1) * w + (x - x0 + 1);
            if (!mask[i]) continue;
            bool edge = !mask[i - 1] || !mask[i + 1] || !mask[i - w] || !mask[i + w];
            Rgba c = (st.outline && edge) ? st.ramp.line : col[i];
            img.Blend(x, y, c);
        }
}

void Ellipse(Image& img, float cx, float cy, float rx, float ry, const Style& st);
void Circle(Image& img, float cx, float cy, float r, const Style& st);
// Tapered stroke from (x0, y0) radius r0 to (x1, y1) radius r1.
void Capsule(Image& img, float x0, float y0, float x1, float y1, float r0, float r1, const Style& st);
// Rounded box with corner radius r.
void RoundRect(Image& img, float x, float y, float w, float h, float r, const Style& st);
// Polygon shaded as if it were a dome over its bounding box.
void Polygon(Image& img, const std::vector<P2>& pts, const Style& st);
// Quadratic-curve horn/tusk/claw: a tapered path through three points.
void Curve(Image& img, P2 a, P2 b, P2 c, float r0, float r1, const Style& st);

// Hard single-colour primitives.
void Dot(Image& img, int x, int y, Rgba c);
void Line(Image& img, int x0, int y0, int x1, int y1, Rgba c);
void DiscFlat(Image& img, float cx, float cy, float r, Rgba c);
void EllipseFlat(Image& img, float cx, float cy, float rx, float ry, Rgba c);
void PolyFlat(Image& img, const std::vector<P2>& pts, Rgba c);
// A soft additive glow of radius r (for effects); alpha falls off with distance.
void Glow(Image& img, float cx, float cy, float r, Rgba c, float strength = 1.0f, int bands = 4);

bool InPolygon(const std::vector<P2>& pts, float x, float y);

}  // namespace qv::assetgen
